// Typed bytes into the virtual modem's command interpreter, dial answers included.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line/HayesCommand.h"
#include "platform/line/TcpDial.h"

// Hands the input to the modem in pieces as large as Type accepts, answering each dialled number
// with connect or no carrier depending on whether it parses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string dialled;
  vt::HayesCommand modem([&](const std::string& number) { dialled = number; });
  std::string out;
  size_t pos = 0;
  while (pos < size) {
    // Without this, a number from an earlier call would be answered again after every later one.
    dialled.clear();
    size_t used = modem.Type(data + pos, size - pos, &out);
    if (used == 0) __builtin_trap();  // must always make progress
    pos += used;
    if (!dialled.empty()) {
      std::string host;
      uint16_t port = 0;
      bool ok = vt::TcpDialParse(dialled, &host, &port);
      modem.Report(ok ? vt::HayesResult::kConnect : vt::HayesResult::kNoCarrier, &out);
    }
    if (out.size() > (1u << 20)) out.clear();
  }
  return 0;
}
