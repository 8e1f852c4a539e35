/*
 * Drives a window's wait for host prompts as a chain of posted events: each poll event runs one
 * Step, and the next is posted only when Step returns true. On silence the chain passes to Silent,
 * which either posts the poll again or stops. Callbacks may stop the poll themselves, so running_
 * is read again after them.
 */
#include "session/HostPromptPoll.h"

#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "serial/Serial.h"
#include "serial/Ticks.h"
#include "serial/Timers.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"

namespace {
// Bytes taken in one poll.
constexpr int kBlock = 127;
// Prompts read on the way back to the main prompt before giving up on it.
constexpr int kPromptsToMain = 20;
}  // namespace

void HostPromptPoll::Begin() {
  silentPeriods_ = 0;
  TimerStart(kPollTimer, kFiveSecondsTicks);
  // While running, only the silence count restarts; a second posted poll would start a second
  // chain of events.
  if (running_) return;
  running_ = true;
  lines_.Clear();
  SetBusyPointer(true);
  window_->Post(kHostPollEvent);
}

void HostPromptPoll::Stop() {
  if (!running_) return;
  running_ = false;
  SetBusyPointer(false);
}

bool HostPromptPoll::Step(const std::function<void()>& each,
                          const std::function<PollNext(int)>& react) {
  if (!running_) return false;
  if (!HostCheckCarrier()) {
    Stop();
    return false;
  }
  if (crOwed) {
    SetBusyPointer(true);
    crOwed = false;
    HostSendCr();
    // Takes the echo of the CR off the line before it can reach lines_.
    HostDropLine();
  }
  each();
  if (!running_) return false;
  if (watchSilence && TimerLeft(kPollTimer) < 0) {
    window_->Post(kHostSilentEvent);
    return false;
  }
  // Byte by byte, so that what follows the frame that ends the dialogue (a door's
  // screen, the sysop's first words) stays on the line for the window that comes next.
  for (int i = 0; i < kBlock; ++i) {
    uint8_t b = 0;
    if (SerialReadBlock(&b, 1) == 0) break;
    TimerStart(kPollTimer, kFiveSecondsTicks);
    silentPeriods_ = 0;
    const CaptureLineBuilder::Kind kind = lines_.Feed(b);
    if (kind == CaptureLineBuilder::Kind::None) continue;
    const int number =
        kind == CaptureLineBuilder::Kind::Frame ? CaptureLinePrompt(lines_.Line(), nullptr) : -1;
    // Cleared only after the number is taken, and before react, so the next frame starts empty
    // even if this one stops the poll.
    lines_.Clear();
    if (number < 0) continue;
    const PollNext next = react(number);
    if (next == PollNext::Stop) {
      Stop();
      return false;
    }
    if (next == PollNext::Fresh) break;
  }
  return running_;
}

void HostPromptPoll::Next() {
  HostPostPoll(window_, kHostPollEvent);
}

void HostPromptPoll::Silent() {
  if (!running_) return;
  HostDiscardInput();
  lines_.Clear();
  // Eleven silent periods each send a request; the twelfth, at 12 x 5 s = 60 s, stops instead.
  if (++silentPeriods_ >= kPromptPollSilentLimit) {
    Stop();
    if (Openers.noAnswerOfferOpen) Openers.noAnswerOfferOpen(window_);
    return;
  }
  HostSendRaw(kRequestPrompt);
  TimerStart(kPollTimer, kFiveSecondsTicks);
  window_->Post(kHostPollEvent);
}

bool HostPromptPoll::HandleEvent(const ui::Event& ev, const std::function<void()>& each,
                                 const std::function<PollNext(int)>& react) {
  if (ev.IsCommand(kHostPollEvent)) {
    if (Step(each, react)) Next();
    return true;
  }
  if (ev.IsCommand(kHostSilentEvent)) {
    Silent();
    return true;
  }
  if (ev.IsCommand(kNoAnswerClosedEvent)) {
    Begin();
    return true;
  }
  return false;
}

// The main prompt is also the default, so a read that gives up ends the loop too: returning does
// not prove that 396 arrived.
void HostAwaitMainPromptBounded() {
  for (int i = 0; i < kPromptsToMain && HostLineUp(); ++i) {
    if (HostReadPrompt(kMainPrompt) == kMainPrompt) return;
  }
}
