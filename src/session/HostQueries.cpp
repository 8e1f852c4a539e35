// The readers of the status, time-left and conference-count replies, and the table.
#include "session/HostQueries.h"

#include <cstring>
#include <string>
#include <vector>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "session/HostLink.h"
#include "session/HostWait.h"

namespace {

constexpr int kStatusAttempts = 6;
constexpr int kCountRequests = 6;

std::string TablePath() {
  return std::string(Config.workDir) + kConferenceTableFile;
}

}  // namespace

bool HostReadStatus(StatusRecord* record) {
  // While this object lives, Esc in a session calls off just this query instead of hanging up the
  // line.
  const HostQueryWait query;
  HostDiscardInput();
  StatusReplyReader reader;
  for (int attempt = 0; attempt < kStatusAttempts && HostLineUp() && !HostWaitCalledOff();
       ++attempt) {
    HostDiscardInput();
    HostSendRaw(kRequestStatus);
    TimerStart(kPollTimer, kTenSecondsTicks);
    // Drops what an earlier attempt left half read, so two replies are never joined into one
    // record.
    reader.Reset();
    StatusReplyReader::Result result = StatusReplyReader::Result::Pending;
    while (result == StatusReplyReader::Result::Pending) {
      const int c = HostNextByte(kPollTimer);
      // No byte came: the result stays Pending, the attempt is used up and the outer loop decides
      // whether to ask again.
      if (c < 0) break;
      result = reader.Feed(static_cast<uint8_t>(c));
    }
    if (result == StatusReplyReader::Result::Valid) {
      *record = StatusRecordFields(reader.Record());
      return true;
    }
  }
  return false;
}

bool HostReadTimeLeft(int32_t* seconds) {
  const HostQueryWait query;
  TimeLeftReader reader;
  HostSendRaw(kRequestTimeLeft);
  SerialDrain();
  TimerStart(kPromptTimer, kTenSecondsTicks);
  // Asks once, without a retry. A reader that fills up before Feed reports a complete reply ends
  // the wait, and *seconds stays unset.
  while (HostLineUp() && !reader.Full()) {
    const int c = HostNextByte(kPromptTimer);
    if (c < 0) break;
    if (reader.Feed(static_cast<uint8_t>(c))) {
      *seconds = reader.Seconds();
      return true;
    }
  }
  return false;
}

// Each request listens through all ten half-second intervals and looks at the number only
// afterwards, so digits that arrive late still count. A call-off ends the listening early, but
// what was read by then is still evaluated.
bool HostReadConferenceCount(uint16_t* count, void (*progress)(int, void*), void* context) {
  const HostQueryWait query;
  ConferenceCountReader reader;
  int interval = 0;
  for (int request = 0; request < kCountRequests && HostLineUp() && !HostWaitCalledOff();
       ++request) {
    reader.Reset();
    HostDiscardInput();
    HostSendRaw(kRequestConferenceCount);
    TimerStart(kPromptTimer, kHalfSecondTicks);
    for (int i = 0; i < 10 && !HostWaitCalledOff(); ++i) {
      for (;;) {
        const int c = HostNextByte(kPromptTimer);
        if (c < 0) break;
        reader.Feed(static_cast<uint8_t>(c));
      }
      // The interval number runs on across requests: 0 to 9 in the first, 10 to 19 in the second,
      // 59 at most.
      if (progress) progress(interval, context);
      ++interval;
      TimerStart(kPromptTimer, kHalfSecondTicks);
    }
    if (!reader.Empty() && reader.Value(count)) return true;
  }
  return false;
}

bool ConferenceTableCreate(uint16_t n) {
  // Two bytes of count, low byte first, then four per conference. For n = 300 that is 0x2C 0x01
  // and 1200 bytes of 0xFF; a pair of 0xFF reads back as -1, not learned.
  std::vector<uint8_t> bytes(2 + 4 * static_cast<size_t>(n), 0xFF);
  bytes[0] = static_cast<uint8_t>(n & 0xFF);
  bytes[1] = static_cast<uint8_t>(n >> 8);
  BufferedFile file;
  const std::string path = TablePath();
  if (FileOpen(path.c_str(), FileModeWrite | FileModeCreate | FileModeReplace, &file) != 0) {
    return false;
  }
  if (FileWrite(bytes.data(), static_cast<int>(bytes.size()), &file) != 0) {
    FileAbandon(&file);
    return false;
  }
  // A failed close counts as a failed creation.
  return FileClose(&file) == 0;
}

bool ConferenceTableCount(uint16_t* n) {
  const std::string path = TablePath();
  if (!FileExists(path.c_str())) return false;
  BufferedFile file;
  if (FileOpen(path.c_str(), FileModeRead, &file) != 0) return false;
  uint8_t head[2];
  const bool ok = FileRead(head, 2, &file) == 2;
  FileClose(&file);
  if (ok) *n = static_cast<uint16_t>(head[0] | (head[1] << 8));
  return ok;
}

namespace {

// Reads or writes one 16-bit entry in place; false when the table or entry is missing.
bool TableEntry(int conference, ConferenceCount which, int16_t* value, bool write) {
  // A negative number would point before the entries: -1 with Bulletins gives offset 0, the count
  // itself.
  if (conference < 0) return false;
  const std::string path = TablePath();
  if (!FileExists(path.c_str())) return false;
  BufferedFile file;
  if (FileOpen(path.c_str(), write ? FileModeReadWrite : FileModeRead, &file) != 0) return false;
  uint8_t head[2];
  bool ok = FileRead(head, 2, &file) == 2;
  const int n = head[0] | (head[1] << 8);
  // The stored count is the limit, so a write cannot add entries to the table.
  ok = ok && conference < n;
  // Conference 3, Bulletins: 2 + 12 + 2 = offset 16.
  const int64_t at = 2 + 4 * static_cast<int64_t>(conference) + 2 * static_cast<int>(which);
  ok = ok && FileSeek(at, FileSeekStart, &file) == at;
  if (ok && write) {
    const uint8_t v[2] = {static_cast<uint8_t>(*value & 0xFF),
                          static_cast<uint8_t>((static_cast<uint16_t>(*value) >> 8) & 0xFF)};
    ok = FileWrite(v, 2, &file) == 0;
  } else if (ok) {
    uint8_t v[2];
    ok = FileRead(v, 2, &file) == 2;
    if (ok) *value = static_cast<int16_t>(v[0] | (v[1] << 8));
  }
  // The close stands first in the condition, so the file is closed even when an earlier step
  // failed.
  return FileClose(&file) == 0 && ok;
}

}  // namespace

int16_t ConferenceTableGet(int conference, ConferenceCount which) {
  int16_t v = -1;
  // A missing table or a failed read gives the same -1 as a count not learned yet.
  return TableEntry(conference, which, &v, false) ? v : -1;
}

bool ConferenceTableSet(int conference, ConferenceCount which, int16_t value) {
  return TableEntry(conference, which, &value, true);
}
