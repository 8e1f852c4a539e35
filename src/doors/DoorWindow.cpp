// "Open a Door": the door's name typed or picked from the host's door menu, "OPEN name"
// at the host's main prompt, and the outcomes: the terminal for the door, the password
// window, or the refusal shown in place of the entry with the host brought back by "M".
#include <cctype>
#include <vector>

#include "doors/DoorReactions.h"
#include "doors/DoorWindows.h"
#include "doors/Doors.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"

namespace {

constexpr int kNameLength = 10;

class DoorWindow : public ui::Window {
 public:
  DoorWindow() : ui::Window(CentreColumn - 30, 1, 60, 8, "Open a Door", ui::kBorder), poll_(this) {
    SetHelpTopic(28);
    BuildEntry();
  }

  void Start() {
    // The CR for "OPEN" is owed to poll_ and not sent here. The prompt timer starts now, so
    // KickListing leaves the host alone for the first second.
    poll_.crOwed = true;
    HostSendCommand("OPEN");
    TimerStart(kPromptTimer, kOneSecondTicks);
    poll_.Begin();
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent)
      return ui::Window::HandleEvent(ev);
    switch (ev.code) {
      case kHostPollEvent:
        if (poll_.Step([this] { KickListing(); },
                       [this](int n, const std::string&) { return React(n); }))
          poll_.Next();
        return true;
      case kHostSilentEvent:
        poll_.Silent();
        return true;
      case kNoAnswerClosedEvent:
        poll_.Begin();
        return true;
      case kDoorRequestEvent:
        RequestDoor();
        return true;
      case kDoorEntryAgainEvent:
        BuildEntry();
        return true;
      case kDoorRefusedEvent:
        flags_.closeAfter = true;
        RequestDoor();
        return true;
      case kDoorOpenedEvent:
        openTerminal_ = true;
        Close();
        return true;
      case kSorryClosedEvent:
        Close();
        SetBusyPointer(false);
        return true;
      case NoticeAckEvent:
        // A name entered: the host is still to be read; otherwise the field is ready.
        if (nameEntered_ && !poll_.Running()) poll_.Begin();
        if (!nameEntered_ && name_) Focus(name_, false);
        return true;
      default:
        return ui::Window::HandleEvent(ev);
    }
  }

  void OnDestroyed() override {
    if (poll_.Running()) SetBusyPointer(false);
    WindowRegistryClose(kMenuViewerSlot);
    WindowRegistryClose(kDoorPasswordSlot);
    if (openTerminal_ && Openers.terminalOpen) Openers.terminalOpen(TerminalMode::DoorwayMode);
  }

 private:
  // Used for the first display and again after a refusal. The old controls go first, and name_ is
  // then set to the new, empty input line.
  void BuildEntry() {
    DoorRemoveControls(this);
    Add<ui::StaticText>(1, 1, 28, "Enter name of door to open: ");
    name_ = Add<ui::InputLine>(30, 1, kNameLength, kNameLength, ui::kUpperCase);
    Add<ui::Button>(10, 4, 4, "~Ok", [this] { Ok(); });
    auto* menu = Add<ui::Button>(23, 4, 6, "~Menu", [this] { Menu(); });
    menu->SetSkipsLeaveCheck(true);
    auto* cancel = Add<ui::Button>(35, 4, 8, "~Cancel", [this] { Cancel(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(name_);
    Focus(name_, false);
    Invalidate();
  }

  // The entry gives way to a notice of the host's with one button.
  void ShowInstead(const char* text, int okCol, std::function<void()> ok) {
    // Name, Menu's callback and the notice event all test name_, so it has to be null before the
    // input line is deleted.
    name_ = nullptr;
    DoorShowInstead(this, text, okCol, 4, std::move(ok));
  }

  // Until the name has gone, the host's menus are cut short: nothing of them is shown.
  void KickListing() {
    if (!nameSent_) DialogueCutListingShort();
  }

  PollNext React(int number) {
    const DoorReaction r = DoorReact(static_cast<uint16_t>(number), flags_);
    switch (r.action) {
      case DoorAction::Drop:
      case DoorAction::Idle:
        break;
      case DoorAction::AnswerCr:
        HostSendCr();
        break;
      case DoorAction::Refused:
        HostSendCommand("M");
        poll_.crOwed = true;
        break;
      case DoorAction::NoDoors:
        ShowInstead("No doors are available!", 28, [this] { Close(); });
        HostDiscardInput();
        break;
      case DoorAction::SendName:
        poll_.crOwed = true;
        nameSent_ = true;
        HostSendCommand(("OPEN " + Name()).c_str());
        break;
      case DoorAction::ShowRefusal:
        ShowInstead("Selected door is not available!", 26, [this] { Post(kDoorEntryAgainEvent); });
        HostDiscardInput();
        nameSent_ = false;
        break;
      case DoorAction::Close:
        Close();
        break;
      case DoorAction::Sorry:
        if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(this);
        break;
      case DoorAction::AskPassword:
        DoorPasswordWindowOpen(this);
        TimerStart(kPollTimer, kFiveSecondsTicks);
        break;
      case DoorAction::Loading:
        // The host loaded the door from front-end mode, as a door at login: it comes back
        // to front-end mode when the door ends. The terminal's way back (CRs until a "?",
        // then front-end mode on) is skipped: a host in front-end mode answers each CR
        // with a frame and never a "?", so the probe would only cost a minute of CRs.
        HostSession.mainMenuSaw594 = true;
        openTerminal_ = true;
        Close();
        break;
      case DoorAction::Unexpected:
        UnexpectedPromptNotice(number);
        SetBusyPointer(false);
        break;
    }
    if (r.done) return PollNext::Stop;
    const bool typed = r.action == DoorAction::AnswerCr || r.action == DoorAction::Refused ||
                       r.action == DoorAction::SendName;
    return typed ? PollNext::Fresh : PollNext::Go;
  }

  // Strips blanks at both ends and leaves inner ones alone: "  CHESS " has first 2 and last 6,
  // which gives "CHESS". An all-blank field, or no field at all, gives an empty string.
  std::string Name() const {
    if (!name_) return "";
    const std::string& text = name_->Text();
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
  }

  void Ok() {
    if (Name().empty()) {
      ShowNotice(60, "Invalid Name", "You need to enter the name of a door to open.",
                 "Press MENU for a list of valid doors.");
      return;
    }
    nameEntered_ = true;
    Post(kDoorRequestEvent);
  }

  // The name is not sent here. openPending makes the next main prompt answer with SendName, so
  // "OPEN name" is typed only when the host is ready for a command. Input still waiting is
  // discarded first, so that an old prompt is not taken for the answer to "M".
  void RequestDoor() {
    HostDiscardInput();
    HostSendCommand("M");
    poll_.crOwed = true;
    flags_.openPending = true;
    poll_.Begin();
  }

  void Menu() {
    if (!Openers.hostMenuOpen) return;
    Openers.hostMenuOpen(kDoorMenu, [this](const std::string& word) -> std::string {
      const std::string name = DoorNameFromPick(word);
      // The field may have given way to a notice while the menu was open, so name_ is tested along
      // with the word.
      if (name.empty() || !name_) return "\"" + word + "\" is no door name.";
      name_->SetText(name);
      return name + " chosen.";
    });
  }

  void Cancel() {
    // With a carrier, the host is brought back to its main prompt before the window closes, within
    // the bound of the wait. Without one there is nobody to answer, and the window closes at once.
    if (HostCheckCarrier()) {
      SetBusyPointer(true);
      ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4, "Please wait...");
      HostSendCr();
      HostAwaitMainPromptBounded();
      HostPopupClose(popup);
      SetBusyPointer(false);
    }
    Close();
  }

  HostDialogue poll_;
  DoorFlags flags_;
  ui::InputLine* name_ = nullptr;
  bool nameEntered_ = false;
  bool nameSent_ = false;
  bool openTerminal_ = false;
};

}  // namespace

std::string DoorNameFromPick(const std::string& word) {
  // The length is tested first, then each character; one bad character rejects the whole word.
  // "chess-1" becomes "CHESS-1", while "a b" gives an empty string.
  if (word.empty() || word.size() > static_cast<size_t>(kNameLength)) return "";
  std::string name;
  for (char c : word) {
    // isalnum and toupper are undefined for negative values, which a plain char above 127 may be,
    // hence the cast.
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-' && c != '_' && c != '$') return "";
    name.push_back(static_cast<char>(std::toupper(u)));
  }
  return name;
}

void DoorWindowOpen() {
  auto* w = WindowRegistryOpen<DoorWindow>(kDoorSlot, SlotTaken::BringForward);
  if (w) w->Start();
}
