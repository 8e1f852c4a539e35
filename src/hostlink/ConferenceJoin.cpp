// The join window (slot 20): "Join a conference" by name or number, with the host's
// conference menu behind "~Menu", or the quiet abandon back to the main board. Either way
// the host's main prompt after the change refreshes the system information and drops the
// menus that depend on the conference.
#include <cstdio>
#include <string>

#include "hostlink/Conference.h"
#include "hostlink/ConferenceRecord.h"
#include "hostlink/HostMainMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Broadcast.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostWait.h"

namespace {

// The join's dialogue: a refusal ends the window; the main prompt is the window's.
DialogueSpec JoinDialogue() {
  DialogueSpec spec;
  spec.prompts = {{kRefusedPrompt, DialogueStep::Sorry}};
  spec.wholeBlocks = true;
  return spec;
}

// "NOTICE!!" for a join the host refused; its closing hands the window back to the user.
void JoinNoticeOpen(int slot, int colLess, const char* line1, const char* line2) {
  SetBusyPointer(false);
  HostNotice* n = HostNoticeOpen(slot, CentreColumn - colLess, CentreRow - 5, 45, 11, "NOTICE!!",
                                 {{1, -1, line1}, {2, -1, line2}, {3, -1, "again."}}, 18, 5);
  if (!n) return;
  n->onGone = [] {
    if (ui::Window* join = WindowRegistry[kConferenceJoinSlot]) join->Post(kJoinNoticeClosedEvent);
  };
}

class ConferenceJoinWindow : public ui::Window {
 public:
  explicit ConferenceJoinWindow(bool abandon)
      : ui::Window(CentreColumn - 30, 1, 60, 8, abandon ? "" : "Join a conference", ui::kBorder),
        abandon_(abandon),
        dialogue_(this, JoinDialogue()) {
    SetHelpTopic(26);
    if (abandon_) {
      Add<ui::StaticText>(0, 3, 58, "Returning to Main Board...", ui::Align::Centre);
      return;
    }
    prompt_ = Add<ui::StaticText>(1, 1, 38, "");
    entry_ =
        Add<ui::InputLine>(40, 1, 13, static_cast<int>(kConferenceEntryLength), ui::kUpperCase);
    Add<ui::Button>(10, 4, 4, "~Ok", [this] { Ok(); });
    auto* menu = Add<ui::Button>(23, 4, 6, "~Menu", [this] { Menu(); });
    menu->SetSkipsLeaveCheck(true);
    auto* cancel = Add<ui::Button>(35, 4, 8, "~Cancel", [this] { Cancel(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(entry_);
  }

  void Start() {
    if (abandon_) {
      HostSendCommand("A");
      dialogue_.crOwed = true;
      StartPolling();
      return;
    }
    uint16_t n = 0;
    if (ConferenceTableCount(&n)) {
      // Nothing to ask the host: it waits at its main prompt.
      ShowCount(n);
      return;
    }
    const std::string table = std::string(Config.workDir) + kConferenceTableFile;
    FileDelete(table.c_str());
    HostSendCommand("J");
    dialogue_.crOwed = true;
    StartPolling();
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent)
      return ui::Window::HandleEvent(ev);
    if (!HostCheckCarrier()) {
      dialogue_.Stop();
      return true;
    }
    if (dialogue_.HandleEvent(
            ev, [this] { CutListingShort(); },
            [this](int number, const std::string& text) { return React(number, text); })) {
      return true;
    }
    if (ev.IsCommand(kSorryClosedEvent)) {
      Close();
    } else if (ev.IsCommand(kJoinNoticeClosedEvent)) {
      // Back to the entry: the host asks again, and a CR leaves its question.
      afterOk_ = false;
      dialogue_.crOwed = true;
      StartPolling();
    } else if (ev.IsCommand(NoticeAckEvent)) {
      // The poll went on under the notice; only the input is held again.
      if (dialogue_.Running()) SetBusyPointer(true);
    } else {
      return ui::Window::HandleEvent(ev);
    }
    return true;
  }

  void OnDestroyed() override {
    dialogue_.Stop();
    WindowRegistryClose(kMenuViewerSlot);
    WindowRegistryClose(kMenuListingSlot);
  }

  // A word picked in the conference menu goes in as typing would give it.
  std::string Pick(const std::string& word) {
    std::string text;
    if (!ConferencePickText(word, &text)) return "\"" + word + "\" cannot go into the field.";
    entry_->SetText(text);
    // Short enough for the viewer's status room at 80 columns.
    return text + ": press Ok to join.";
  }

 private:
  void ShowCount(int n) {
    char text[48];
    std::snprintf(text, sizeof text, "Enter conference to join (0-%d): ", n);
    prompt_->SetText(text);
  }

  void StartPolling() {
    TimerStart(kPromptTimer, kOneSecondTicks);
    dialogue_.Begin();
  }

  // While the host lists its conference menu for the count, Ctrl-K cuts it short.
  void CutListingShort() {
    if (!abandon_ && !afterOk_) DialogueCutListingShort();
  }

  PollNext React(int number, const std::string& text) {
    switch (number) {
      case kHighestConferencePrompt: {
        size_t at = 0;
        const auto highest = static_cast<uint16_t>(ParseDecimal(text, &at, UINT16_MAX));
        ConferenceTableCreate(highest);
        if (prompt_) ShowCount(highest);
        HostSendCr();
        return PollNext::Go;
      }
      case kNotRegisteredPrompt:
        dialogue_.Stop();
        JoinNoticeOpen(kNotRegisteredSlot, 23, "You are not registered in that conference.",
                       "Please re-enter the information to try");
        return PollNext::Stop;
      case kNoConferencesPrompt:
      case kInvalidConferencePrompt:
        dialogue_.Stop();
        JoinNoticeOpen(kInvalidConferenceSlot, 22, "You have entered an invalid conference!",
                       "Please re-enter your information to try");
        return PollNext::Stop;
      case kLoginDonePrompt:
        HostSendCommand("N");
        dialogue_.crOwed = true;
        return PollNext::Go;
      case kMainPrompt:
        dialogue_.Stop();
        if (abandon_ || afterOk_) Changed();
        return PollNext::Stop;
      default:
        UnexpectedPromptNotice(number);
        SetBusyPointer(false);
        return PollNext::Go;
    }
  }

  // The host is in its new conference (or still in the old one, if it refused).
  void Changed() {
    SystemInfoRefresh();
    Publish(ConferenceChanged{});
    Close();
  }

  void Ok() {
    if (dialogue_.Running()) return;
    std::string command;
    if (!ConferenceJoinCommand(entry_->Text(), &command)) {
      ShowNotice(64, "Invalid Conference!",
                 "You need to enter the name or number of the conference to join.",
                 "Press MENU to get a list of valid conferences.");
      return;
    }
    afterOk_ = true;
    dialogue_.crOwed = true;
    HostSendCommand(command.c_str());
    StartPolling();
  }

  void Menu() {
    if (dialogue_.Running() || !Openers.hostMenuOpen) return;
    Openers.hostMenuOpen(kConferenceMenu, [this](const std::string& word) { return Pick(word); });
  }

  void Cancel() {
    if (HostLineUp()) {
      SetBusyPointer(true);
      ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4, "Please wait...");
      HostSendCr();
      ConferenceAwaitMainPrompt();
      HostPopupClose(popup);
      SetBusyPointer(false);
    }
    Close();
  }

  bool abandon_;
  bool afterOk_ = false;
  HostDialogue dialogue_;
  ui::StaticText* prompt_ = nullptr;
  ui::InputLine* entry_ = nullptr;
};

}  // namespace

void ConferenceJoinOpen(bool abandon) {
  auto* w = WindowRegistryOpen<ConferenceJoinWindow>(kConferenceJoinSlot, SlotTaken::BringForward,
                                                     abandon);
  if (w) w->Start();
}
