// The first questions of a new message: "Enter name" (the recipient, with "Ooops!" for
// a name the host does not know) and "Message Subject".
#include <string>

#include "messages/MessageEnterInternal.h"
#include "messages/MessageEnterPoll.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"

namespace {

class EnterNameWindow : public EntryDialog {
 public:
  EnterNameWindow() : EntryDialog(CentreColumn - 30, CentreRow - 4, 60, 8, "Enter name") {
    Add<ui::StaticText>(1, 1, 28, "Enter name of user to mail:");
    name_ = Add<ui::InputLine>(30, 1, 27, 25, ui::kUpperCase);
    name_->SetText("ALL");
    Add<ui::Button>(13, 3, 4, "~Ok", [this] { Ok(); });
    Add<ui::Button>(41, 3, 8, "~Cancel", [this] { Cancel(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(name_);
  }

  void Start() {
    HostSendCommand("E");
    PollResume(true);
  }

  void OnDestroyed() override {
    EntryDialog::OnDestroyed();
    if (!accepted_ || !HostLineUp()) return;
    EnterMessageSetTo(typed_, MessageIsToAll(typed_));
    MessageSubjectOpen("");
  }

 private:
  void Ok() {
    if (!Answer(name_->Text(), &typed_)) {
      ShowNotice(25, "Invalid User Name", "You need to enter ", "a valid user name.");
    }
  }

  // The host takes an empty name as ALL and an empty subject as the end of the entry.
  void Cancel() {
    SetBusyPointer(true);
    HostSendCr();
    EntryAwaitPrompt({kSubjectPrompt}, kSubjectPrompt);
    HostSendCr();
    EntryAwaitPrompt({kMainPrompt}, kMainPrompt);
    SetBusyPointer(false);
    EntryCloseAll();
  }

  void OnPrompt(int number) override {
    switch (number) {
      case kMorePrompt:
      case kEnterPrompt:
        DialogueAnswer(DialogueDefaultStep(number));
        break;
      case kRecipientPrompt:
        PollDone();
        if (unknownName_) {
          // The name is typed anew over the one refused.
          Focus(name_, false);
          InvalidNameOpen();
        }
        unknownName_ = false;
        break;
      case kSubjectPrompt:
        PollDone();
        accepted_ = true;
        Close();
        break;
      case kUnknownRecipientPrompt:
        HostSendCommand("R");
        SetEnterFirst();
        unknownName_ = true;
        break;
      default:
        UnexpectedPromptNotice(number);
        break;
    }
  }

  ui::InputLine* name_;
  std::string typed_ = "ALL";
  bool unknownName_ = false;
  bool accepted_ = false;
};

class MessageSubjectWindow : public EntryDialog {
 public:
  explicit MessageSubjectWindow(const std::string& subject)
      : EntryDialog(CentreColumn - 30, CentreRow - 4, 60, 8, "Message Subject"), initial_(subject) {
    Add<ui::StaticText>(1, 2, 25, "Enter subject of message:");
    subject_ = Add<ui::InputLine>(27, 2, 27, 25, ui::kUpperCase);
    subject_->SetText(subject);
    Add<ui::Button>(13, 4, 4, "~Ok", [this] { Ok(); });
    Add<ui::Button>(41, 4, 8, "~Cancel", [this] { Cancel(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(subject_);
  }

  void OnDestroyed() override {
    EntryDialog::OnDestroyed();
    if (passed_ && HostLineUp()) EnterMessageSetSubject(typed_);
  }

 private:
  void Ok() {
    if (!Answer(subject_->Text(), &typed_)) {
      ShowNotice(30, "Invalid Subject", "You need to enter a", "longer subject");
    }
  }

  // The host is sent an empty subject: a new message ends there, a reply keeps the
  // subject it answers.
  void Cancel() {
    typed_ = initial_;
    PollResume(true);
  }

  // The host's own text entry is ended at once with an empty line.
  bool OnTextAnnounced() override {
    EntrySendCrs(2);
    Pass();
    Close();
    return true;
  }

  void OnPrompt(int number) override {
    switch (number) {
      case kMessageSecurityPrompt:
        Pass();
        MessageSecurityOpen();
        break;
      case kEchoPrompt:
        Pass();
        MessageEchoOpen();
        break;
      case kMainPrompt:  // the host has left message entry
        PollDone();
        Close();
        break;
      default:
        if (!EntryPassHostEditor(number, true)) {
          UnexpectedPromptNotice(number);
          break;
        }
        Pass();
        Close();
        break;
    }
  }

  // The host took the subject and moved on.
  void Pass() {
    PollDone();
    passed_ = true;
  }

  std::string initial_;
  std::string typed_;
  ui::InputLine* subject_;
  bool passed_ = false;
};

}  // namespace

void EnterNameOpen() {
  auto* w = WindowRegistryOpen<EnterNameWindow>(kEnterNameSlot, SlotTaken::Refuse);
  if (w) w->Start();
}

void InvalidNameOpen() {
  HostNoticeOpen(kInvalidNameSlot, CentreColumn - 20, CentreRow - 4, 40, 8, "Ooops!",
                 {{1, -1, "You have entered an invalid name!"}}, 18, 3);
}

void MessageSubjectOpen(const std::string& subject) {
  WindowRegistryOpen<MessageSubjectWindow>(kMessageSubjectSlot, SlotTaken::BringForward, subject);
}

void EntryDialogsClose() {
  for (int slot : {kMessageEchoSlot, kMessagePasswordSlot, kMessageSecuritySlot,
                   kMessageSubjectSlot, kEnterNameSlot, kInvalidNameSlot}) {
    WindowRegistryClose(slot);
  }
}
