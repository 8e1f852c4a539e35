// Network bytes into the virtual modem's telnet and rlogin layers, split at a point the
// input picks, with line bytes sent back in between.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line/RloginLink.h"
#include "platform/line/TelnetLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string toNetwork, toLine;
  vt::NetLink::Sinks sinks{[&](const uint8_t* p, size_t n) { toNetwork.append((const char*)p, n); },
                           [&](const uint8_t* p, size_t n) { toLine.append((const char*)p, n); },
                           [] {}};
  vt::TelnetLink link(sinks, {size > 1 && (data[1] & 1), 80, 24});
  link.Start();
  size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  link.FromNetwork(data, cut);
  size_t beforeEcho = toLine.size();
  link.FromLine(data, size);
  size_t echoed = toLine.size() - beforeEcho;
  if (size > 2) link.SetWindowSize(data[1] + 1, data[2] + 1);
  link.FromNetwork(data + cut, size - cut);
  // Data from the network never grows: telnet only removes bytes on the way in.
  if (toLine.size() - echoed > size) __builtin_trap();

  toLine.clear();
  vt::RloginLink rlogin(sinks, {"user", 38400, 80, 24, [&] { toLine.clear(); }});
  rlogin.Start();
  rlogin.FromNetwork(data, cut);
  if (size > 0) rlogin.Urgent(data[0]);
  rlogin.FromNetwork(data + cut, size - cut);
  if (toLine.size() > size) __builtin_trap();
  return 0;
}
