// Typed bytes into the virtual modem's command interpreter, and each dial string into
// the address parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line/HayesCommand.h"
#include "platform/line/LineAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string dialled;
  vt::HayesCommand modem([&](const std::string& number) { dialled = number; });
  std::string out;
  size_t pos = 0;
  while (pos < size) {
    dialled.clear();
    size_t used = modem.Type(data + pos, size - pos, &out);
    if (used == 0) __builtin_trap();  // must always make progress
    pos += used;
    if (!dialled.empty()) {
      vt::LineAddress address;
      bool ok = vt::LineAddressParse(dialled, &address);
      if (ok && vt::LineAddressDescribe(address).empty()) __builtin_trap();
      modem.Report(ok ? vt::HayesResult::kConnect : vt::HayesResult::kNoCarrier, &out);
    }
    if (out.size() > (1u << 20)) out.clear();
  }
  return 0;
}
