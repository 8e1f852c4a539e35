// The statistics screen and the chat panes from arbitrary host bytes.
#include <cstddef>
#include <cstdint>

#include "chat/ChatReactions.h"

// Feeds each input byte to a statistics reader and two chat panes, trapping as soon as a line, row
// count or caret column passes its limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StatisticsReader reader;
  // The first two bytes pick 1 to 90 and 0 to 19, yet are fed as data too.
  ChatPane incoming(size > 0 ? 1 + data[0] % 90 : 74, false, size > 1 ? data[1] % 20 : 13);
  ChatPane outgoing(74, true);
  for (size_t i = 0; i < size; ++i) {
    if (reader.Feed(data[i]) == StatisticsReader::Result::Line &&
        reader.Line().size() > StatisticsReader::kLineLimit) {
      __builtin_trap();
    }
    incoming.Take(data[i]);
    outgoing.Take(data[i]);
    if (incoming.Rows().size() > ChatPane::kRows + 7u) __builtin_trap();
    if (outgoing.Rows().size() > ChatPane::kRows) __builtin_trap();
    if (outgoing.CaretColumn() > ChatPane::kLineLimit) __builtin_trap();
  }
  return 0;
}
