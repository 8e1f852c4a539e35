#include "hostlink/HostCapture.h"

#include "hostlink/HostMainMenu.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureWindow.h"

namespace {

// A capture opened for other folders: a refusal shows the "Sorry!" notice.
class HostCaptureWindow : public CaptureWindow {
 public:
  explicit HostCaptureWindow(const CaptureSpec& spec) : CaptureWindow(spec, CaptureLook{}) {}

 protected:
  void OnRefused() override { SorryNoticeOpen(nullptr); }
};

}  // namespace

ui::Window* HostCapture(const CaptureSpec& spec) {
  const int slot = spec.slot < 0 ? kCaptureSlotDefault : spec.slot;
  auto* w = WindowRegistryOpen<HostCaptureWindow>(slot, SlotTaken::Refuse, spec);
  if (w) w->Start();
  return w;
}
