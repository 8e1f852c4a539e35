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
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostWait.h"

namespace {

constexpr int kSilentRequests = 4;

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
        lines_(79) {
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
      StartPolling();
      return;
    }
    uint16_t n = 0;
    if (ConferenceTableCount(&n)) {
      // Nothing to ask the host: it waits at its main prompt.
      owedCr_ = false;
      ShowCount(n);
      return;
    }
    const std::string table = std::string(Config.workDir) + kConferenceTableFile;
    FileDelete(table.c_str());
    HostSendCommand("J");
    StartPolling();
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent)
      return ui::Window::HandleEvent(ev);
    if (!HostCheckCarrier()) {
      StopPolling();
      return true;
    }
    if (ev.IsCommand(kHostPollEvent)) {
      Poll();
    } else if (ev.IsCommand(kHostSilentEvent)) {
      Silent();
    } else if (ev.IsCommand(kSorryClosedEvent)) {
      Close();
    } else if (ev.IsCommand(kJoinNoticeClosedEvent)) {
      // Back to the entry: the host asks again, and a CR leaves its question.
      afterOk_ = false;
      owedCr_ = true;
      StartPolling();
    } else if (ev.IsCommand(NoticeAckEvent)) {
      // The poll went on under the notice; only the input is held again.
      if (polling_) SetBusyPointer(true);
    } else {
      return ui::Window::HandleEvent(ev);
    }
    return true;
  }

  void OnDestroyed() override {
    if (polling_) SetBusyPointer(false);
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
    polling_ = true;
    silentRequests_ = 0;
    lines_.Clear();
    TimerStart(kPollTimer, kFiveSecondsTicks);
    TimerStart(kPromptTimer, kOneSecondTicks);
    Post(kHostPollEvent);
  }

  void StopPolling() {
    if (!polling_) return;
    polling_ = false;
    SetBusyPointer(false);
  }

  void Poll() {
    if (!polling_) return;
    if (owedCr_) {
      SetBusyPointer(true);
      owedCr_ = false;
      HostSendCr();
      HostDropLine();
    }
    // While the host lists its conference menu for the count, Ctrl-K cuts it short.
    if (!abandon_ && !afterOk_ && TimerLeft(kPromptTimer) <= 0) {
      for (int i = 0; i < 8; ++i) SerialPutChar(kCtrlK);
      SerialDrain();
      TimerStart(kPromptTimer, kOneSecondTicks);
    }
    if (TimerLeft(kPollTimer) < 0) {
      Post(kHostSilentEvent);
      return;
    }
    uint8_t block[127];
    const uint16_t n = SerialRead(block, sizeof block);
    for (uint16_t i = 0; i < n && polling_; ++i) {
      if (lines_.Feed(block[i]) == CaptureLineBuilder::Kind::None) continue;
      if (lines_.Line().find(static_cast<char>(kSoh)) != std::string::npos) ActOnFrame();
      lines_.Clear();
    }
    if (n > 0) {
      TimerStart(kPollTimer, kFiveSecondsTicks);
      silentRequests_ = 0;
    }
    if (polling_) HostPostPoll(this, kHostPollEvent);
  }

  void ActOnFrame() {
    std::string text;
    const int number = CaptureLinePrompt(lines_.Line(), &text);
    if (number == kHighestConferencePrompt) {
      size_t at = 0;
      const auto highest = static_cast<uint16_t>(ParseDecimal(text, &at, UINT16_MAX));
      ConferenceTableCreate(highest);
      if (prompt_) ShowCount(highest);
      HostSendCr();
    } else if (number == kNotRegisteredPrompt) {
      StopPolling();
      JoinNoticeOpen(kNotRegisteredSlot, 23, "You are not registered in that conference.",
                     "Please re-enter the information to try");
    } else if (number == kNoConferencesPrompt || number == kInvalidConferencePrompt) {
      StopPolling();
      JoinNoticeOpen(kInvalidConferenceSlot, 22, "You have entered an invalid conference!",
                     "Please re-enter your information to try");
    } else if (number == kMorePrompt) {
      HostSendCommand("N");
      HostSendCr();
    } else if (number == kLoginDonePrompt) {
      HostSendCommand("N");
      owedCr_ = true;
    } else if (number == kMainPrompt) {
      StopPolling();
      if (abandon_ || afterOk_) Changed();
    } else if (number == kRefusedPrompt) {
      StopPolling();
      SorryNoticeOpen(this);
    } else if (number == kEnterPrompt) {
      HostSendCr();
    } else {
      UnexpectedPromptNotice(number);
      SetBusyPointer(false);
    }
  }

  // The host is in its new conference (or still in the old one, if it refused).
  void Changed() {
    SystemInfoRefresh();
    Publish(ConferenceChanged{});
    Close();
  }

  void Silent() {
    lines_.Clear();
    if (++silentRequests_ > kSilentRequests) {
      // The host does not say where it stands: the user decides (an abandon, which has no
      // buttons, just ends).
      StopPolling();
      if (abandon_) Close();
      return;
    }
    HostSendRaw(kRequestPrompt);
    TimerStart(kPollTimer, kFiveSecondsTicks);
    Post(kHostPollEvent);
  }

  void Ok() {
    if (polling_) return;
    std::string command;
    if (!ConferenceJoinCommand(entry_->Text(), &command)) {
      ShowNotice(64, "Invalid Conference!",
                 "You need to enter the name or number of the conference to join.",
                 "Press MENU to get a list of valid conferences.");
      return;
    }
    afterOk_ = true;
    owedCr_ = true;
    HostSendCommand(command.c_str());
    StartPolling();
  }

  void Menu() {
    if (polling_ || !Openers.hostMenuOpen) return;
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
  bool owedCr_ = true;
  bool polling_ = false;
  int silentRequests_ = 0;
  CaptureLineBuilder lines_;
  ui::StaticText* prompt_ = nullptr;
  ui::InputLine* entry_ = nullptr;
};

}  // namespace

void ConferenceJoinOpen(bool abandon) {
  auto* w = WindowRegistryOpen<ConferenceJoinWindow>(kConferenceJoinSlot, SlotTaken::BringForward,
                                                     abandon);
  if (w) w->Start();
}
