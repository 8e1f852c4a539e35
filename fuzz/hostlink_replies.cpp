// The status, time-left and conference-count replies from arbitrary host bytes.
#include <cstddef>
#include <cstdint>

#include "session/HostFrames.h"

// Three independent readers see the same bytes, and their state carries across the whole input; a
// valid status record is also split into fields whose widths are checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StatusReplyReader status;
  TimeLeftReader timeLeft;
  ConferenceCountReader count;
  for (size_t i = 0; i < size; ++i) {
    if (status.Feed(data[i]) == StatusReplyReader::Result::Valid) {
      if (status.Record().size() > StatusReplyReader::kMaxRecord) __builtin_trap();
      const StatusRecord f = StatusRecordFields(status.Record());
      if (f.conference.size() > 13 || f.found.size() > 5) __builtin_trap();
      StatusConferenceNumber(f.number);
    }
    // Seconds is consulted only once Feed has returned true.
    if (timeLeft.Feed(data[i]) && timeLeft.Seconds() < 0) __builtin_trap();
    count.Feed(data[i]);
  }
  uint16_t n = 0;
  count.Value(&n);
  return 0;
}
