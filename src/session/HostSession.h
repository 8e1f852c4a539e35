// The state every host window shares: who is logged in where, and the session flags.
// The first 101 bytes are stored as "INFO.$$$" (the 94-byte session record, then the
// connection block) and read back at start-up to resume a session still connected.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Seven bytes carried with the session; only errorFreeModem has a meaning here.
struct ConnectionBlock {
  uint8_t carried[5];
  uint8_t errorFreeModem;  // the connection is error-correcting (set by the dialer)
  uint8_t carriedLast;
};

struct HostSessionState {
  // The session record, stored as it stands.
  char firstName[26];
  char lastName[26];
  char password[13];
  char bbsName[27];     // "Local" for a local login
  uint16_t entryIndex;  // phone book slot of the connected entry
  ConnectionBlock connectionBlock;

  // Session flags; not stored.
  bool carrierLostSeen;       // loss noticed; windows stop talking to the host
  bool carrierNoticeOpen;     // the carrier-lost notice is up
  bool hangingUp;             // our own hang-up is under way: loss is not reported
  bool captureRunning;        // a listing is being read: the idle 0xFF is held back
  bool mainMenuSaw594;        // the host main menu's start-up met prompt 594
  bool chatDenied;            // the host refused internode functions
  bool chatUnavailable;       // the user has marked themselves unavailable for chat
  int16_t currentConference;  // from the last status record
  char conferenceName[31];    // the same record's name; "Unknown" when it did not come
};
#pragma pack(pop)

static_assert(offsetof(HostSessionState, entryIndex) == 92, "session record layout");
static_assert(offsetof(HostSessionState, connectionBlock) == 94, "session record is 94 bytes");
static_assert(sizeof(ConnectionBlock) == 7, "connection block is 7 bytes");

constexpr size_t kSessionRecordSize = 94;
constexpr size_t kSessionInfoSize = 101;               // record + connection block: "INFO.$$$"
constexpr const char kSessionInfoFile[] = "INFO.$$$";  // in the current directory
// What HostSessionWriteInfo writes first and renames; left behind only by a kill.
constexpr const char kSessionInfoTemporary[] = "INFO.$$$.tmp";

extern HostSessionState HostSession;

// Writes "INFO.$$$" in the current directory, owner-only (it holds the password),
// atomically. False when it could not be written.
bool HostSessionWriteInfo();
// Reads "INFO.$$$" from the current directory into the record and connection block,
// through the file layer, which reports a failed read; a file that cannot be opened is
// reported too. Each name ends inside its field whatever the file holds. False
// (HostSession untouched) when it could not be read or is shorter than 101 bytes.
bool HostSessionReadInfo();
// Clears the flags the host main menu clears when it opens.
void HostSessionClearFlags();
