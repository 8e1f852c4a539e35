#include "platform/line/LineSelect.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/line/TtyLine.h"
#include "platform/line/VirtualModem.h"

namespace vt {
namespace {

struct Selection {
  std::mutex mutex;
  std::shared_ptr<LineDevice> override;
  // One modem for the whole run, so a re-opened port finds the same modem (and its
  // settings) again.
  std::shared_ptr<LineDevice> modem;
};

Selection& TheSelection() {
  static auto* selection = new Selection;  // never destroyed: the hardware thread may outlive main
  return *selection;
}

bool NamesModem(const char* value) {
  if (!value || !*value) return true;
  std::string v(value);
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v == "modem";
}

}  // namespace

void LineUseDevice(std::shared_ptr<LineDevice> device) {
  auto& s = TheSelection();
  std::lock_guard lock(s.mutex);
  s.override = std::move(device);
}

std::shared_ptr<LineDevice> LineOpenForPort(uint16_t /*base*/, std::string* why) {
  auto& s = TheSelection();
  std::lock_guard lock(s.mutex);
  if (s.override) return s.override;
  const char* device = std::getenv("VANTREL_DEVICE");
  if (NamesModem(device)) {
    if (!s.modem) s.modem = std::make_shared<VirtualModem>();
    return s.modem;
  }
  std::string reason;
  auto tty = TtyLine::Open(device, &reason);
  if (!tty && why) *why = reason;
  return tty;
}

}  // namespace vt
