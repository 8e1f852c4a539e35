// Tty bytes with parity marks into the break decoder, split at a point the input picks.
#include <cstddef>
#include <cstdint>

#include "platform/line/ParityMark.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::ParityMarkDecoder decoder;
  vt::ParityMarkDecoder::Output a, b;
  size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  decoder.Feed(data, cut, &a);
  decoder.Feed(data + cut, size - cut, &b);
  if (a.bytes.size() + b.bytes.size() > size) __builtin_trap();
  return 0;
}
