/*
 * Shows the dialer and drives the engine through posted events. HandleEvent runs one engine step,
 * and Follow displays the resulting fields and posts whichever event the step asked for, so one
 * chain of events keeps the dialing going. The buttons break into that chain, and OnDestroyed
 * settles the line and the phone book when the window goes.
 */
#include <algorithm>

#include "phonebook/HostKeyWindow.h"
#include "phonebook/PhoneBookWindows.h"
#include "platform/clock/Clock.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/HostNotice.h"

DialerWindow::DialerWindow(PhoneBookWindow& book, int firstSlot)
    : Window(ui::Metrics().centreColumn - 37, ui::Metrics().centreRow - 5, 75, 12,
             "Vantrel(tm) Dialer", ui::kBorder),
      book_(book),
      engine_(book.Book(), book.ExitStatus(), firstSlot, Config) {
  SetHelpTopic(kDialerHelpTopic);
  Add<ui::Label>(1, 1, "Name");
  name_ = Add<ui::StaticText>(8, 1, 36, "");
  Add<ui::Label>(1, 2, "Number");
  number_ = Add<ui::StaticText>(8, 2, 36, "");
  Add<ui::Label>(1, 5, "Modem");
  modem_ = Add<ui::StaticText>(8, 5, 36, "");
  Add<ui::Label>(1, 6, "Status");
  status_ = Add<ui::StaticText>(8, 6, 36, "");
  Add<ui::Label>(45, 1, "Last On");
  lastOn_ = Add<ui::StaticText>(54, 1, 16, "");
  Add<ui::Label>(45, 2, "Total");
  total_ = Add<ui::StaticText>(54, 2, 8, "");
  Add<ui::Label>(45, 3, "Attempt");
  attempt_ = Add<ui::StaticText>(54, 3, 8, "");
  Add<ui::Label>(45, 5, "Start");
  start_ = Add<ui::StaticText>(54, 5, 10, "");
  Add<ui::Label>(45, 6, "Current");
  current_ = Add<ui::StaticText>(54, 6, 10, "");
  // Each button ends the running chain of events before it starts its own.
  auto restart = [this](DialerNext (DialerEngine::*step)()) {
    return [this, step] {
      // An event already posted would otherwise carry on as a second chain beside the one this
      // button starts.
      ui::Events().DropFor(this);
      Follow((engine_.*step)());
    };
  };
  Add<ui::Button>(15, 8, 8, "~Cycle", restart(&DialerEngine::Cycle));
  Add<ui::Button>(25, 8, 8, "~Kill", restart(&DialerEngine::Kill));
  // Only adds to the count, so the running chain goes on; the new figure appears with the next
  // step.
  Add<ui::Button>(35, 8, 8, "~Extend", [this] { engine_.Extend(); });
  auto* exit = Add<ui::Button>(45, 8, 8, "E~xit", restart(&DialerEngine::Exit));
  SetDefaultControl(exit);
  ShowFields();
  // The first Cycle is posted rather than called, because it hangs up and blocks for a second.
  Post(kDialerCycleEvent);
}

void DialerWindow::ShowFields() {
  const DialerEngine::Fields& f = engine_.Shown();
  name_->SetText(f.name);
  number_->SetText(f.number);
  modem_->SetText(f.modem);
  status_->SetText(f.status);
  lastOn_->SetText(f.lastOn);
  total_->SetText(f.total);
  attempt_->SetText(f.attempt);
  start_->SetText(f.start);
  current_->SetText(f.current);
}

void DialerWindow::Follow(DialerNext next) {
  ShowFields();
  switch (next) {
    case DialerNext::Cycle:
      // The hang-up ahead blocks for a second: show the state first.
      ui::Refresh();
      Post(kDialerCycleEvent);
      break;
    case DialerNext::Dial:
      Post(kDialerDialEvent);
      break;
    case DialerNext::Poll: {
      // The next Poll comes when the one-second step is due, or at once when bytes
      // arrive meanwhile or are still waiting.
      int32_t left = TimerLeft(kDialerStepTimer);
      // A step already due gives 0 or less and is raised to 1 tick; the upper bound of 18 is one
      // full second.
      HostPostPoll(this, kDialerPollEvent, static_cast<uint32_t>(std::clamp<int32_t>(left, 1, 18)));
      break;
    }
    case DialerNext::Close:
      Close();
      break;
    case DialerNext::None:
      break;
  }
}

bool DialerWindow::HandleEvent(const ui::Event& ev) {
  if (ev.IsCommand(kDialerCycleEvent)) {
    Follow(engine_.Cycle());
    return true;
  }
  if (ev.IsCommand(kDialerDialEvent)) {
    Follow(engine_.Dial());
    return true;
  }
  if (ev.IsCommand(kDialerPollEvent)) {
    // Waits 0 ticks, so the event loop is never held up here; the waiting is left to the posted
    // poll.
    Follow(engine_.Poll(0));
    // Comes after each poll, while Step holds the countdown for as long as a host key question is
    // open.
    DialerServeLineQuestions();
    return true;
  }
  return Window::HandleEvent(ev);
}

void DialerWindow::OnDestroyed() {
  const std::string gaveUpOn = engine_.GaveUpOn();
  // The line is hung up and the attempt counts cleared before the phone book hears that its dialer
  // is gone.
  engine_.Closing();
  book_.DialerClosed();
  if (book_.ExitStatus() != 2 && !gaveUpOn.empty()) {
    const std::string said = gaveUpOn + " refused every call.";
    ShowNotice(44, "Connection refused", said.c_str(), "Its entry is no longer queued.");
  }
  // After a connect the phone book closes too, which saves it and opens the login.
  if (book_.ExitStatus() == 2) ui::Windows().Close(&book_);
}
