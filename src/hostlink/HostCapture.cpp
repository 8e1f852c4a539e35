#include "hostlink/HostCapture.h"

#include "hostlink/HostMainMenu.h"
#include "platform/ui/Kit.h"
#include "services/CaptureProgressWindow.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"

namespace {

class CaptureWindow : public CaptureProgressWindow {
 public:
  explicit CaptureWindow(const CaptureSpec& spec)
      : CaptureProgressWindow(8, spec.title, "Getting listing... Please wait...", 4, 8,
                              [this] {
                                engine_.Cancel();
                                cancelled_ = true;
                                SetBusyPointer(true);
                              }),
        engine_(spec) {}

  void Start() {
    engine_.Open();
    Post(kHostPollEvent);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind == ui::EventKind::Command && ev.code >= ui::kFirstProgramEvent) {
      if (!HostCheckCarrier()) {
        if (ev.IsCommand(kHostPollEvent) || ev.IsCommand(kHostSilentEvent)) return true;
      }
      if (ev.IsCommand(kHostPollEvent)) {
        Poll();
        return true;
      }
      if (ev.IsCommand(kHostSilentEvent)) {
        engine_.Silence();
        Post(kHostPollEvent);
        return true;
      }
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    const bool finished = engine_.Finished();
    engine_.Close();
    SetBusyPointer(false);
    if (finished && engine_.Spec().openViewer) engine_.Spec().openViewer(engine_.Total());
  }

 private:
  void Poll() {
    const CaptureEngine::State state = engine_.Poll(UnexpectedPromptNotice);
    ShowKilobytes(engine_.Kilobytes());
    if (state == CaptureEngine::State::Silent) {
      // Cancelled, and the host has not answered since: the wait ends here.
      if (cancelled_) {
        Close();
        return;
      }
      Post(kHostSilentEvent);
      return;
    }
    if (state == CaptureEngine::State::Finished) {
      if (engine_.Refused()) SorryNoticeOpen(nullptr);
      Close();
      return;
    }
    HostPostPoll(this, kHostPollEvent);
  }

  CaptureEngine engine_;
  bool cancelled_ = false;
};

}  // namespace

ui::Window* HostCapture(const CaptureSpec& spec) {
  const int slot = spec.slot < 0 ? kCaptureSlotDefault : spec.slot;
  auto* w = WindowRegistryOpen<CaptureWindow>(slot, SlotTaken::Refuse, spec);
  if (w) w->Start();
  return w;
}
