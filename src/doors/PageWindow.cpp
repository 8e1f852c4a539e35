// "Page Sysop": "O" typed, the host's page counted down from 30 on screen, and its end:
// the sysop answers (the terminal opens for the chat), is not available, or the user
// cancels (Ctrl-K on every poll until the host is back at its main prompt).
#include <string>
#include <vector>

#include "doors/DoorReactions.h"
#include "doors/DoorWindows.h"
#include "doors/Doors.h"
#include "platform/ui/Button.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Ticks.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostLink.h"

namespace {

constexpr int kPageSeconds = 30;

class PageWindow : public ui::Window {
 public:
  PageWindow()
      : ui::Window(CentreColumn - 20, CentreRow - 4, 40, 8, "Page Sysop", ui::kBorder),
        poll_(this) {}

  void Start() {
    poll_.crOwed = true;
    HostSendCommand("O");
    poll_.Begin();
  }

  // Events that are not program commands go straight to the base window. The rest is offered to
  // poll_ first, and the switch sees only what poll_ leaves unhandled.
  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent)
      return ui::Window::HandleEvent(ev);
    if (poll_.HandleEvent(
            ev, [this] { EachPoll(); }, [this](int n, const std::string&) { return React(n); }))
      return true;
    switch (ev.code) {
      case kPageSecondEvent:
        Second();
        return true;
      case kPageCancelEvent:
        // Only a flag is set: EachPoll sends the Ctrl-K, and the window stays open until a host
        // reaction closes it or the countdown, which a cancel does not halt, runs out.
        cancelRequested_ = true;
        SetBusyPointer(true);
        return true;
      case kSorryClosedEvent:
        Close();
        SetBusyPointer(false);
        return true;
      default:
        return ui::Window::HandleEvent(ev);
    }
  }

  // The terminal opens here and not in React, so that this window's poll has stopped before the
  // terminal opens.
  void OnDestroyed() override {
    poll_.Stop();
    if (openTerminal_ && Openers.terminalOpen) Openers.terminalOpen(TerminalMode::ChatMode);
  }

  int Left() const { return left_; }

 private:
  void EachPoll() {
    if (!cancelRequested_) return;
    SerialPutChar(kCtrlK);
    SerialDrain();
  }

  // Takes one second off. The first tick turns 30 into 29, and the thirtieth finds n at 1, shows 0
  // and closes the window. The counting_ test must stay ahead of the use of countdown_: a tick
  // already posted can arrive after ShowNotAvailable has set that pointer to null.
  void Second() {
    if (!counting_) return;
    const int n = left_;
    left_ = n - 1;
    countdown_->SetText(std::to_string(left_));
    if (n <= 1) {
      Close();
      return;
    }
    // Each tick posts the next one, so the chain ends by itself once counting_ is false or the
    // window closes.
    PostAfter(kPageSecondEvent, kOneSecondTicks);
  }

  void StartCountdown() {
    DoorRemoveControls(this);
    Add<ui::StaticText>(0, 1, 38, "Page ends in 30 seconds.", ui::Align::Centre);
    countdown_ = Add<ui::StaticText>(19, 2, 4, std::to_string(kPageSeconds));
    auto* cancel = Add<ui::Button>(16, 4, 8, "~Cancel", [this] { Post(kPageCancelEvent); });
    SetDefaultControl(cancel);
    Focus(cancel, false);
    Invalidate();
    counting_ = true;
    left_ = kPageSeconds;
    // The countdown bounds the page; the host's silence is no longer asked about.
    poll_.watchSilence = false;
    PostAfter(kPageSecondEvent, kOneSecondTicks);
    SetBusyPointer(false);
  }

  void ShowNotAvailable() {
    // Counting ends and the pointer is dropped before DoorShowInstead removes the text control it
    // points to.
    counting_ = false;
    countdown_ = nullptr;
    DoorShowInstead(this, "Sysop not available for chat!", 18, 3, [this] { Close(); });
  }

  // PageReact picks the action and, through r.done, whether polling ends. NoComment alone leaves
  // early: it answers "N" and returns Fresh, since a new command has gone out.
  PollNext React(int number) {
    const PageReaction r = PageReact(static_cast<uint16_t>(number), flags_);
    switch (r.action) {
      case PageAction::Ignore:
      case PageAction::Away:
        break;
      case PageAction::Started:
        StartCountdown();
        break;
      case PageAction::Answered:
        // Set before Close, because OnDestroyed reads it.
        openTerminal_ = true;
        Close();
        break;
      case PageAction::NotAvailable:
        ShowNotAvailable();
        break;
      case PageAction::Close:
        Close();
        break;
      case PageAction::Sorry:
        counting_ = false;
        if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(this);
        break;
      case PageAction::NoComment:
        poll_.crOwed = true;
        HostSendCommand("N");
        return PollNext::Fresh;
    }
    return r.done ? PollNext::Stop : PollNext::Go;
  }

  HostDialogue poll_;
  PageFlags flags_;
  ui::StaticText* countdown_ = nullptr;
  bool counting_ = false;
  bool cancelRequested_ = false;
  bool openTerminal_ = false;
  int left_ = kPageSeconds;
};

}  // namespace

void PageSysopOpen() {
  auto* w = WindowRegistryOpen<PageWindow>(kPageSlot, SlotTaken::BringForward);
  if (w) w->Start();
}
