// "Password needed to open door": the password typed raw (the host does not echo it),
// then the door loads or the host refuses, which the window shows before it closes.
#include <cstring>
#include <vector>

#include "doors/DoorWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowManager.h"
#include "serial/Serial.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"

namespace {

// Asks for a door's password, sends it once and reports the outcome to the door window as an
// event. Ok sends the field's text and starts the poll, whose prompts reach React; that either
// closes the window with opened_ set or puts a refusal in place of the entry. From then on sent_
// is true, and Ok and Esc only close the window. OnDestroyed stops the poll and posts the result.
class DoorPasswordWindow : public ui::Window {
 public:
  explicit DoorPasswordWindow(ui::Window* door)
      : ui::Window(CentreColumn - 20, CentreRow - 5, 40, 10, "Password needed to open door",
                   ui::kBorder),
        door_(door),
        poll_(this, DialogueOwnAnswers()) {
    Add<ui::StaticText>(1, 1, 9, "Password:");
    field_ = Add<ui::InputLine>(11, 1, 15, 13, ui::kPassword);
    Add<ui::Button>(17, 4, 4, "~Ok", [this] { Ok(); });
    SetDefaultControl(field_);
    // The host waits for a password: Esc gives it none, which it refuses, and the
    // refusal shown closes with the next Esc.
    SetCancelAction([this] {
      // After a refusal field_ is null, and a refusal can only follow a send, so testing sent_
      // first also guards the pointer.
      if (!sent_) field_->SetText("");
      Ok();
    });
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (poll_.HandleEvent(
            ev, [] {}, [this](int n, const std::string&) { return React(n); }))
      return true;
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    poll_.Stop();
    // The door window may have gone first, so it is looked up before use. Any close without
    // kDoorPrompt counts as a refusal, because opened_ starts false.
    if (door_ && ui::Windows().Contains(door_))
      door_->Post(opened_ ? kDoorOpenedEvent : kDoorRefusedEvent);
  }

 private:
  void Ok() {
    if (sent_) {
      Close();  // the refusal acknowledged
      return;
    }
    sent_ = true;
    const std::string text = field_->Text();
    SetBusyPointer(true);
    // The mark covers the password's bytes only; the drain comes before it is cleared so that none
    // are still queued when it ends.
    SerialMarkSecret(true);
    HostSendRaw(text.c_str());
    SerialDrain();
    SerialMarkSecret(false);
    // The text goes out without a line end; the owed CR completes it, and with an empty field it
    // is all the host gets.
    poll_.crOwed = true;
    poll_.Begin();
  }

  PollNext React(int number) {
    switch (number) {
      case kDoorClosedPrompt:
      case kDoorUnknownPrompt:
      case kDoorRefusedPrompt:
        Refuse("Door not available.");
        return PollNext::Stop;
      case kDoorBadPasswordPrompt:
        Refuse("Invalid password!");
        return PollNext::Stop;
      case kDoorPrompt:
        HostSession.mainMenuSaw594 = true;  // as the door window does
        // Set before Close, since OnDestroyed picks the event from it.
        opened_ = true;
        Close();
        return PollNext::Stop;
      default:
        return PollNext::Go;
    }
  }

  void Refuse(const char* text) {
    // The input line is about to be removed with the other controls, so the pointer must not
    // outlive it.
    field_ = nullptr;
    DoorShowInstead(this, text, 17, 4, [this] { Close(); });
  }

  ui::Window* door_;
  HostDialogue poll_;
  ui::InputLine* field_;
  bool sent_ = false;
  bool opened_ = false;
};

}  // namespace

void DoorRemoveControls(ui::Window* w) {
  std::vector<ui::Control*> all;
  // The pointers are copied first because removing a control changes the list being walked.
  for (const auto& c : w->Controls()) all.push_back(c.get());
  for (ui::Control* c : all) w->RemoveControl(c);
}

void DoorShowInstead(ui::Window* w, const char* text, int okCol, int okRow,
                     std::function<void()> ok) {
  DoorRemoveControls(w);
  w->Add<ui::StaticText>(0, 1, w->Width() - 2, text, ui::Align::Centre);
  auto* button = w->Add<ui::Button>(okCol, okRow, 4, "~Ok", std::move(ok));
  w->SetDefaultControl(button);
  w->Focus(button, false);
  w->Invalidate();
}

void DoorPasswordWindowOpen(ui::Window* door) {
  WindowRegistryOpen<DoorPasswordWindow>(kDoorPasswordSlot, SlotTaken::Replace, door);
}
