// The later questions of a message: "Message Security", "Message Password" and
// "Message Echo". Whichever of them sees the host reach its own editor closes the
// dialogue's windows; the editor window stays.
#include <functional>
#include <string>

#include "messages/MessageEnterInternal.h"
#include "messages/MessageEnterPoll.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"

namespace {

// Security and Echo: what the host asks after them leads into its own editor, which
// ends the dialogue (the windows opened up to here close; the editor window stays).
class LaterQuestion : public EntryDialog {
 protected:
  using EntryDialog::EntryDialog;

  bool OnTextAnnounced() override {
    EntrySendCrs(2);
    Over();
    return true;
  }
  // True when the prompt led into the host's editor.
  bool Passed(int number) {
    if (!EntryPassHostEditor(static_cast<uint16_t>(number))) return false;
    Over();
    return true;
  }
  void Over() {
    PollDone();
    EntryDialogsClose();
  }
};

class MessageSecurityWindow : public LaterQuestion {
 public:
  explicit MessageSecurityWindow(bool toAll)
      : LaterQuestion(CentreColumn - 35, CentreRow - 8, 70, 16, "Message Security") {
    Add<ui::StaticText>(1, 1, 66, "What kind of message security do you want?");
    // Esc answers None, which protects nothing and leads into the editor, whose Abort
    // gives the message up.
    SetCancelButton(Choice(4, "~None", "- Anyone can read this message", [this] { Answer("N"); }));
    Choice(6, "~Group", "- You specify a password needed to read message",
           [this] { Protect(true); });
    if (!toAll) {
      Choice(8, "~Receiver", "- Only the receiver can read message", [this] { Answer("R"); });
    }
    Choice(toAll ? 8 : 10, "~Sender", "- Anyone can read it, only you can kill it",
           [this] { Protect(false); });
  }

 private:
  ui::Button* Choice(int row, const char* label, const char* text, std::function<void()> pressed) {
    auto* b = Add<ui::Button>(5, row, 11, label, std::move(pressed));
    Add<ui::StaticText>(17, row, 50, text);
    return b;
  }

  // Group asks whether to protect the message first; both then ask for the password.
  void Protect(bool group) {
    SetBusyPointer(true);
    EntryType(group ? "G" : "S");
    if (group) {
      EntryAwaitPrompt({kGroupConfirmPrompt}, kGroupConfirmPrompt);
      EntryType("Y");
    }
    EntryAwaitPrompt({kMessagePasswordPrompt}, kMessagePasswordPrompt);
    SetBusyPointer(false);
    if (HostCheckCarrier()) MessagePasswordOpen(group);
  }

  void OnPrompt(int number) override {
    if (number == kEchoPrompt) {
      PollDone();
      MessageEchoOpen();
    } else if (!Passed(number)) {
      UnexpectedPromptNotice(number);
    }
  }
};

class MessagePasswordWindow : public ui::Window {
 public:
  explicit MessagePasswordWindow(bool forReading)
      : ui::Window(CentreColumn - 20, CentreRow - 4, 40, 9, "Message Password", ui::kBorder) {
    Add<ui::StaticText>(0, 1, 38,
                        forReading ? "Enter password needed to read message."
                                   : "Enter password needed to kill message.",
                        ui::Align::Centre);
    Add<ui::StaticText>(1, 3, 12, "Password:");
    password_ = Add<ui::InputLine>(14, 3, 14, 12, ui::kPassword);
    Add<ui::Button>(8, 5, 4, "~Ok", [this] { Ok(); });
    Add<ui::Button>(26, 5, 8, "~Cancel", [this] { Cancel(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(password_);
  }

  bool HandleEvent(const ui::Event& ev) override {
    HostCheckCarrier();
    return ui::Window::HandleEvent(ev);
  }

 private:
  // The host does not echo the password; the trace keeps it out.
  void Ok() {
    const std::string& password = password_->Text();
    if (password.empty() || !HostCheckCarrier()) return;  // the host would only ask again
    SetBusyPointer(true);
    HostDiscardInput();
    HostSendSecret(password);
    const uint16_t next = EntryAwaitPrompt(
        {kEchoPrompt, kEditorChoicePrompt, kEntryEscapePrompt1, kEntryEscapePrompt3},
        kEditorChoicePrompt);
    SetBusyPointer(false);
    if (!HostCheckCarrier()) return;
    if (next == kEchoPrompt) {
      MessageEchoOpen();
      return;
    }
    EntryPassHostEditor(next);
    EntryDialogsClose();
  }

  // The whole message is given up: the password question, the host's editor and its
  // abort question answered.
  void Cancel() {
    if (HostCheckCarrier()) {
      EntrySendCrs(3);
      EntrySendEsc();
      for (const char* step : {"A", "\r", "Y", "\r"}) HostSendRaw(step);
      SerialDrain();
    }
    EntryCloseAll();
  }

  ui::InputLine* password_;
};

class MessageEchoWindow : public LaterQuestion {
 public:
  MessageEchoWindow() : LaterQuestion(CentreColumn - 31, CentreRow - 6, 62, 12, "Message Echo") {
    const char* lines[] = {"Do you want to send this message to other systems?  Please",
                           "note that if you do, it may cost the operator of this",
                           "system a lot of money.  If you don't know if you want",
                           "to or not, it would probably be wise to select NO."};
    for (int i = 0; i < 4; ++i) Add<ui::StaticText>(1, 1 + i, 59, lines[i]);
    auto* no = Add<ui::Button>(18, 7, 4, "~No", [this] { Answer("N"); });
    Add<ui::Button>(37, 7, 5, "~Yes", [this] { Answer("Y"); });
    SetDefaultControl(no);
  }

 private:
  void OnPrompt(int number) override {
    if (!Passed(number)) UnexpectedPromptNotice(number);
  }
};

}  // namespace

void MessageSecurityOpen() {
  WindowRegistryOpen<MessageSecurityWindow>(kMessageSecuritySlot, SlotTaken::BringForward,
                                            EnterMessageToAll());
}

void MessagePasswordOpen(bool forReading) {
  WindowRegistryOpen<MessagePasswordWindow>(kMessagePasswordSlot, SlotTaken::BringForward,
                                            forReading);
}

void MessageEchoOpen() {
  WindowRegistryOpen<MessageEchoWindow>(kMessageEchoSlot, SlotTaken::BringForward);
}
