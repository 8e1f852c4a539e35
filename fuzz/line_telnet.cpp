// Network bytes into the virtual modem's telnet layer, split at a point the input picks,
// with line bytes sent back in between.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line/TelnetLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string toNetwork, toLine;
  vt::TelnetLink link({[&](const uint8_t* p, size_t n) { toNetwork.append((const char*)p, n); },
                       [&](const uint8_t* p, size_t n) { toLine.append((const char*)p, n); },
                       [] {}});
  link.Start();
  size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  link.FromNetwork(data, cut);
  link.FromLine(data, size);
  link.FromNetwork(data + cut, size - cut);
  // Data from the network never grows: telnet only removes bytes on the way in.
  if (toLine.size() > size) __builtin_trap();
  return 0;
}
