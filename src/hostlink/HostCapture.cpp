#include "hostlink/HostCapture.h"

#include <cstdio>

#include "hostlink/HostMainMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"

void UnexpectedPromptNotice(int number) {
  char line[64];
  std::snprintf(line, sizeof line, "Vantrel has run into an unexpected prompt %d.", number);
  ShowNotice(60, "Unexpected Prompt!", line, "Please notify the Sysop.");
}

namespace {

class CaptureWindow : public ui::Window {
 public:
  explicit CaptureWindow(const CaptureSpec& spec)
      : ui::Window(CentreColumn - 25, CentreRow - 4, 50, 8, spec.title, ui::kBorder),
        spec_(spec),
        lines_(spec.lineLimit) {
    Add<ui::StaticText>(0, 1, 48, "Getting listing... Please wait...", ui::Align::Centre);
    counter_ = Add<ui::StaticText>(23, 2, 4, "  0");
    Add<ui::StaticText>(27, 2, 3, "k");
    auto* cancel = Add<ui::Button>(22, 4, 8, "~Cancel", [this] { Cancel(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(cancel);
  }

  void Start() {
    const std::string path = std::string(Config.workDir) + spec_.fileName;
    open_ = FileOpen(path.c_str(), FileModeWrite | FileModeCreate, &file_) == 0;
    HostDiscardInput();
    TimerStart(kPollTimer, kFiveSecondsTicks);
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
        lines_.Clear();
        lines_.StopSkipping();
        HostSendRaw(kRequestPrompt);
        TimerStart(kPollTimer, kFiveSecondsTicks);
        Post(kHostPollEvent);
        return true;
      }
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    if (open_) FileClose(&file_);
    if (spec_.setsCaptureRunning) HostSession.captureRunning = false;
    SetBusyPointer(false);
    if (finished_ && spec_.openViewer) spec_.openViewer(total_);
  }

 private:
  void Cancel() {
    for (int i = 0; i < 4; ++i) SerialPutChar(kCtrlK);
    SerialDrain();
    SetBusyPointer(true);
  }

  const CapturePrompt* Lookup(uint16_t n) const {
    for (const CapturePrompt& p : spec_.prompts) {
      if (p.number == n) return &p;
    }
    return nullptr;
  }

  bool HasOwnEnd() const {
    for (const CapturePrompt& p : spec_.prompts) {
      if (p.step == CaptureStep::Finish) return true;
    }
    return false;
  }

  void ActOnFrame() {
    std::string text;
    const int n = CaptureLinePrompt(lines_.Line(), &text);
    lines_.Clear();
    if (spec_.onPrompt) spec_.onPrompt(static_cast<uint16_t>(n), text);
    const CapturePrompt* p = Lookup(static_cast<uint16_t>(n));
    CaptureStep step;
    if (p) {
      step = p->step;
    } else if (n == kMorePrompt) {
      step = CaptureStep::AnswerNs;
    } else if (n == kEnterPrompt) {
      step = CaptureStep::AnswerCr;
    } else if (n == kMainPrompt && !HasOwnEnd()) {
      step = CaptureStep::Finish;
    } else {
      if (spec_.noticeUnknown) UnexpectedPromptNotice(n);
      return;
    }
    switch (step) {
      case CaptureStep::AnswerNs:
        HostSendCommand("NS");
        HostSendCr();
        break;
      case CaptureStep::AnswerCr:
        HostSendCr();
        break;
      case CaptureStep::Finish:
        finished_ = true;
        break;
      case CaptureStep::Sorry:
        finished_ = true;
        sorry_ = true;
        break;
      case CaptureStep::ReplaceLine:
        lines_.Line() = p->text ? p->text : "";
        break;
      case CaptureStep::Drop:
        break;
    }
  }

  void WriteLine() {
    HostPauseOutput();
    const std::string& line = lines_.Line();
    if (open_) {
      FileWrite(line.data(), static_cast<int>(line.size()), &file_);
      FileFlush(&file_);
    }
    total_ = static_cast<uint16_t>(total_ + line.size());
    lines_.Clear();
    if (total_ / 1024 > shownKilobytes_) {
      shownKilobytes_ = total_ / 1024;
      char text[8];
      std::snprintf(text, sizeof text, "%3dk", shownKilobytes_);
      counter_->SetText(text);
    }
    HostResumeOutput();
  }

  void Poll() {
    if (first_) {
      HostSendCommand(spec_.command.c_str());
      HostSendCr();
      if (spec_.setsCaptureRunning) HostSession.captureRunning = true;
      first_ = false;
      HostDropLine();
    }
    if (spec_.silenceRequest && TimerLeft(kPollTimer) <= 0) {
      Post(kHostSilentEvent);
      return;
    }
    uint8_t block[127];
    const uint16_t n = SerialRead(block, sizeof block);
    if (n > 0) TimerStart(kPollTimer, kFiveSecondsTicks);
    for (uint16_t i = 0; i < n && !finished_; ++i) {
      switch (lines_.Feed(block[i])) {
        case CaptureLineBuilder::Kind::Frame:
          ActOnFrame();
          break;
        case CaptureLineBuilder::Kind::Text:
          WriteLine();
          break;
        case CaptureLineBuilder::Kind::None:
          break;
      }
    }
    if (finished_) {
      if (sorry_) SorryNoticeOpen(nullptr);
      Close();
      return;
    }
    HostPostPoll(this, kHostPollEvent);
  }

  CaptureSpec spec_;
  CaptureLineBuilder lines_;
  BufferedFile file_;
  bool open_ = false;
  bool first_ = true;
  bool finished_ = false;
  bool sorry_ = false;
  uint16_t total_ = 0;
  int shownKilobytes_ = 0;
  ui::StaticText* counter_;
};

}  // namespace

ui::Window* HostCapture(const CaptureSpec& spec) {
  auto* w = WindowRegistryOpen<CaptureWindow>(spec.slot, SlotTaken::Refuse, spec);
  if (w) w->Start();
  return w;
}
