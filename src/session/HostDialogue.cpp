/*
 * Runs a window's conversation with the host in small steps on the window's own events. Begin
 * posts a poll; Step reads bytes, turns them into prompts and lets Act answer them, finish, or ask
 * the window through its react callback. Next posts the following poll only when Step returns
 * true, so a single chain of polls is alive at a time. Silence leaves that chain for Silent, which
 * asks the host again and rejoins it, or gives up.
 */
#include "session/HostDialogue.h"

#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "serial/Serial.h"
#include "serial/Ticks.h"
#include "serial/Timers.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"

namespace {
// Bytes taken in one poll.
constexpr int kBlock = 127;
// Prompts read on the way back to the main prompt before giving up on it.
constexpr int kPromptsToMain = 20;
}  // namespace

DialogueStep DialogueDefaultStep(int number) {
  switch (number) {
    case kMorePrompt:
      return DialogueStep::AnswerMore;
    case kEnterPrompt:
      return DialogueStep::AnswerCr;
    default:
      return DialogueStep::Window;
  }
}

// Listing both prompts as Window makes StepFor find them before the default answers apply, so the
// window's react callback gets them.
DialogueSpec DialogueOwnAnswers() {
  DialogueSpec spec;
  spec.prompts = {{kMorePrompt, DialogueStep::Window}, {kEnterPrompt, DialogueStep::Window}};
  return spec;
}

// Returns false, with nothing sent, for a step that is no plain answer; Act relies on that to go
// on to its own cases.
bool DialogueAnswer(DialogueStep step) {
  switch (step) {
    case DialogueStep::AnswerMore:
      HostSendCommand("N");
      break;
    case DialogueStep::AnswerMoreNonStop:
      HostSendCommand("NS");
      break;
    case DialogueStep::AnswerCr:
      break;
    default:
      return false;
  }
  HostSendCr();
  return true;
}

bool DialogueLines::Feed(uint8_t b, int* number, std::string* text) {
  // Ordinary lines come through here too. They give a negative number and are dropped, so only
  // prompts reach the caller.
  if (lines_.Feed(b) == CaptureLineBuilder::Kind::None) return false;
  *number = CaptureLinePrompt(lines_.Line(), text);
  lines_.Clear();
  return *number >= 0;
}

HostDialogue::HostDialogue(ui::Window* window, DialogueSpec spec)
    : window_(window), spec_(std::move(spec)), lines_(spec_.lineLimit), frames_(&lines_) {}

void HostDialogue::Begin() {
  silentPeriods_ = 0;
  TimerStart(kPollTimer, kFiveSecondsTicks);
  // A running dialogue that is not held already has its poll under way, so only the silence count
  // restarts. Posting here would start a second chain of polls.
  if (running_ && !held_) return;
  held_ = false;
  frames_->Clear();
  if (running_) {
    window_->Post(spec_.pollEvent);
    return;
  }
  running_ = true;
  SetBusyPointer(true);
  window_->Post(spec_.pollEvent);
}

void HostDialogue::Stop() {
  held_ = false;
  // Returning early keeps the busy pointer's release paired with the one Begin that set it,
  // however often Stop is called.
  if (!running_) return;
  running_ = false;
  SetBusyPointer(false);
}

DialogueStep HostDialogue::StepFor(int number) const {
  for (const DialoguePrompt& p : spec_.prompts) {
    if (p.number == number) return p.step;
  }
  return DialogueDefaultStep(number);
}

PollNext HostDialogue::Act(int number, const std::string& text, const DialogueReact& react) {
  const DialogueStep step = StepFor(number);
  if (DialogueAnswer(step)) return PollNext::Fresh;
  switch (step) {
    case DialogueStep::Finish:
      return PollNext::Stop;
    case DialogueStep::Sorry:
      // The dialogue is stopped before the notice opens, so the busy pointer is released and a
      // poll still queued does nothing.
      Stop();
      if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(window_);
      return PollNext::Stop;
    default:
      return react(number, text);
  }
}

bool HostDialogue::Step(const std::function<void()>& each, const DialogueReact& react) {
  if (!running_) return false;
  if (!HostCheckCarrier()) {
    Stop();
    return false;
  }
  if (crOwed) {
    SetBusyPointer(true);
    crOwed = false;
    HostSendCr();
    HostDropLine();
  }
  each();
  // The callback may have called Stop, and then nothing more may be read.
  if (!running_) return false;
  // Bytes waiting are no silence, however late they came.
  if (watchSilence && TimerLeft(kPollTimer) < 0 && SerialRxPending() == 0) {
    window_->Post(spec_.silentEvent);
    return false;
  }
  uint8_t block[kBlock];
  // Without wholeBlocks the bytes are taken one at a time, so whatever follows a prompt stays in
  // the serial buffer for the next reader.
  const int n = spec_.wholeBlocks ? SerialRead(block, kBlock) : 0;
  for (int i = 0; i < kBlock && running_; ++i) {
    uint8_t b = 0;
    if (spec_.wholeBlocks) {
      if (i == n) break;
      b = block[i];
    } else if (SerialReadBlock(&b, 1) == 0) {
      break;
    }
    TimerStart(kPollTimer, kFiveSecondsTicks);
    silentPeriods_ = 0;
    int number = -1;
    std::string text;
    if (!frames_->Feed(b, &number, &text)) continue;
    const PollNext next = Act(number, text, react);
    if (next == PollNext::Stop) {
      Stop();
      return false;
    }
    if (next == PollNext::Hold) {
      // A held dialogue is still running but has no poll queued; it rests until Begin resumes it
      // or Stop ends it.
      held_ = true;
      return false;
    }
    // With whole blocks the loop goes on after Fresh, because the bytes already taken into the
    // block would be lost by leaving.
    if (next == PollNext::Fresh && !spec_.wholeBlocks) break;
  }
  return running_;
}

void HostDialogue::Next() {
  HostPostPoll(window_, spec_.pollEvent);
}

void HostDialogue::Silent() {
  if (!running_) return;
  if (!HostCheckCarrier()) {
    Stop();
    return;
  }
  HostDiscardInput();
  // The half-read line goes along with the waiting input, so the repeated prompt is read from its
  // start.
  frames_->Clear();
  if (++silentPeriods_ >= kDialogueSilentLimit) {
    GiveUp();
    return;
  }
  HostSendRaw(kRequestPrompt);
  TimerStart(kPollTimer, kFiveSecondsTicks);
  window_->Post(spec_.pollEvent);
}

void HostDialogue::GiveUp() {
  // Stopping first lets the Begin that follows the closed offer start from rest, with a fresh
  // count and a new poll.
  Stop();
  if (spec_.giveUp == DialogueGiveUp::Note) {
    if (spec_.onGiveUp) spec_.onGiveUp();
  } else if (Openers.noAnswerOfferOpen) {
    Openers.noAnswerOfferOpen(window_);
  }
}

bool HostDialogue::HandleEvent(const ui::Event& ev, const std::function<void()>& each,
                               const DialogueReact& react) {
  if (ev.IsCommand(spec_.pollEvent)) {
    if (Step(each, react)) Next();
    return true;
  }
  if (ev.IsCommand(spec_.silentEvent)) {
    Silent();
    return true;
  }
  // The offer has closed with the dialogue stopped, so the wait for the host starts over.
  if (ev.IsCommand(kNoAnswerClosedEvent)) {
    Begin();
    return true;
  }
  return false;
}

void DialogueCutListingShort() {
  // The timer allows one burst of Ctrl-K a second, however often the callers' polls come round.
  if (TimerLeft(kPromptTimer) > 0) return;
  for (int i = 0; i < 8; ++i) SerialPutChar(kCtrlK);
  SerialDrain();
  TimerStart(kPromptTimer, kOneSecondTicks);
}

void HostAwaitMainPromptBounded() {
  // Gives up silently after 20 prompts or when the line drops, so a caller cannot assume the main
  // prompt was reached.
  for (int i = 0; i < kPromptsToMain && HostLineUp(); ++i) {
    if (HostReadPrompt(kMainPrompt) == kMainPrompt) return;
  }
}
