/*
 * Polls the host's prompts on behalf of the download dialogs and turns them into windows, events
 * or a started receive. A reader's Start queues a poll event; the dialog's HandleEvent checks the
 * carrier, offers the event to the reader, then passes it to OnHostEvent, which calls Poll with a
 * callback that judges each prompt. While the result is Going the dialog must post the next poll
 * itself, or the reading stalls. The password window runs this same loop for its own question and
 * reports the outcome to its asker by event.
 */
#include "transfer/DownloadPoll.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Ui.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Kinds.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "transfer/TransferWindow.h"

namespace {

constexpr uint16_t kSettleBeforeReceive = 200;  // 2 s in 10 ms units
// What of the host's text fits in a title: the rest of the title is ours.
constexpr size_t kTitleTextMax = 20;

// Host text for a title: printable characters only, cut to its room.
std::string TitleText(const std::string& text) {
  // The limit counts kept characters, so dropped control bytes take no room. Blanks are trimmed
  // after the cut, since the cut itself can leave one at the end: "FILE.ZIP" followed by two
  // blanks and a CR gives "FILE.ZIP".
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) out.push_back(c);
    if (out.size() == kTitleTextMax) break;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Sends the typed password, then polls until the host's next prompt shows whether it was taken.
// The outcome lives in refused_ and is reported from OnDestroyed, so the asker hears of it once
// this window is gone.
class FilePasswordWindow : public DownloadDialog {
 public:
  FilePasswordWindow(ui::Window* asker, const std::string& promptText)
      : DownloadDialog(CentreColumn - 20, CentreRow - 5, 40, 10,
                       TitleText(promptText) + " needs a password", ui::kBorder),
        asker_(asker) {
    prompt_ = Add<ui::Label>(1, 1, "Password:");
    field_ = Add<ui::InputLine>(11, 1, 15, 13, ui::kPassword);
    ok_ = Add<ui::Button>(17, 4, 4, "~Ok", [this] { Send(); });
    SetDefaultControl(field_);
  }

  bool OnHostEvent(int code) override {
    if (code != kHostPollEvent) return false;
    Poll();
    return true;
  }

  void OnDestroyed() override {
    reader_.Stop();
    // The asker may have been closed in the meantime, so its pointer is looked up among the live
    // windows before an event is posted to it.
    if (ui::Windows().ShuttingDown() || !ui::Windows().Contains(asker_)) return;
    ui::Events().Post(refused_ ? kPasswordRefusedEvent : kPasswordAcceptedEvent, asker_);
  }

 private:
  void Send() {
    // A second Ok while the host's answer is awaited would send the password again.
    if (reader_.Polling()) return;
    SetBusyPointer(true);
    const std::string& typed = field_->Text();
    // The mark encloses just the password bytes. The CR that ends them goes out with the first
    // poll, because Start is given true.
    SerialMarkSecret(true);
    SerialWrite(reinterpret_cast<const uint8_t*>(typed.data()),
                static_cast<uint16_t>(typed.size()));
    SerialMarkSecret(false);
    reader_.Start(true);
  }

  void Poll() {
    const auto result = reader_.Poll([this](int prompt, const std::string&) {
      // Any progress frame, or a return to the main prompt, means the host has moved past the
      // password. refused_ stays false, so closing posts the accepted event.
      if (DownloadInfoPrompt(prompt) || prompt == kMainPrompt) {
        reader_.Stop();
        Close();
        return false;
      }
      if (prompt == kWrongFilePasswordPrompt) {
        reader_.Stop();
        ShowRefused();
        return false;
      }
      return true;
    });
    if (result == DownloadPromptReader::Result::GaveUp) {
      // A host that never says counts as a refusal: the dialog below answers it.
      refused_ = true;
      // Silent needs no branch here: the reader carries on by itself, and a poll posted from here
      // would be an extra one.
      Close();
    } else if (result == DownloadPromptReader::Result::Going) {
      HostPostPoll(this, kHostPollEvent);
    }
  }

  // Reuses the open window for the refusal instead of closing it, so the asker gets its event
  // after the user has read the message. The reader is already stopped by then, and its Ok merely
  // closes.
  void ShowRefused() {
    refused_ = true;
    for (ui::Control* c : {static_cast<ui::Control*>(prompt_), static_cast<ui::Control*>(field_),
                           static_cast<ui::Control*>(ok_)}) {
      RemoveControl(c);
    }
    Add<ui::StaticText>(0, 1, 38, "Invalid password!", ui::Align::Centre);
    auto* ok = Add<ui::Button>(17, 4, 4, "~Ok", [this] { Close(); });
    SetDefaultControl(ok);
    Focus(ok, false);
    Invalidate();
  }

  ui::Window* asker_;
  ui::Label* prompt_;
  ui::InputLine* field_;
  ui::Button* ok_;
  bool refused_ = false;
};

// Serves as both the title table and the test for a refusal: nullptr means the prompt is none. A
// case added here is therefore also recognised by DownloadRefusalPrompt.
const char* RefusalTitle(int prompt) {
  switch (prompt) {
    case kNotEnoughTimePrompt:
      return "Not enough time!";
    case kFileNotFoundPrompt:
    case kMenuNotFoundPrompt:
      return "File not found!";
    case kNotEnoughSecurityPrompt:
      return "Not enough security!";
    default:
      return nullptr;
  }
}

class DownloadRefusalWindow : public ui::Window {
 public:
  explicit DownloadRefusalWindow(int prompt)
      : ui::Window(CentreColumn - 20, CentreRow - 5, 40, 10, RefusalTitle(prompt),
                   ui::kBorder | ui::kEscCloses) {
    Add<ui::StaticText>(1, 1, 37, "File cannot be downloaded!");
    SetDefaultControl(Add<ui::Button>(17, 4, 4, "~Ok", [this] { Close(); }));
  }
};

}  // namespace

bool DownloadInfoPrompt(int prompt) {
  // A number added here also counts as an accepted password in FilePasswordWindow.
  static constexpr int kInfo[] = {153, 323, 324, 357, 358, 359, 390, 554, 572, 573};
  return std::find(std::begin(kInfo), std::end(kInfo), prompt) != std::end(kInfo);
}

namespace {

// Every frame is the window's; the silent host ends in the window's notice.
DialogueSpec DownloadDialogueSpec(std::function<void()> giveUp) {
  DialogueSpec spec = DialogueOwnAnswers();
  spec.giveUp = DialogueGiveUp::Note;
  spec.onGiveUp = std::move(giveUp);
  spec.wholeBlocks = true;
  return spec;
}

}  // namespace

DownloadPromptReader::DownloadPromptReader(ui::Window* window)
    : window_(window), dialogue_(window, DownloadDialogueSpec([this] {
                                   // The flag is set before the event is posted, so the window's
                                   // ordinary poll finds it and returns GaveUp. The closure holds
                                   // this reader's address, so the reader must stay where it was
                                   // built.
                                   gaveUp_ = true;
                                   window_->Post(kHostPollEvent);
                                 })) {}

void DownloadPromptReader::Start(bool endCommand) {
  gaveUp_ = false;
  dialogue_.crOwed = endCommand;
  dialogue_.Begin();
}

void DownloadPromptReader::Stop() {
  dialogue_.Stop();
}

DownloadPromptReader::Result DownloadPromptReader::Poll(
    const std::function<bool(int prompt, const std::string& text)>& act) {
  // Tested ahead of Running, because the dialogue has ended by now and the give-up would otherwise
  // read as Stopped. Clearing the flag reports it once.
  if (gaveUp_) {
    gaveUp_ = false;
    return Result::GaveUp;
  }
  // A poll event still queued when the reader was stopped ends here without reading.
  if (!dialogue_.Running()) return Result::Stopped;
  bool decided = false;
  const bool more = dialogue_.Step([] {},
                                   [&](int prompt, const std::string& text) {
                                     if (act(prompt, text)) return PollNext::Go;
                                     decided = true;
                                     // Hold keeps the dialogue alive for a caller that decided
                                     // without stopping, as the path dialog does before it retypes
                                     // its command; Stop follows when act ended it.
                                     return dialogue_.Running() ? PollNext::Hold : PollNext::Stop;
                                   });
  if (decided || !dialogue_.Running()) return Result::Stopped;
  return more ? Result::Going : Result::Silent;
}

bool DownloadPromptReader::HandleEvent(const ui::Event& ev) {
  if (!ev.IsCommand(kHostSilentEvent)) return false;
  dialogue_.Silent();
  return true;
}

bool DownloadDialog::HandleEvent(const ui::Event& ev) {
  // Keys, mouse and the window's own commands skip the carrier test, so the dialog can still be
  // operated with the line down.
  if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent) {
    return ui::Window::HandleEvent(ev);
  }
  if (!HostCheckCarrier()) {
    reader_.Stop();
    return true;
  }
  if (reader_.HandleEvent(ev)) return true;
  return OnHostEvent(ev.code) || ui::Window::HandleEvent(ev);
}

std::string DownloadCommand(const std::string& names) {
  // Every setting other than Ymodem-G asks for "Y". With Ymodem-G and the name A.ZIP the command
  // is "D A.ZIP G".
  const char* letter = Config.transferType == kTransferYmodemG ? "G" : "Y";
  return names.empty() ? std::string("D ") + letter : "D " + names + " " + letter;
}

void DownloadEndCommand() {
  HostSendCr();
  HostDropLine();
}

void FilePasswordOpen(ui::Window* asker, const std::string& promptText) {
  WindowRegistryOpen<FilePasswordWindow>(kFilePasswordSlot, SlotTaken::Replace, asker, promptText);
}

bool DownloadRefusalPrompt(int prompt) {
  return RefusalTitle(prompt) != nullptr;
}

void DownloadRefusalOpen(int prompt) {
  // Without this test a null title would reach the window's constructor.
  if (!DownloadRefusalPrompt(prompt)) return;
  WindowRegistryOpen<DownloadRefusalWindow>(kDownloadRefusalSlot, SlotTaken::Replace, prompt);
}

void DownloadStartReceive(const char* name, ui::Window* below) {
  Delay(kSettleBeforeReceive);
  // Discarding after the pause also drops the text that arrived during those two seconds, so the
  // receiver does not take it for file data.
  HostDiscardInput();
  if (TransferWindow* w = TransferWindowOpen("Download", below)) {
    w->Engine().Receive(name, Config.transferType);
  }
}
