/*
 * Keeps the phone book and prefix codes as fixed-size records, moves them and the dial queue
 * between memory and their files, and works out from a record what to dial. Loading passes through
 * the FromBytes functions, which cope with data of any length. The used flags are worked out from
 * the records at each load, and the queue is read after them because only a used slot can be
 * queued. Failures leave their reason in lastError, which success does not clear, so it has a
 * meaning only after a false return.
 */
#include "phonebook/PhoneBook.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "phonebook/DataFile.h"

const char* const kPhoneBookFileName = "VANTREL.DIR";
const char* const kPrefixFileName = "VANTREL.PRE";
const char* const kDialQueueFileName = "DIALQUE.$$$";

namespace {

std::string lastError;

// The directory is joined on without a separator, so workDir must bring its own; null gives the
// bare file name.
std::string QueuePath(const char* workDir) {
  return std::string(workDir ? workDir : "") + kDialQueueFileName;
}

template <size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

// Returns false so that a failing step can record its reason and leave in one statement.
bool Fail(const std::string& why) {
  lastError = why;
  return false;
}

// Where a long number lives in the reserved bytes.
constexpr uint8_t kLongNumberMark[4] = {'N', 'E', 'T', 0xA7};
constexpr size_t kLongNumberAt = sizeof kLongNumberMark;
// 4 mark bytes, 63 characters and a closing zero make 68 bytes.
constexpr size_t kLongNumberBytes = kLongNumberAt + kEntryNumberMax + 1;
constexpr size_t kShortNumberMax = sizeof(PhoneBookEntry::number) - 1;
static_assert(kLongNumberBytes <= sizeof(PhoneBookEntry::reserved));

bool HasLongNumberMark(const PhoneBookEntry& entry) {
  return std::memcmp(entry.reserved, kLongNumberMark, sizeof kLongNumberMark) == 0;
}

// The long form's length, or 0 when the record holds none that agrees with `number`.
size_t LongNumberLength(const PhoneBookEntry& entry) {
  if (!HasLongNumberMark(entry)) return 0;
  const char* text = reinterpret_cast<const char*>(entry.reserved + kLongNumberAt);
  // Looking at 64 bytes makes a text without an end come out as 64, one over the limit. Lengths up
  // to 16 are turned down too, as such a number fits in `number` alone.
  size_t n = strnlen(text, kEntryNumberMax + 1);
  if (n <= kShortNumberMax || n > kEntryNumberMax) return 0;
  // The rest of the area must be zero: a 20-character number fills bytes 4 to 23, so bytes 24 to
  // 67 are checked.
  for (size_t i = kLongNumberAt + n; i < kLongNumberBytes; ++i)
    if (entry.reserved[i] != 0) return 0;
  // The short field must be full and match the start of the long text. If another writer has
  // changed it, the long text is out of date and the short one counts.
  if (strnlen(entry.number, sizeof entry.number) != kShortNumberMax ||
      std::memcmp(entry.number, text, kShortNumberMax) != 0)
    return 0;
  return n;
}

}  // namespace

const std::string& PhoneBookLastError() {
  return lastError;
}

// Zeroes the whole rest of the field and not just one terminator, so nothing of an older, longer
// text reaches the file. Null text empties the field. The text must not overlap the field, as
// memcpy does the copying.
void CopyField(char* field, size_t width, const char* text) {
  if (width == 0) return;
  size_t n = text ? strnlen(text, width - 1) : 0;
  if (n > 0) std::memcpy(field, text, n);
  std::memset(field + n, 0, width - n);
}

// Read numbers through this function, since `number` alone holds just the first 16 characters of a
// long one.
std::string PhoneBookEntryNumber(const PhoneBookEntry& entry) {
  if (size_t n = LongNumberLength(entry))
    return std::string(reinterpret_cast<const char*>(entry.reserved + kLongNumberAt), n);
  return std::string(entry.number, strnlen(entry.number, sizeof entry.number));
}

// A 24-character address leaves 16 characters in `number` and all 24 behind the mark. `text` must
// not point into the record, which is rewritten while the text is still needed.
void PhoneBookEntrySetNumber(PhoneBookEntry& entry, const char* text) {
  size_t n = text ? strnlen(text, kEntryNumberMax) : 0;
  CopyField(entry.number, sizeof entry.number, text);
  if (n > kShortNumberMax) {
    std::memset(entry.reserved, 0, kLongNumberBytes);
    std::memcpy(entry.reserved, kLongNumberMark, sizeof kLongNumberMark);
    std::memcpy(entry.reserved + kLongNumberAt, text, n);
  } else if (HasLongNumberMark(entry)) {
    // The old long text goes together with its mark. Without a mark the reserved bytes hold
    // something else and are left as they were read.
    std::memset(entry.reserved, 0, kLongNumberBytes);
  }
}

bool NumberIsNetworkAddress(const char* number) {
  return number[0] == '[' || std::strpbrk(number, ".:") != nullptr;
}

bool NumberKeepsLoginCase(const std::string& number) {
  size_t end = number.find("://");
  if (end == std::string::npos) return false;
  std::string scheme = number.substr(0, end);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "ssh" || scheme == "rlogin" || scheme == "raw";
}

// All four fields must be filled. Blanking one makes the slot read as unused at the next load, and
// its place in the queue is then dropped too.
bool EntryIsUsed(const PhoneBookEntry& entry) {
  return entry.bbsName[0] != '\0' && entry.number[0] != '\0' && entry.iconTitle[0] != '\0' &&
         entry.iconFile[0] != '\0';
}

void EntrySetDefaults(PhoneBookEntry& entry) {
  // The baud rate and MNP status stay empty, and the listing fills in values for those. The four
  // fields that EntryIsUsed tests are all set below, so a new entry is still there after a save
  // and a load.
  std::memset(&entry, 0, sizeof entry);
  CopyField(entry.bbsName, sizeof entry.bbsName, "BBS Name");
  CopyField(entry.number, sizeof entry.number, "XXX-XXXX");
  CopyField(entry.iconTitle, sizeof entry.iconTitle, "NEW BBS");
  CopyField(entry.iconFile, sizeof entry.iconFile, "VOVORUDO.ICO");
  CopyField(entry.dataBits, sizeof entry.dataBits, "8");
  CopyField(entry.parity, sizeof entry.parity, "N");
  CopyField(entry.stopBits, sizeof entry.stopBits, "1");
  CopyField(entry.terminalMode, sizeof entry.terminalMode, "N");
}

void EntryTerminateFields(PhoneBookEntry& e) {
  Terminate(e.bbsName);
  Terminate(e.number);
  Terminate(e.userName);
  Terminate(e.password);
  Terminate(e.lastOnDate);
  Terminate(e.lastOnTime);
  Terminate(e.iconTitle);
  Terminate(e.iconFile);
  Terminate(e.baudRate);
  Terminate(e.dataBits);
  Terminate(e.parity);
  Terminate(e.stopBits);
  Terminate(e.mnpStatus);
  Terminate(e.terminalMode);
}

void PhoneBookFromBytes(const uint8_t* bytes, size_t size, PhoneBook& book) {
  std::memset(book.entries, 0, sizeof book.entries);
  for (auto& slot : book.slots) slot = PhoneBookSlot{};
  // The size test keeps the null pointer an empty vector may give away from memcpy. Data that ends
  // inside a record leaves the rest of that record zero.
  if (size > 0) std::memcpy(book.entries, bytes, std::min(size, sizeof book.entries));
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    EntryTerminateFields(book.entries[i]);
    book.slots[i].used = EntryIsUsed(book.entries[i]);
  }
}

// Needs the used flags, so it must run after PhoneBookFromBytes. Slots past the end of the data
// keep the queued flag they have.
void DialQueueFromBytes(const uint8_t* bytes, size_t size, PhoneBook& book) {
  size = std::min<size_t>(size, kPhoneBookSlots);
  for (size_t i = 0; i < size; ++i) book.slots[i].queued = book.slots[i].used && bytes[i] != 0;
}

void PrefixCodesFromBytes(const uint8_t* bytes, size_t size, PrefixCode table[kPrefixRows]) {
  std::memset(table, 0, sizeof(PrefixCode) * kPrefixRows);
  if (size > 0) std::memcpy(table, bytes, std::min(size, sizeof(PrefixCode) * kPrefixRows));
  for (int i = 0; i < kPrefixRows; ++i) {
    // A key is one character; its second byte is forced to be the terminator.
    table[i].key[1] = '\0';
    Terminate(table[i].replacement);
  }
}

bool PhoneBookLoad(PhoneBook& book, const char* workDir) {
  std::memset(book.entries, 0, sizeof book.entries);
  for (auto& slot : book.slots) slot = PhoneBookSlot{};
  std::vector<uint8_t> bytes;
  std::string why;
  DataFileRead read = DataFileLoad(kPhoneBookFileName, sizeof book.entries, bytes, &why);
  if (read == DataFileRead::Missing) {
    // The zeroed records become the new file. If that fails, the load ends here and the queue is
    // not read.
    if (!DataFileReplace(kPhoneBookFileName, book.entries, sizeof book.entries, true, &why))
      return Fail(why);
  } else {
    // A short or failed read leaves the records beyond it zero.
    PhoneBookFromBytes(bytes.data(), bytes.size(), book);
    // Does not return yet, so the queue is still loaded for the records that could be read.
    if (read == DataFileRead::Failed) lastError = why;
  }
  // A missing or unreadable queue does not fail the load; the slots just stay unqueued.
  std::vector<uint8_t> queue;
  if (DataFileLoad(QueuePath(workDir), kPhoneBookSlots, queue, nullptr) == DataFileRead::Ok)
    DialQueueFromBytes(queue.data(), queue.size(), book);
  return read != DataFileRead::Failed;
}

bool PhoneBookSave(const PhoneBook& book, const char* workDir) {
  std::string why;
  bool saved = DataFileReplace(kPhoneBookFileName, book.entries, sizeof book.entries, true, &why);
  // If the queue fails as well, its reason replaces this one.
  if (!saved) Fail(why);
  // The queue is written even when the book could not be: it is a file of its own.
  uint8_t queue[kPhoneBookSlots];
  for (int i = 0; i < kPhoneBookSlots; ++i) queue[i] = book.slots[i].queued ? 1 : 0;
  if (!DataFileReplace(QueuePath(workDir), queue, sizeof queue, false, &why)) return Fail(why);
  return saved;
}

// Changes the file and not a PhoneBook in memory. A caller with a loaded book must change its own
// copy too, as PhoneBookSave writes all the records from memory. A null password empties the
// field.
bool PhoneBookUpdatePassword(int slot, const char* password) {
  if (slot < 0 || slot >= kPhoneBookSlots) return Fail("No such phone book entry");
  std::vector<uint8_t> bytes;
  std::string why;
  DataFileRead read =
      DataFileLoad(kPhoneBookFileName, sizeof(PhoneBookEntry) * kPhoneBookSlots, bytes, &why);
  if (read == DataFileRead::Missing) return Fail(std::string("Missing ") + kPhoneBookFileName);
  if (read == DataFileRead::Failed) return Fail(why);
  // Slot 3 starts at 3 * 284 = 852, and a shorter file is grown to 1136 bytes to hold it.
  size_t offset = sizeof(PhoneBookEntry) * static_cast<size_t>(slot);
  // A short file grows to hold the record, as a write at its offset would.
  if (bytes.size() < offset + sizeof(PhoneBookEntry)) bytes.resize(offset + sizeof(PhoneBookEntry));
  PhoneBookEntry entry;
  std::memcpy(&entry, bytes.data() + offset, sizeof entry);
  CopyField(entry.password, sizeof entry.password, password);
  std::memcpy(bytes.data() + offset, &entry, sizeof entry);
  if (!DataFileReplace(kPhoneBookFileName, bytes.data(), bytes.size(), true, &why))
    return Fail(why);
  return true;
}

bool PrefixCodesLoad(PrefixCode table[kPrefixRows]) {
  std::memset(table, 0, sizeof(PrefixCode) * kPrefixRows);
  std::vector<uint8_t> bytes;
  std::string why;
  DataFileRead read = DataFileLoad(kPrefixFileName, sizeof(PrefixCode) * kPrefixRows, bytes, &why);
  if (read == DataFileRead::Missing) {
    if (!DataFileReplace(kPrefixFileName, table, sizeof(PrefixCode) * kPrefixRows, false, &why))
      return Fail(why);
    return true;
  }
  // Rows read before a failure stay in the table although false is returned.
  PrefixCodesFromBytes(bytes.data(), bytes.size(), table);
  if (read == DataFileRead::Failed) return Fail(why);
  return true;
}

bool PrefixCodesSave(const PrefixCode table[kPrefixRows]) {
  std::string why;
  if (!DataFileReplace(kPrefixFileName, table, sizeof(PrefixCode) * kPrefixRows, false, &why))
    return Fail(why);
  return true;
}

void ExpandPrefixCodes(const char* number, const PrefixCode table[kPrefixRows],
                       std::string& output) {
  // Host names are made of letters, which are also the keys.
  if (NumberIsNetworkAddress(number)) {
    output += number;
    return;
  }
  // With the key L standing for "9,", the number "L555" appends "9,555". The first row with a
  // matching key wins, and upper and lower case are different keys.
  for (const char* p = number; *p; ++p) {
    const PrefixCode* hit = nullptr;
    for (int row = 0; row < kPrefixRows && !hit; ++row)
      if (table[row].key[0] != '\0' && table[row].key[0] == *p) hit = &table[row];
    if (hit)
      output.append(hit->replacement, strnlen(hit->replacement, sizeof hit->replacement));
    else
      output.push_back(*p);
  }
}
