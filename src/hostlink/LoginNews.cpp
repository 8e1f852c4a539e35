// The login's news ("NEWS.$$$" from the login messages), "No news!", and the news
// capture that " ~Read news " starts.
#include <cstdio>
#include <cstring>
#include <string>

#include "hostlink/HostCapture.h"
#include "hostlink/HostMainMenu.h"
#include "hostlink/HostTerminal.h"
#include "hostlink/LoginInternal.h"
#include "hostlink/LoginWindow.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

// Collects the host's news into NEWS.$$$ and decides what opens afterwards. One window serves two
// cases: at login it first converts the text already received and then polls for the rest, and on
// request it sends "NEWS" and polls from the start. Each poll reads a block, builds lines, turns
// prompt frames into readable text or answers them, and posts the next poll. The host's closing
// prompt ends the chain, and the window's destruction closes the file, stores the size here and
// opens the viewer. The size must be stored before the viewer is opened, because it is passed on
// from here.
long NewsSize = 0;

namespace {

const char kNodeHeader[] = " (#)   Status                  User                         ";
const char kNodeRule[] = " ---   ---------------------   -----------------------------";

// The text that stands for a news frame, or nullptr.
const char* NewsText(uint16_t n) {
  switch (n) {
    case kTimeAdjustedPrompt:
      return "Your time has been adjusted to the event.";
    case kBulletinsUpdatedPrompt:
      return "bulletins have been updated:  ";
    case kNewBulletinsPrompt:
      return "New Bulletin(s):  ";
    case kNewMailPrompt:
      return "You have mail waiting in these conference(s):  ";
    case kNodeListRulePrompt:
      return kNodeRule;
    case kNodeListHeaderPrompt:
      return kNodeHeader;
    default:
      return nullptr;
  }
}

// Overwrites instead of erasing, so later positions in the text do not shift. A range reaching
// past the end is cut off there.
void Blank(std::string& text, size_t at, size_t n) {
  for (size_t i = at; i < at + n && i < text.size(); ++i) text[i] = ' ';
}

// login_ separates the two uses: the login's news may also end at the login-done prompt and leads
// on to the main menu, while the requested news ends at the main prompt and opens just the viewer.
class NewsWindow : public ui::Window {
 public:
  explicit NewsWindow(bool login)
      : ui::Window(CentreColumn - 25, CentreRow - 4, 50, 8, "System News", ui::kBorder),
        login_(login) {
    Add<ui::StaticText>(0, 1, 48, "Downloading news... please wait...", ui::Align::Centre);
    counter_ = Add<ui::StaticText>(23, 2, 4, login ? "0" : "  0");
    Add<ui::StaticText>(27, 2, 3, "k");
    auto* cancel = Add<ui::Button>(22, 4, 8, "~Cancel", [this] {
      // Cancelling does not close the window. The capture reads on until the host's closing
      // prompt, so the host is at a known place when the next command is sent.
      for (int i = 0; i < 4; ++i) SerialPutChar(kCtrlK);
      SerialDrain();
      SetBusyPointer(true);
      cancelled_ = true;
    });
    cancel->SetSkipsLeaveCheck(true);
    cancel->SetWaitRole(kWaitRoleCancel);
    SetDefaultControl(cancel);
    const std::string path = std::string(Config.workDir) + "NEWS.$$$";
    // An old capture is removed first, so its text cannot show up as today's news. If the new file
    // cannot be opened, open_ stays false and Write leaves the file alone.
    FileDelete(path.c_str());
    open_ = FileOpen(path.c_str(), FileModeWrite | FileModeCreate, &file_) == 0;
  }

  // The login's received text: frames become readable texts; true when it already
  // holds the news's closing frame.
  bool TakeLoginText(const std::string& received) {
    std::string text = received.substr(0, 2000);
    for (size_t at; (at = text.find(static_cast<char>(kBs))) != std::string::npos;) {
      text.erase(at, 4);
    }
    for (size_t at; (at = text.find(static_cast<char>(kFf))) != std::string::npos;) {
      text.erase(at, 1);
    }
    // The LF of the password's echo, left by the dropped line: no empty first row.
    if (!text.empty() && text[0] == '\n') text.erase(0, 1);
    bool closed = false;
    size_t from = 0;
    // Each pass handles one frame and moves `from` past what replaced it, so inserted text is not
    // scanned again. A frame without its STX ends the conversion.
    while (!closed && text.find(static_cast<char>(kStx), from) != std::string::npos) {
      const size_t at = text.find(kFrameMarker, from);
      if (at == std::string::npos) break;
      const size_t stx = text.find(static_cast<char>(kStx), at);
      if (stx == std::string::npos) break;
      const size_t length = stx - at + 1;
      const uint16_t n =
          ParsePromptFrame(std::string_view(text).substr(at, length), nullptr, nullptr);
      if (const char* t = NewsText(n)) {
        text.replace(at, length, t);
        // For example, "New Bulletin(s):  " has 18 characters, so a frame at 40 makes the search
        // go on at 58, whatever the frame's own length was.
        from = at + std::strlen(t);
      } else if (n == kMainBoardPrompt) {
        // The ten letters take at least ten characters of room. An eight-byte frame at 40 gives up
        // 40 to 49, its own bytes and two more, and the text behind it keeps its place. Near the
        // end of the text the room is cut to what is left.
        text.replace(at, std::min(text.size() - at, std::max<size_t>(length, 10)), "Main Board");
        from = at + 10;
      } else if (n == kDoorPrompt) {
        // The door's name stands between the frame's STX and the next one. When no second STX has
        // come, the rest of the text is taken as the name.
        const size_t second = text.find(static_cast<char>(kStx), stx + 1);
        const std::string name = text.substr(
            stx + 1, second == std::string::npos ? std::string::npos : second - stx - 1);
        text.replace(at, (second == std::string::npos ? text.size() : second + 1) - at,
                     "Loading door:  " + name);
        // "Loading door:  " has 15 characters, and the name follows it.
        from = at + 15 + name.size();
      } else if (n == kMorePrompt || n == kEnterPrompt) {
        if (n == kMorePrompt) {
          HostSendCommand("NS");
          SerialDrain();
        }
        // The CR is left to the first poll, which also drops the echo line it causes.
        owedCr_ = true;
        Blank(text, at, std::max<size_t>(length, 9));
        from = at + length;
      } else if (n == kMainPrompt || n == kLoginDonePrompt) {
        Blank(text, at, std::max<size_t>(length, n == kMainPrompt ? 9 : 12));
        // The login-done prompt still waits for an answer; this flag makes the host main menu send
        // its "N" first.
        answerN_ = n == kLoginDonePrompt;
        closed = true;
      } else {
        text.erase(at, length);  // a frame of no meaning for the news
        // The text has closed up over the erased frame, so the next frame may start right here.
        from = at;
      }
    }
    Write(text);
    // Starts the silence timer that Poll reads before it has received a byte of its own.
    TimerStart(kPollTimer, kTenSecondsTicks);
    return closed;
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(kHostPollEvent)) {
      // With the carrier gone no new poll is posted, which ends the chain.
      if (HostCheckCarrier()) Poll();
      return true;
    }
    // The capture waits on the host without the busy pointer: the hang-up key gives it
    // up here (the carrier-lost road follows at the next poll); Esc is its Cancel.
    if (ev.kind == ui::EventKind::Key && ui::KeyAltLetter(ev.code) == 'H') {
      HostWaitHangUp();
      return true;
    }
    if (ev.IsCommand(kNoAnswerClosedEvent)) {
      // The silence is counted anew from now; otherwise the next empty read would bring the offer
      // straight back. At 1092 ticks a minute, 182 ticks are ten seconds.
      lastByte_ = vt::ClockMonoTicks();
      TimerStart(kPollTimer, 182);
      Post(kHostPollEvent);
      return true;
    }
    if (ev.IsCommand(NoticeAckEvent)) {
      TimerStart(kPollTimer, kFiveSecondsTicks);
      SetBusyPointer(true);
      Post(kHostPollEvent);
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    // The file is closed before a viewer is opened below, so that the viewer finds all of it on
    // disk.
    if (open_) FileClose(&file_);
    SetBusyPointer(false);
    NewsSize = count_;
    if (login_) {
      WindowRegistryClose(kLoginSlot);
      // A lost carrier has its own road back to the main menu; opening the host's windows here
      // would get in its way.
      if (!HostSession.carrierLostSeen) LoginContinue(answerN_, true);
    } else if (finished_) {
      Openers.newsViewerOpen(NewsSize);
    }
  }

  void Finish() {
    finished_ = true;
    Close();
  }

 private:
  void Write(const std::string& text) {
    if (text.empty()) return;
    // The disk write sits between the pause and the resume, so the host is held while the program
    // is not reading the line.
    HostPauseOutput();
    if (open_) {
      FileWrite(text.data(), static_cast<int>(text.size()), &file_);
      FileFlush(&file_);
    }
    HostResumeOutput();
    const long before = count_ / 1024;
    count_ += static_cast<long>(text.size());
    // The counter is redrawn when another full kilobyte is reached: going from 1000 to 1100 bytes
    // moves the quotient from 0 to 1 and shows "  1".
    if (count_ / 1024 > before) {
      char shown[24];
      std::snprintf(shown, sizeof shown, "%3ld", count_ / 1024);
      counter_->SetText(shown);
    }
  }

  // A complete line; false when the news has ended.
  bool Line() {
    // A line without SOH holds no frame and goes to the file as it is, less any stray STX.
    const size_t soh = line_.find(static_cast<char>(kSoh));
    if (soh == std::string::npos) {
      size_t stx;
      while ((stx = line_.find(static_cast<char>(kStx))) != std::string::npos) line_.erase(stx, 1);
      // The echo's line end comes after the dropped echo: no empty first row.
      if (!(afterEcho_ && (line_ == "\n" || line_ == "\r\n"))) Write(line_);
      afterEcho_ = false;
      line_.clear();
      return true;
    }
    afterEcho_ = false;
    // The re-fetched news turns its frames into texts as the login's news does.
    const int n = CaptureLinePrompt(line_, nullptr);
    const size_t stx = line_.find(static_cast<char>(kStx), soh);
    // If the STX is missing, the frame is taken to reach the end of the line.
    const size_t frameEnd = stx == std::string::npos ? line_.size() : stx + 1;
    if (n == kTimeAdjustedPrompt || n == kBulletinsUpdatedPrompt || n == kNewBulletinsPrompt) {
      // The line is kept, not written: the bytes that follow complete the sentence, and it is
      // written once the line ends without a frame in it.
      line_.replace(soh, frameEnd - soh, NewsText(static_cast<uint16_t>(n)));
      return true;  // the line goes on
    }
    if (n == kMainBoardPrompt) {
      // As in the login's text, the name takes the frame's room and two bytes more.
      line_.replace(soh, frameEnd - soh, "Main Board");
      // Poll drops up to two blanks after the name. A byte that is not a blank ends this early and
      // is kept.
      overwrite_ = 2;
      return true;
    }
    // From here on the frame stands for the whole line, so other text gathered with it is
    // discarded.
    line_.clear();
    switch (n) {
      case kNewMailPrompt:
        Write("You have mail waiting in these conferences(s):  ");
        return true;
      case kNodeListHeaderPrompt:
        Write(std::string(kNodeHeader) + "\r\n");
        return true;
      case kNodeListRulePrompt:
        Write(std::string(kNodeRule) + "\r\n");
        return true;
      case kMorePrompt:
        DialogueAnswer(DialogueStep::AnswerMoreNonStop);
        return true;
      case kEnterPrompt:
        HostSendCr();
        return true;
      case kLoginDonePrompt:
        if (!login_) return true;  // only the login's news ends there
        answerN_ = true;
        return false;
      case kMainPrompt:
        // The main prompt ends both kinds of capture; answerN_ stays false, as this prompt needs
        // no "N".
        return false;
      default:
        if (!login_) return true;  // the host's own prompts around its news
        SetBusyPointer(false);
        UnexpectedPromptNotice(n);
        return true;
    }
  }

  void Poll() {
    // At login the news is already on its way, so the command belongs to the requested capture
    // alone. Its echo is dropped, and afterEcho_ lets Line leave out the line end that remains.
    if (first_ && !login_) {
      HostSendCommand("NEWS");
      HostSendCr();
      HostDropLine();
      afterEcho_ = true;
    }
    first_ = false;
    if (owedCr_) {
      owedCr_ = false;
      HostSendCr();
      HostDropLine();
    }
    // Ten silent seconds at login bring a CR, in case the host waits for a key. A requested
    // capture sends none.
    if (login_ && TimerLeft(kPollTimer) < 0) {
      HostSendCr();
      TimerStart(kPollTimer, kTenSecondsTicks);
    }
    uint8_t block[127];
    const uint16_t n = SerialRead(block, sizeof block);
    if (n > 0) {
      TimerStart(kPollTimer, kTenSecondsTicks);
      lastByte_ = vt::ClockMonoTicks();
    } else if (vt::ClockMonoTicks() - lastByte_ >= kNoAnswerTicks) {
      NoAnswerOfferOpen(this);
      // No further poll is posted while the offer is open; kNoAnswerClosedEvent starts the chain
      // again.
      return;
    }
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t b = block[i];
      if (b == kBs) {
        if (!line_.empty()) line_.pop_back();
        continue;
      }
      if (b == kFf) continue;
      if (overwrite_ > 0) {
        --overwrite_;
        if (b == ' ') continue;
        overwrite_ = 0;
      }
      line_.push_back(static_cast<char>(b));
      // Complete at 79 characters, at an LF or at an STX, because a prompt frame is not followed
      // by a line end.
      if (line_.size() < 79 && b != kLf && b != kStx) continue;
      if (!Line()) {
        Finish();
        // Bytes left in the block after the closing prompt are dropped, and no further poll is
        // posted.
        return;
      }
    }
    HostPostPoll(this, kHostPollEvent);
  }

  bool login_;
  bool open_ = false;
  bool first_ = true;
  bool owedCr_ = false;
  bool answerN_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  bool afterEcho_ = false;  // the command's echo was just dropped
  int overwrite_ = 0;       // blanks after "Main Board" that it stands on
  long count_ = 0;
  uint64_t lastByte_ = vt::ClockMonoTicks();  // when the capture last received a byte
  std::string line_;
  BufferedFile file_;
  ui::StaticText* counter_;
};

}  // namespace

// The main menu comes first because with answerN it must answer the host before anything else is
// asked of it. If HostSession.mainMenuSaw594 is set, the terminal takes over the line, so the
// status requests are left out.
void LoginContinue(bool answerN, bool showNews) {
  HostMainMenuOpen(answerN);
  SystemInfoWindowOpen();
  if (showNews) Openers.newsViewerOpen(NewsSize);
  if (HostSession.mainMenuSaw594) {
    HostOpenTerminal(TerminalMode::DoorwayMode);
  } else {
    SystemInfoRefresh();
  }
}

void LoginNewsOpen(const std::string& received) {
  auto* w = WindowRegistryOpen<NewsWindow>(kLoginNewsSlot, SlotTaken::Refuse, true);
  if (!w) return;
  // True means the closing frame was in the text already: polling now would wait for a prompt that
  // has been consumed.
  if (w->TakeLoginText(received)) {
    w->Finish();
  } else {
    w->Post(kHostPollEvent);
  }
}

void NoNewsOpen(bool endedOn296) {
  HostNotice* n = HostNoticeOpen(kNoNewsSlot, CentreColumn - 20, CentreRow - 5, 40, 10, "No news!",
                                 {{1, -1, "No login news file is present.  You"},
                                  {2, -1, "can check for system news from the"},
                                  {3, -1, "main menu."}},
                                 17, 5, " ~Ok ");
  if (!n) return;
  n->SetHelpTopic(15);
  n->onGone = [endedOn296] {
    WindowRegistryClose(kLoginSlot);
    // The carrier is tested again, since it may have dropped while the notice waited for its " ~Ok
    // ".
    if (SerialCarrier() && !HostSession.carrierLostSeen) LoginContinue(endedOn296, false);
  };
}

void NewsCaptureOpen() {
  auto* w = WindowRegistryOpen<NewsWindow>(kNewsCaptureSlot, SlotTaken::Refuse, false);
  if (!w) return;
  // Leftover bytes are thrown away before the first poll sends "NEWS", so they cannot land in the
  // file as news.
  HostDiscardInput();
  w->Post(kHostPollEvent);
}
