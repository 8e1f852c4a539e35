// The conference record's check and row texts, and the join field's checks, from
// arbitrary host bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostlink/ConferenceRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < size; at += kConferenceReplySize) {
    std::string record;
    if (!ConferenceReplyCheck(bytes.substr(at), &record)) continue;
    if (record.size() != kConferenceRecordSize) __builtin_trap();
    ConferenceMarkOf(record);
    const ConferenceRowTexts row = ConferenceRowOf(record);
    if (row.number.size() != 6 || row.name.size() != 13 || row.low.size() != 10 ||
        row.high.size() != 10 || row.lastRead.size() != 10)
      __builtin_trap();
    for (char c : row.name + row.number + row.low)
      if (static_cast<uint8_t>(c) < 0x20) __builtin_trap();
  }
  // Any record-sized piece, checked or not, still shows at its widths.
  ConferenceRowOf(bytes.substr(0, kConferenceRecordSize));
  const std::string text(bytes.substr(0, 40));
  std::string out;
  if (ConferencePickText(text, &out) && out.size() > kConferenceEntryLength) __builtin_trap();
  if (ConferenceJoinCommand(text, &out) && out.compare(0, 2, "J ") != 0) __builtin_trap();
  return 0;
}
