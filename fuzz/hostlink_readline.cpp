// The line assembly of HostReadLine from arbitrary host bytes: the first byte picks the
// stop text and the second the maximum length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/HostFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const char* const kStops[] = {nullptr, "\x01TXT", "\x02", "name?"};
  const char* stop = kStops[data[0] % 4];
  const uint16_t max = data[1];
  LineAssembler line(stop, max);
  size_t i = 2;
  for (; i < size; ++i) {
    if (line.Feed(data[i])) break;
  }
  line.Finish();
  if (line.Line().size() > max) __builtin_trap();
  return 0;
}
