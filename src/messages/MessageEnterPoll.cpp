/*
 * Carries an entry window's talk with the host as a chain of posted events, so other events are
 * handled between reads. A poll step takes at most 127 bytes, feeds them to the line reader,
 * passes what it recognises to the derived window, and posts its successor while polling_ still
 * holds. PollResume starts the chain, PollDone breaks it, and an expired timer detours through
 * Silent, which rejoins it or gives up.
 */
#include "messages/MessageEnterPoll.h"

#include "messages/MessageEnterInternal.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"

EntryDialog::EntryDialog(int col, int row, int width, int height, std::string title)
    : ui::Window(col, row, width, height, std::move(title), ui::kBorder) {
  note_ = Add<ui::StaticText>(0, height - 3, width - 2, "", ui::Align::Centre);
}

bool EntryDialog::HandleEvent(const ui::Event& ev) {
  const bool poll = ev.IsCommand(kEntryPollEvent) || ev.IsCommand(kEntrySilentEvent);
  if (!HostCheckCarrier()) {
    PollDone();
    if (poll) return true;
  }
  if (ev.IsCommand(kEntryPollEvent)) {
    Poll();
    return true;
  }
  if (ev.IsCommand(kEntrySilentEvent)) {
    Silent();
    return true;
  }
  if (ev.IsCommand(kSorryClosedEvent)) {
    EntryCloseAll();  // nothing can be written
    return true;
  }
  return ui::Window::HandleEvent(ev);
}

void EntryDialog::OnDestroyed() {
  PollDone();
}

void EntryDialog::PollResume(bool enterFirst) {
  // The pointer is switched on only when no poll runs, so resuming twice still needs just the one
  // switch-off in PollDone.
  if (!polling_) SetBusyPointer(true);
  polling_ = true;
  enterFirst_ = enterFirst;
  silentRequests_ = 0;
  reader_.Clear();
  note_->SetText("");
  SetFlags(Flags() & ~ui::kEscCloses);
  TimerStart(kPollTimer, kFiveSecondsTicks);
  Post(kEntryPollEvent);
}

bool EntryDialog::Answer(const std::string& text, std::string* typed) {
  // Leading blanks go, trailing ones stay: "  Ann " is typed as "Ann ".
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string answer = text.substr(first);
  if (typed) *typed = answer;
  HostSendCommand(answer.c_str());
  PollResume(true);
  return true;
}

void EntryDialog::PollDone() {
  if (!polling_) return;
  polling_ = false;
  SetBusyPointer(false);
}

void EntryDialog::Poll() {
  // A poll event still queued after PollDone ends here without touching the line.
  if (!polling_) return;
  if (enterFirst_) {
    enterFirst_ = false;
    HostSendCr();
    HostDropLine();
  }
  if (TimerLeft(kPollTimer) <= 0) {
    Post(kEntrySilentEvent);
    return;
  }
  uint8_t block[127];
  const uint16_t n = SerialRead(block, sizeof block);
  if (n > 0) {
    TimerStart(kPollTimer, kFiveSecondsTicks);
    silentRequests_ = 0;
  }
  // A handler may end the poll partway through a block; the bytes after that prompt are then
  // dropped.
  for (uint16_t i = 0; i < n && polling_; ++i) {
    switch (reader_.Feed(block[i])) {
      case EntryLineReader::Result::TextAnnounced:
        OnTextAnnounced();
        break;
      case EntryLineReader::Result::Prompt:
        if (reader_.Prompt() == kRefusedPrompt) {
          Refused();
        } else {
          OnPrompt(reader_.Prompt());
        }
        break;
      case EntryLineReader::Result::None:
        break;
    }
  }
  if (polling_) HostPostPoll(this, kEntryPollEvent);
}

// The host refuses the function; the notice's close ends the entry.
void EntryDialog::Refused() {
  PollDone();
  if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(this);
}

void EntryDialog::Silent() {
  if (!polling_) return;
  // Requests one to four are sent; the fifth expiry in a row gives up, about 25 seconds after the
  // host's last byte.
  if (++silentRequests_ > kSilentRequests) {
    GiveUp();
    return;
  }
  reader_.Clear();
  HostSendRaw(kRequestPrompt);
  TimerStart(kPollTimer, kFiveSecondsTicks);
  Post(kEntryPollEvent);
}

void EntryDialog::GiveUp() {
  PollDone();
  note_->SetText("The host does not answer.");
  SetFlags(Flags() | ui::kEscCloses);
}
