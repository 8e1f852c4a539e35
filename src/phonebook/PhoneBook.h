// The phone book: 100 fixed entries in "VANTREL.DIR", the dial queue in the work
// directory's "DIALQUE.$$$" and 26 prefix codes in "VANTREL.PRE".
// Records are stored byte for byte; a slot index names an entry for as long as it exists.
// Failure convention: the load and save operations return false after a file failure
// and leave a one-line reason in PhoneBookLastError().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kPhoneBookSlots = 100;
constexpr int kPrefixRows = 26;

// The longest number the editor takes: a network address with its port.
constexpr size_t kEntryNumberMax = 63;

#pragma pack(push, 1)
// One record of "VANTREL.DIR".
// Long numbers: a number longer than the 16 characters of `number` keeps its whole text
// in the first 68 reserved bytes, and `number` holds its first 16 characters:
//   reserved[0..3]   the mark 'N' 'E' 'T' 0xA7
//   reserved[4..67]  the whole number, 17 to 63 characters, zero bytes after it
// The whole text counts only while `number` still equals its first 16 characters, so a
// writer that changes `number` but keeps the reserved bytes is believed. A record
// without the mark reads as `number` alone and keeps all its reserved bytes as read;
// one with it keeps bytes 68 to 131, and a number that fits again zeroes bytes 0 to 67.
struct PhoneBookEntry {
  char bbsName[36];
  char number[17];
  char userName[26];
  char password[13];
  char lastOnDate[9];
  char lastOnTime[6];
  int16_t timesOn;
  char iconTitle[13];
  char iconFile[13];
  char baudRate[7];
  char dataBits[2];
  char parity[2];
  char stopBits[2];
  char mnpStatus[2];
  char terminalMode[2];
  uint8_t reserved[132];
};

struct PrefixCode {
  char key[2];
  char replacement[40];
};
#pragma pack(pop)

static_assert(sizeof(PhoneBookEntry) == 284, "a VANTREL.DIR record is 284 bytes");
static_assert(sizeof(PrefixCode) == 42, "a VANTREL.PRE record is 42 bytes");

// Run-time state of one slot; only `queued` is ever stored (in the dial queue file).
struct PhoneBookSlot {
  bool used = false;
  bool queued = false;
  uint16_t attempts = 0;
  uint16_t refusals = 0;  // calls in a row whose connection the host refused
};

// The table the phone book window owns and the dialer and printer work on.
struct PhoneBook {
  PhoneBookEntry entries[kPhoneBookSlots];
  PhoneBookSlot slots[kPhoneBookSlots];
};

extern const char* const kPhoneBookFileName;  // "VANTREL.DIR"
extern const char* const kPrefixFileName;     // "VANTREL.PRE"
extern const char* const kDialQueueFileName;  // "DIALQUE.$$$"

bool EntryIsUsed(const PhoneBookEntry& entry);
// Fills `entry` with the values of a newly added entry (reserved bytes zero).
void EntrySetDefaults(PhoneBookEntry& entry);
// Cuts every text field at its width, so a field read from disk is always terminated.
void EntryTerminateFields(PhoneBookEntry& entry);
// The number as dialled, found and printed: the long form when the record holds one.
std::string PhoneBookEntryNumber(const PhoneBookEntry& entry);
// Stores `text` (cut to kEntryNumberMax) in `number` and, when longer, in the long form.
void PhoneBookEntrySetNumber(PhoneBookEntry& entry, const char* text);
// A host name or address (it holds '.' or ':', or starts with '['): prefix codes do not
// apply to it.
bool NumberIsNetworkAddress(const char* number);
// An ssh://, rlogin:// or raw:// address (any case): the SSH and rlogin links log in with
// the entry's name and password, and a raw host is not known to be an Orvalis front end,
// so both keep their case. Modem numbers and telnet hosts reach the Orvalis login, which
// takes either case, and keep them upper case as they always were.
bool NumberKeepsLoginCase(const std::string& number);
// Copies text into a fixed field of `width` bytes, cut to width - 1 characters.
void CopyField(char* field, size_t width, const char* text);

// The in-memory forms of file contents of any length: missing bytes read as zero,
// extra bytes are ignored, every text field comes out terminated.
void PhoneBookFromBytes(const uint8_t* bytes, size_t size, PhoneBook& book);
void DialQueueFromBytes(const uint8_t* bytes, size_t size, PhoneBook& book);
void PrefixCodesFromBytes(const uint8_t* bytes, size_t size, PrefixCode table[kPrefixRows]);

// The files go through the program's file layer, which retries and reports a failure
// itself before these return false; PhoneBookLastError() then says what failed.
// Reads "VANTREL.DIR" (creating it empty when missing) and the dial queue from `workDir`.
bool PhoneBookLoad(PhoneBook& book, const char* workDir);
// Writes all 100 records and the dial queue, each file replaced atomically.
bool PhoneBookSave(const PhoneBook& book, const char* workDir);
// Replaces the password of one stored record, leaving the other records as they are.
bool PhoneBookUpdatePassword(int slot, const char* password);

// Reads the 26 rows of "VANTREL.PRE", creating it empty when missing.
bool PrefixCodesLoad(PrefixCode table[kPrefixRows]);
bool PrefixCodesSave(const PrefixCode table[kPrefixRows]);
// Appends `number` to `output` with every prefix-code key replaced (one level only);
// a network address is appended as written.
void ExpandPrefixCodes(const char* number, const PrefixCode table[kPrefixRows],
                       std::string& output);

const std::string& PhoneBookLastError();
