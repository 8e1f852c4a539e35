/*
 * Keeps an entry window's exchange with the host going from the window's own events. HandleEvent
 * hands each event to the HostDialogue while the carrier holds; the dialogue takes its prompts
 * from Frames, and their numbers go to the derived window's OnPrompt. Answer sends what the user
 * chose and restarts the poll through PollResume. When the dialogue gives up, GiveUp leaves a note
 * and lets Esc close the window until the next PollResume takes both back.
 */
#include "messages/MessageEnterPoll.h"

#include "messages/MessageEnterInternal.h"
#include "platform/ui/StaticText.h"
#include "services/ProgramEvents.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"

namespace {

// The entry windows answer the host's questions themselves; a refusal ends the entry.
DialogueSpec EntryDialogueSpec(std::function<void()> giveUp) {
  DialogueSpec spec = DialogueOwnAnswers();
  spec.prompts.push_back({kRefusedPrompt, DialogueStep::Sorry});
  spec.giveUp = DialogueGiveUp::Note;
  spec.onGiveUp = std::move(giveUp);
  spec.pollEvent = kEntryPollEvent;
  spec.silentEvent = kEntrySilentEvent;
  spec.wholeBlocks = true;
  return spec;
}

}  // namespace

bool EntryDialog::Frames::Feed(uint8_t b, int* number, std::string* text) {
  switch (reader_.Feed(b)) {
    // The window hears of the announcement from inside the feed and may stop the poll there, as
    // LaterQuestion does; false says that no prompt number was set.
    case EntryLineReader::Result::TextAnnounced:
      owner_->OnTextAnnounced();
      return false;
    case EntryLineReader::Result::Prompt:
      *number = reader_.Prompt();
      text->clear();
      return true;
    case EntryLineReader::Result::None:
      break;
  }
  return false;
}

EntryDialog::EntryDialog(int col, int row, int width, int height, std::string title)
    : ui::Window(col, row, width, height, std::move(title), ui::kBorder),
      frames_(this),
      dialogue_(this, EntryDialogueSpec([this] { GiveUp(); })) {
  note_ = Add<ui::StaticText>(0, height - 3, width - 2, "", ui::Align::Centre);
  dialogue_.UseFrames(&frames_);
}

bool EntryDialog::HandleEvent(const ui::Event& ev) {
  const bool poll = ev.IsCommand(kEntryPollEvent) || ev.IsCommand(kEntrySilentEvent);
  // Without a carrier the poll's own events end here, so they cannot drive the dialogue again;
  // other events go on to the window.
  if (!HostCheckCarrier()) {
    PollDone();
    if (poll) return true;
  }
  if (dialogue_.HandleEvent(
          ev, [] {},
          [this](int number, const std::string&) {
            OnPrompt(number);
            return PollNext::Go;
          })) {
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
  dialogue_.crOwed = enterFirst;
  frames_.Clear();
  note_->SetText("");
  SetFlags(Flags() & ~ui::kEscCloses);
  dialogue_.Begin();
}

bool EntryDialog::Answer(const std::string& text, std::string* typed) {
  // Only leading blanks go: "  N" is sent as "N", and "   " sends nothing and leaves the poll as
  // it was.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string answer = text.substr(first);
  if (typed) *typed = answer;
  HostSendCommand(answer.c_str());
  PollResume(true);
  return true;
}

void EntryDialog::PollDone() {
  dialogue_.Stop();
}

void EntryDialog::GiveUp() {
  note_->SetText("The host does not answer.");
  SetFlags(Flags() | ui::kEscCloses);
}
