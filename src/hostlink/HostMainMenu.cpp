// "Orvalis Main Menu": the menu bar of host functions, the idle poll and its notices.
#include "hostlink/HostMainMenu.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "hostlink/Conference.h"
#include "hostlink/HostTerminal.h"
#include "hostlink/LoginWindow.h"
#include "hostlink/SystemInfoWindow.h"
#include "platform/ui/Kit.h"
#include "platform/ui/MenuBar.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Broadcast.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/PolledNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostClock.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostNoticeReader.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

// The host is kept awake with one idle byte when it has been quiet this long; between
// its bytes and these the menu sleeps.
constexpr uint32_t kKeepAliveTicks = kFiveSecondsTicks;
// A wait that ends on its own condition (the terminal gone, the menu in front) looks
// again after this long at the latest.
constexpr uint32_t kIdleRecheck = kTenSecondsTicks;

// The "N" answer at start-up: the host's lines up to its main prompt (or 594, a door).
// Ends also after 10 s of silence, so a host that never gets there cannot hold it.
void AnswerStartUp() {
  HostSendCommand("N");
  HostSendCr();
  char drop[80];
  HostReadLine(drop, nullptr, 79);
  CaptureLineBuilder lines(79);
  TimerStart(kPollTimer, kTenSecondsTicks);
  for (;;) {
    uint8_t block[127];
    const uint16_t n = SerialRead(block, sizeof block);
    if (n > 0) TimerStart(kPollTimer, kTenSecondsTicks);
    for (uint16_t i = 0; i < n; ++i) {
      const CaptureLineBuilder::Kind kind = lines.Feed(block[i]);
      if (kind == CaptureLineBuilder::Kind::None) continue;  // the line goes on
      if (kind == CaptureLineBuilder::Kind::Text) {
        lines.Clear();
        continue;
      }
      const int number = CaptureLinePrompt(lines.Line(), nullptr);
      lines.Clear();
      if (number == kMorePrompt) {
        DialogueAnswer(DialogueStep::AnswerMore);
      } else if (number == kEnterPrompt) {
        HostSendCr();
      } else if (number == kMainPrompt) {
        return;
      } else if (number == kDoorPrompt) {
        HostSession.mainMenuSaw594 = true;
        return;
      }
    }
    // One more read after the last wait: lines that came as the time ran out count.
    if (!HostLineUp() || HostWaitCalledOff() || TimerLeft(kPollTimer) <= 0) return;
    if (n == 0) SerialWaitInput(static_cast<uint32_t>(TimerLeft(kPollTimer)));
  }
}

class HostMainMenuWindow : public ui::Window {
 public:
  HostMainMenuWindow()
      // Shorter on a screen of fewer than 26 rows, so the system information window
      // below it stays whole.
      : ui::Window(0, 0, CentreColumn + 8, std::min(14, ScreenRows - 12), "Orvalis Main Menu",
                   ui::kBorder | ui::kMinimizeButton | ui::kMaximizeButton) {
    SetHelpTopic(16);
    BuildMenu();
    SetPlacement([](const ui::ScreenMetrics& m) {
      return ui::Rect{0, 0, m.centreColumn + 8, std::min(14, m.rows - 12)};
    });
  }

  bool HandleEvent(const ui::Event& ev) override {
    const bool poll = ev.IsCommand(kHostPollEvent);
    // While the terminal window is open the menu neither reads the line nor acts: the
    // host is out of front-end mode. Reached with F6, it hands the keys back.
    if (HostTerminalIsOpen()) {
      if (poll) {
        PostPoll(kHostPollEvent, kIdleRecheck, [] { return !HostTerminalIsOpen(); });
        return true;
      }
      if (ev.kind == ui::EventKind::Key || ev.kind == ui::EventKind::Mouse) {
        HostTerminalToFront();
        return true;
      }
      return ui::Window::HandleEvent(ev);
    }
    if (!poll || MayPoll()) {
      const PolledNotice notice = HostPollNotices();
      if (notice && !HostSession.carrierLostSeen && Openers.hostNoticeOpen) {
        Openers.hostNoticeOpen(notice);
      }
    } else if (!HostLineUp() && !HostSession.carrierLostSeen && !HostSession.hangingUp) {
      // Another window is in front (the news viewer): the line is not read, but its
      // loss is still noticed.
      HostSession.carrierLostSeen = true;
    }
    if (HostSession.carrierLostSeen && !HostSession.carrierNoticeOpen) {
      HostSession.carrierNoticeOpen = true;
      CarrierLostNoticeOpen();
    }
    if (poll) {
      if (!HostSession.carrierLostSeen) {
        if (MayPoll()) {
          HostPostIdlePoll(this, kHostPollEvent, kKeepAliveTicks);
        } else {
          PostPoll(kHostPollEvent, kIdleRecheck,
                   [this, up = HostLineUp()] { return MayPoll() || (up && !HostLineUp()); });
        }
      }
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

 private:
  // Only one reader takes the host's bytes: the poll waits while another window is in
  // front (a host dialogue, a notice).
  bool MayPoll() const {
    ui::Window* front = ui::Windows().Front();
    return front == this || (front && front == WindowRegistry[kSystemInfoSlot]);
  }

  static ui::MenuItem Listing(const char* text, char command) {
    return {text, [command] { Openers.fileListingOpen(command); }};
  }

  // "Enter message" in a mode: 0 a new message, 1 a comment to the sysop.
  static ui::MenuItem Writing(const char* text, MessageEntryMode mode) {
    return {text, [mode] { Openers.messageEnterOpen(mode, nullptr, nullptr); }};
  }

  // An item that opens a window of another subsystem through the openers table.
  using Op = OpenerTable;
  static ui::MenuItem Via(const char* text, void (*Op::*open)()) {
    return {text, [open] { (Openers.*open)(); }};
  }

  void BuildMenu() {
    ui::MenuBar* bar = AddMenuBar();
    bar->AddMenu(
        " ~Files ",
        {Listing(" ~File Listing ", 'F'), Listing(" ~Search for filename", 'L'),
         Listing(" Search for te~Xt ", 'Z'), Listing(" List ~New Files ", 'N'),
         Via(" ~Download a file ", &Op::downloadOpen), Via(" ~Upload files ", &Op::uploadFilesOpen),
         Via(" ~Choose upload files", &Op::uploadListOpen),
         Via(" Select ~transfer type", &Op::selectProtocolOpen)});
    bar->AddMenu(" ~Mail ", {Via(" ~Read mail ", &Op::messageReadOpen),
                             Writing(" ~Enter message ", kEnterNewMessage),
                             Writing(" ~Comment to Sysop ", kEnterComment),
                             {" ~Join a conference ", [] { ConferenceJoinOpen(false); }},
                             {" ~Abandon conference ", [] { ConferenceJoinOpen(true); }},
                             {" ~Select conferences ", [] { ConferenceSelectOpen(); }}});
    bar->AddMenu(" ~Doors ", {Via(" ~Open door", &Op::doorOpen)});
    bar->AddMenu(" ~Other ", {Via(" ~Bulletins ", &Op::bulletinsOpen),
                              {" ~Internode Chat ", [] { InternodeChat(); }},
                              Via(" ~Read news ", &Op::newsOpen),
                              Via(" ~Page sysop ", &Op::pageSysopOpen),
                              Via(" ~Script questionnaire ", &Op::scriptSelectionOpen),
                              Via(" ~Users list ", &Op::usersListOpen),
                              Via(" ~View Settings ", &Op::statisticsOpen),
                              Via(" ~Write user info ", &Op::userSettingsOpen),
                              Via(" ~Other users online ", &Op::whoOnlineOpen),
                              {" ~Terminal Mode ", [] { TerminalMode(); }}});
    bar->AddMenu(" ~Goodbye ", {{" ~Hang up ", [] { HostHangUpStart(); }}});
  }

  static void InternodeChat() {
    if (HostSession.chatDenied) {
      ShowNotice(44, "Request Failed", "Your request has been denied.  That user",
                 "is unavailable.");
      return;
    }
    Openers.chatMenuOpen();
  }

  static void TerminalMode() {
    HostSendRaw(kRequestFrontEndOff);
    HostSendCommand("M");
    HostSendCr();
    HostOpenTerminal(TerminalMode::HostTerminalMode);
  }
};

}  // namespace

void HostNoticeReact(const PolledNotice& notice) {
  if (notice.kind == NoticeKind::TimeWarning) {
    HostClockSetMinutesLeft(std::atoi(notice.text.c_str()));
  }
  WarningWindowOpen(notice);
}

void HostMainMenuOpen(bool startUpAnswer) {
  HostSession.captureRunning = false;
  HostQueryConferenceCount();
  HostSessionClearFlags();
  Publish(HostMainMenuOpened{});
  if (!HostClockIsOnline()) HostClockConnected();
  HostSession.currentConference = 0;
  // A notice's part the poll held came before other readers had the line.
  HostLinkNotices().Drop();
  if (SerialCarrier() && startUpAnswer) AnswerStartUp();
  auto* w = WindowRegistryOpen<HostMainMenuWindow>(kHostMainMenuSlot, SlotTaken::Refuse);
  if (w) w->PostAfter(kHostPollEvent, 1);
}
