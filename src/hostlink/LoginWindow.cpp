// The login window: pre-login questions, the probe, name and password, the outcome.
#include "hostlink/LoginWindow.h"

#include <cctype>
#include <cstring>
#include <string>

#include "hostlink/HostMainMenu.h"
#include "hostlink/HostTerminal.h"
#include "hostlink/LoginInternal.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Kinds.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

// Takes a fresh call from the host's first question to a finished login, a refusal or the
// terminal. The window is a chain of posted events: it polls for a language, graphics or name
// question, probes for front-end support, answers, then sends name and password and polls for the
// outcome. Received text gathers in one buffer, which is emptied before each new answer is awaited
// so that old text is not judged twice. carrierLostSeen stops the chain, and two end flags tell
// OnDestroyed which window follows. The numbers below must stay one unbroken run.
enum LoginEvent {
  kProbe = kLoginFirstEvent,
  kLanguageSeen,
  kGraphicsSeen,
  kSaw598,
  kLoggedIn,
  kPollQuestions,
  kNameSeen,
  kStart = kLoginStartEvent,  // posted by the phone book
  kNoQuestion,
  kGiveUp,
  kLoginPressed,
  kUnknownName,
  kWrongPassword,
  kNameInUse,
  kToTerminal,
  kRefused,
  kPasswordAsked
};
// kStart takes its value from a shared constant, not from its place in the list. A step added or
// removed before it would make two events share a number or leave a gap; this stops the build
// instead.
static_assert(kStart == kNameSeen + 1, "the login's events are one run of numbers");
// Adding a step at the end also needs a larger kLoginEventCount, or the login's numbers would run
// into events used elsewhere.
static_assert(kPasswordAsked == kLoginFirstEvent + kLoginEventCount - 1,
              "the login's steps fill the run the program's events keep for them");
// Remembers which question was seen while the probe runs, so that Probe can give the matching
// answer.
enum class Question { Language, Graphics, Name };
// The limit for received text, in the login's buffer and in the reply read by NoQuestion.
constexpr size_t kReceivedMax = 4000;

bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

std::string Frame(uint16_t n, uint8_t end = kStx) {
  return HostMakeFrame(n, end);
}

// The local form shows two buttons and takes no part in the host exchange. The host form goes step
// by step through HandleEvent; each step posts the next, so the window stays usable between polls.
class LoginWindow : public ui::Window {
 public:
  explicit LoginWindow(bool local)
      : ui::Window(CentreColumn - 20, 0, 40, 11, local ? "Vantrel (tm)" : "Orvalis login window",
                   ui::kBorder),
        local_(local) {
    if (!local) HostWaitSessionBegin();
    // The host login has its own topic; the local one keeps the local topic.
    SetHelpTopic(local ? 13 : 12);
    // HandleEvent swallows the login's steps while this is set, so a flag left from the last call
    // would stop the new one at once.
    HostSession.carrierLostSeen = false;
    HostSession.hangingUp = false;  // a new call: a past session's hang-up is over
    // True when first name, last name and password are all empty; one of them filled in is enough
    // for the normal login. The host form then returns without creating its fields, whose pointers
    // stay null, and the first event sends the user to the terminal.
    noIdentity_ = !HostSession.firstName[0] && !HostSession.lastName[0] && !HostSession.password[0];
    if (noIdentity_ && !local) return;
    if (local) {
      std::strcpy(HostSession.bbsName, "Local");
      Add<ui::Button>(27 - 20, 2, 9, " ~Login ", [] { ExitRequested = true; });
      Add<ui::Button>(47 - 20, 2, 7, " ~Exit ", [] { ExitRequested = true; });
      return;
    }
    static const char* const kLabels[] = {
        "System     : ", "First name : ", "Last name  : ", "Password   : "};
    for (int row = 1; row <= 4; ++row) Add<ui::StaticText>(1, row, 13, kLabels[row - 1]);
    auto* system = Add<ui::InputLine>(14, 1, 22, 20, ui::kReadOnly);
    system->SetText(HostSession.bbsName);
    first_ = Add<ui::InputLine>(14, 2, 22, 19, ui::kUpperCase);
    first_->SetText(HostSession.firstName);
    last_ = Add<ui::InputLine>(14, 3, 22, 19, ui::kUpperCase);
    last_->SetText(HostSession.lastName);
    password_ = Add<ui::InputLine>(14, 4, 15, 12, ui::kPassword);
    password_->SetText(HostSession.password);
    loginButton_ = Add<ui::Button>(5, 7, 9, " ~Login ", [this] { Post(kLoginPressed); });
    Add<ui::Button>(25, 7, 9, "~Hangup", [this] { HangupPressed(); })->SetWaitRole(kWaitRoleHangUp);
    SetDefaultControl(loginButton_);
    popup_ =
        HostPopupOpen(CentreColumn - 20, CentreRow - 2, 40, 4, "Checking system... please wait...");
    std::remove("TEMP.$$$");
    std::remove("MAIL.$$$");
    // Two clocks run side by side: the prompt timer limits the search for a question to twenty
    // seconds, and the poll timer spaces the nudges five seconds apart.
    TimerStart(kPromptTimer, kTwentySecondsTicks);
    TimerStart(kPollTimer, kFiveSecondsTicks);
    SetBusyPointer(true);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (noIdentity_ && !local_) {
      // Cleared at once, so the request for the terminal is posted a single time.
      noIdentity_ = false;
      Post(kToTerminal);
    }
    // A host that refuses the call drops the line at once: what it sent before the drop
    // is read first, and its refusal gets its own notice.
    if (!local_ && !hostEndsCall_ && SerialRxPending() == 0) HostCheckCarrier();
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent) {
      return ui::Window::HandleEvent(ev);
    }
    // Two events still pass after a loss, because they close the window; without them it would
    // stay on the screen with nothing to end it.
    if (HostSession.carrierLostSeen && ev.code != NoticeAckEvent && ev.code != kToTerminal) {
      return true;  // the carrier-lost notice takes over
    }
    switch (ev.code) {
      case kStart:
        received_.clear();
        Post(kPollQuestions);
        break;
      case kPollQuestions:
        PollQuestions();
        break;
      case kLanguageSeen:
        question_ = Question::Language;
        Post(kProbe);
        break;
      case kGraphicsSeen:
        question_ = Question::Graphics;
        Post(kProbe);
        break;
      case kNameSeen:
        // A host that has been probed already goes straight to the notice, since the probe would
        // write into its name question.
        if (probed_) {
          UsernameNotice();
        } else {
          question_ = Question::Name;
          Post(kProbe);
        }
        break;
      case kProbe:
        Probe();
        break;
      case kNoQuestion:
        NoQuestion();
        break;
      case kGiveUp:
        SetBusyPointer(false);
        HostOpenTerminal(TerminalMode::LoginTerminalMode);
        break;
      case kLoginPressed:
        LoginPressed();
        break;
      case kPasswordAsked:
        SendPassword();
        break;
      case kSaw598:
        SerialPutChar('Y');
        HostSendCr();
        HostDropLine();
        TimerStart(kPromptTimer, kFiveSecondsTicks);
        // The buffer still holds the confirmation just answered. Left there, the next poll could
        // find it and send a second "Y".
        received_.clear();
        TimerStart(kPollTimer, kTenSecondsTicks);
        Post(kHostPollEvent);
        break;
      case kHostPollEvent:
        PollOutcome();
        break;
      case kNoAnswerClosedEvent:
        SetBusyPointer(true);
        // Restarts the minute of silence; with the old time the offer would open again on the next
        // empty read. The 182 ticks below are ten seconds.
        lastByte_ = vt::ClockMonoTicks();
        TimerStart(kPollTimer, 182);
        Post(kHostPollEvent);
        break;
      case kLoggedIn:
        LoggedIn();
        break;
      case kUnknownName:
        UnknownName();
        break;
      case kWrongPassword:
        WrongPassword();
        break;
      case kNameInUse:
        NameInUse();
        break;
      case kRefused:
        Refused(refusal_);
        break;
      case NoticeAckEvent:
        // A closed refusal or logged-off notice ends here. The flag must be set before Close,
        // because OnDestroyed reads it.
        endInMainMenu_ = true;
        Close();
        break;
      case kToTerminal:
        endInTerminal_ = true;
        Close();
        break;
      default:
        return ui::Window::HandleEvent(ev);
    }
    return true;
  }

  void OnDestroyed() override {
    HostPopupClose(popup_);
    // The terminal wins if both flags are set. With neither set nothing follows, as when the news
    // code closes this window and opens the host's windows itself.
    if (endInTerminal_) {
      SetBusyPointer(false);
      HostOpenTerminal(TerminalMode::LoginTerminalMode);
    } else if (endInMainMenu_) {
      SetBusyPointer(false);
      if (WindowRegistry[kMainMenuSlot] == nullptr) Openers.mainMenuOpen();
    }
  }

 private:
  void Append(const uint8_t* bytes, size_t n) {
    received_.append(reinterpret_cast<const char*>(bytes), n);
    // Keep the newest text: the question or outcome is at its end.
    if (received_.size() > kReceivedMax) received_.erase(0, received_.size() - kReceivedMax);
  }

  void PollQuestions() {
    uint8_t block[127];
    Append(block, SerialRead(block, sizeof block));
    int found = 0;
    // Each question is known by a piece of its plain text or by its frame, because before the
    // probe the host may not be sending frames. The tests follow the order in which the questions
    // are handled, and the first match wins.
    if (Contains(received_, "ge #") || Contains(received_, Frame(kLanguagePrompt))) {
      found = kLanguageSeen;
    } else if (Contains(received_, "graphics") || Contains(received_, Frame(kGraphicsPrompt))) {
      found = kGraphicsSeen;
    } else if (Contains(received_, "name?") || Contains(received_, Frame(kNamePrompt))) {
      found = kNameSeen;
    }
    if (found) {
      // From now on silence brings no more nudges: the escapes could disturb a question the host
      // has already put.
      questionSeen_ = true;
      Post(found);
      return;
    }
    // Without a first question the host is nudged after each five seconds, so at about 5, 10 and
    // 15 seconds of the twenty.
    if (!questionSeen_ && TimerLeft(kPollTimer) <= 0) {
      const uint8_t escapes[4] = {kEsc, kEsc, kEsc, kEsc};
      SerialWrite(escapes, 4);
      HostSendRaw(kRequestPrompt);
      TimerStart(kPollTimer, kFiveSecondsTicks);
    }
    if (TimerLeft(kPromptTimer) > 0) {
      HostPostPoll(this, kPollQuestions);
    } else {
      // The time is up without a recognised question; the next step asks the host directly.
      Post(kNoQuestion);
    }
  }

  void AnswerLanguage() {
    HostSendCr();
    HostDropLine();
    // The next question gets a full twenty seconds of its own, as the time spent on this one
    // should not count against it.
    TimerStart(kPromptTimer, kTwentySecondsTicks);
    Post(kPollQuestions);
  }
  void AnswerGraphics() {
    HostSendCommand("NQ NS");
    HostSendCr();
    HostDropLine();
    TimerStart(kPromptTimer, kTwentySecondsTicks);
    Post(kPollQuestions);
  }

  void Probe() {
    probed_ = true;
    if (!HostProbeFrontEnd()) {
      Post(kGiveUp);
      return;
    }
    // Emptied before the answer goes out; otherwise PollQuestions would find the same question
    // again and answer it twice.
    received_.clear();
    switch (question_) {
      case Question::Language:
        AnswerLanguage();
        break;
      case Question::Graphics:
        AnswerGraphics();
        break;
      case Question::Name:
        UsernameNotice();
        break;
    }
  }

  // The last try after twenty silent or unreadable seconds. Once the probe succeeds, the host is
  // asked for its prompt, and the reply decides between answering a question, asking for the name
  // and handing over to the terminal.
  void NoQuestion() {
    probed_ = true;
    if (!HostProbeFrontEnd()) {
      Post(kGiveUp);
      return;
    }
    // Old input goes before the request, so a frame found below belongs to the reply.
    HostDiscardInput();
    std::string reply;
    TimerStart(kPromptTimer, kTwentySecondsTicks);
    HostSendRaw(kRequestPrompt);
    size_t marker = std::string::npos, stx = std::string::npos;
    for (;;) {
      uint8_t block[79];
      const uint16_t n = SerialRead(block, sizeof block);
      if (n > 0) {
        reply.append(reinterpret_cast<const char*>(block), n);
        if (reply.size() > kReceivedMax) reply.erase(0, reply.size() - kReceivedMax);
        // Searched anew after each block: trimming the front moves the positions, and a marker or
        // its STX may arrive split over two blocks.
        marker = reply.find(kFrameMarker);
        stx = marker == std::string::npos ? marker : reply.find(static_cast<char>(kStx), marker);
        if (stx != std::string::npos) break;
      }
      // One more read after the last wait: a frame that came as the time ran out counts.
      if (TimerLeft(kPromptTimer) <= 0 || !HostLineUp() || HostWaitCalledOff()) break;
      // Sleeps until input arrives or the time left has passed, instead of reading an empty line
      // over and over.
      if (n == 0) SerialWaitInput(static_cast<uint32_t>(TimerLeft(kPromptTimer)));
    }
    // Stays kNoPrompt when no complete frame came, which leads to the terminal below.
    uint16_t n = kNoPrompt;
    if (stx != std::string::npos)
      n = HostParsePrompt(reply.substr(marker, stx - marker + 1).c_str());
    if (n == kLanguagePrompt || n == kGraphicsPrompt) {
      // The graphics question needs this text before the CR; the language question gets the CR
      // alone.
      if (n == kGraphicsPrompt) HostSendCommand("NQ NS");
      questionSeen_ = true;
      HostSendCr();
      HostDropLine();
      TimerStart(kPromptTimer, kTwentySecondsTicks);
      Post(kPollQuestions);
    } else if (n == kNamePrompt) {
      UsernameNotice();
    } else {
      SetBusyPointer(false);
      HostOpenTerminal(TerminalMode::LoginTerminalMode);
    }
  }

  void UsernameNotice() {
    SetBusyPointer(false);
    // The "Checking system" popup is closed before popup_ is reused for the notice, so there is
    // one window to clear away in OnDestroyed.
    HostPopupClose(popup_);
    popup_ = ui::Windows().Open<HostNotice>(
        // Nine rows, so that its " ~Ok " is inside the frame.
        -1, CentreColumn - 30, CentreRow, 60, 9, std::string(),
        std::vector<NoticeLine>{{1, 1, "The system is asking for your username.  You may edit"},
                                {2, 1, "the listed information to reflect the correct login"},
                                {3, 1, "information."},
                                {5, -1, "Press LOGIN to log into this system."}},
        25, 6, " ~Ok ");
    // " ~Ok " leaves the notice open and just brings the login window forward.
    static_cast<HostNotice*>(popup_)->onOk = [this] { ui::Windows().BringToFront(this); };
    ui::Windows().BringToFront(this);
    // The notice says to press " ~Login ": Enter does that, not "~Hangup".
    Focus(loginButton_, false);
  }

  void StartOutcomePoll() {
    // Drops the echo of the line just sent, so the outcome is not judged by the program's own
    // words.
    HostDropLine();
    TimerStart(kPromptTimer, kFiveSecondsTicks);
    TimerStart(kPollTimer, kTenSecondsTicks);
    // The minute of silence counts from the sending, not from the last byte of an earlier
    // exchange.
    lastByte_ = vt::ClockMonoTicks();
    Post(kHostPollEvent);
    // The earlier answer must go, or LoginOutcomeOf would report it again.
    received_.clear();
  }

  void LoginPressed() {
    SetBusyPointer(true);
    HostDiscardInput();
    // After a wrong password the host is back at its password prompt, where a name would count as
    // another password. WrongPassword has read up to that prompt before the button is of use
    // again.
    if (wrongPasswords_ != 0) {
      SendPassword();
      return;
    }
    const std::string name = first_->Text() + " " + last_->Text();
    HostSendCommand(name.c_str());
    HostSendCr();
    StartOutcomePoll();
  }

  // Sends what the field holds now, so a password corrected in the window is used. It runs when
  // the host asks and when " ~Login " is pressed after a wrong one.
  void SendPassword() {
    HostSendSecret(password_->Text());
    StartOutcomePoll();
  }

  void PollOutcome() {
    // Ten silent seconds bring a CR, in case the host waits for one; a received byte restarts the
    // count.
    if (TimerLeft(kPollTimer) < 0) {
      HostSendCr();
      TimerStart(kPollTimer, kTenSecondsTicks);
    }
    uint8_t block[79];
    const uint16_t n = SerialRead(block, sizeof block);
    if (n > 0) {
      TimerStart(kPollTimer, kTenSecondsTicks);
      Append(block, n);
      TimerStart(kPromptTimer, kFiveSecondsTicks);
      lastByte_ = vt::ClockMonoTicks();
    } else if (vt::ClockMonoTicks() - lastByte_ >= kNoAnswerTicks) {
      // The CR every 10 s would go on for ever with the carrier up.
      NoAnswerOfferOpen(this);
      // No poll is posted while the offer is open; its closing event resumes the wait.
      return;
    }
    // The whole buffer is judged each time, because an answer may come in pieces of at most 79
    // bytes.
    const LoginAnswer answer = LoginOutcomeOf(received_);
    if (answer.outcome == LoginOutcome::None) {
      HostPostPoll(this, kHostPollEvent);
      return;
    }
    HostParsePrompt(std::string(answer.frame).c_str());
    switch (answer.outcome) {
      case LoginOutcome::LoggedIn:
        Post(kLoggedIn);
        break;
      case LoginOutcome::WrongPassword:
        Post(kWrongPassword);
        break;
      case LoginOutcome::UnknownName:
        Post(kUnknownName);
        break;
      case LoginOutcome::NameInUse:
        // Set before the event is posted: the host drops the line after this answer, and the
        // carrier check in HandleEvent would otherwise put its own notice in place of the reason.
        hostEndsCall_ = true;
        Post(kNameInUse);
        break;
      case LoginOutcome::Confirm:
        Post(kSaw598);
        break;
      case LoginOutcome::PasswordAsked:
        Post(kPasswordAsked);
        break;
      case LoginOutcome::Refused:
        // The event carries no number of its own, so the refusing prompt is kept here for Refused.
        refusal_ = answer.prompt;
        hostEndsCall_ = true;
        Post(kRefused);
        break;
      case LoginOutcome::None:
        break;
    }
  }

  void LoggedIn() {
    // The fields are zeroed and at most size - 1 characters are copied, so each keeps its closing
    // zero even when the text is too long. They are filled before the session's information is
    // written.
    std::memset(HostSession.firstName, 0, sizeof HostSession.firstName);
    std::memset(HostSession.lastName, 0, sizeof HostSession.lastName);
    std::memset(HostSession.password, 0, sizeof HostSession.password);
    std::strncpy(HostSession.firstName, first_->Text().c_str(), sizeof HostSession.firstName - 1);
    std::strncpy(HostSession.lastName, last_->Text().c_str(), sizeof HostSession.lastName - 1);
    std::strncpy(HostSession.password, password_->Text().c_str(), sizeof HostSession.password - 1);
    HostSessionWriteInfo();
    for (const char* name : {"CMENU.$$$", "FMENU.$$$", "BMENU.$$$"}) {
      FileDelete((std::string(Config.workDir) + name).c_str());
    }
    // The last frame is the prompt the login ended on; what stands before it may be news.
    const size_t last = received_.rfind(kFrameMarker);
    bool news = false;
    uint16_t finalPrompt = kNoPrompt;
    if (last != std::string::npos) {
      finalPrompt = HostParsePrompt(received_.substr(last, 8).c_str());
      for (size_t i = 0; i < last && !news; ++i) {
        // One letter or digit before the last frame is enough to call it news. Line ends, blanks
        // and punctuation alone count as none.
        news = std::isalnum(static_cast<unsigned char>(received_[i])) != 0;
      }
    }
    // Ymodem-G sends its blocks without waiting for acknowledgements and cannot repeat a damaged
    // one, so it is chosen just for a modem link that corrects errors itself.
    Config.transferType =
        HostSession.connectionBlock.errorFreeModem ? kTransferYmodemG : kTransferYmodem;
    SetBusyPointer(false);
    HostPopupClose(popup_);
    if (news) {
      LoginNewsOpen(received_);
    } else {
      // Tells the main menu whether the host still waits for the "N" of the login-done prompt.
      NoNewsOpen(finalPrompt == kLoginDonePrompt);
    }
  }

  void UnknownName() {
    SetBusyPointer(false);
    // The count goes up once per offer below, so the first three unknown names can be entered
    // again and the fourth finds 3 here and gets the logged-off notice.
    if (wrongNames_ > 2) {
      HostNoticeOpen(kTooManyNamesSlot, 0, 17, ScreenColumns, 10, "Too many invalid usernames!",
                     {{1, -1, "You have entered too many invalid usernames!  You are logged off!"}},
                     38, 4, " ~Ok ");
      return;
    }
    // Reads up to the host's own question, so that the "R" sent later answers it and nothing
    // before it.
    while (HostReadPrompt(kReenterNamePrompt) != kReenterNamePrompt) {
    }
    received_.clear();
    ++wrongNames_;
    HostNotice* n = HostNoticeOpen(
        kWrongNameSlot, CentreColumn - 20, CentreRow - 5, 40, 10, "Invalid Information!",
        {{1, -1, "You have entered an incorrect name."}, {3, 1, "Do you wish to:  "}}, 18, 3,
        "~Re-enter name");
    if (!n) return;
    n->onOk = [n] {
      SetBusyPointer(true);
      HostSendCommand("R");
      HostSendCr();
      HostDropLine();
      HostDropLine();
      SetBusyPointer(false);
      n->Close();
    };
    n->Add<ui::Button>(18, 5, 15, "~Logoff System", [n] {
      SetBusyPointer(true);
      // Set before the line is dropped, so login steps still waiting in the queue are swallowed
      // and not sent to a closed line.
      HostSession.carrierLostSeen = true;
      HostHangUpLine();
      n->onGone = [] {
        WindowRegistryCloseAll();
        SetBusyPointer(false);
        if (WindowRegistry[kMainMenuSlot] == nullptr) Openers.mainMenuOpen();
      };
      n->Close();
    });
  }

  void WrongPassword() {
    SetBusyPointer(false);
    // Reads on to the repeated password prompt. The next press of " ~Login " then sends the
    // password straight into it.
    while (HostReadPrompt(kPasswordPrompt) != kPasswordPrompt) {
    }
    received_.clear();
    // The host may have hung up during the reading; the carrier-lost road then takes over and the
    // try is not counted.
    if (!SerialCarrier()) {
      HostCheckCarrier();
      return;
    }
    // The first two wrong passwords, with the count at 0 and 1, leave the window open for another
    // try. The third finds 2 and falls through to the log-off.
    if (wrongPasswords_ < 2) {
      ++wrongPasswords_;
      HostNoticeOpen(kWrongPasswordSlot, 0, 17, ScreenColumns, 10, "Invalid Information!",
                     {{1, -1, "You have entered an invalid password!"}}, 38, 4, " ~Ok ");
      return;
    }
    HostSendCr();
    while (HostReadPrompt(kWrongPasswordPrompt) != kWrongPasswordPrompt) {
    }
    // Read what the host still sends until it drops the line.
    for (int lines = 0; HostLineUp() && lines < 200; ++lines) {
      char line[80];
      HostReadLine(line, "\x02", 79);
      const char* stx = std::strchr(line, kStx);
      if (!stx) continue;
      // SOH is sought before the STX alone, so a later frame's start is not paired with this end.
      // A line lacking either is skipped.
      const char* soh = static_cast<const char*>(std::memchr(line, kSoh, stx - line));
      if (!soh) continue;
      const uint16_t n = HostParsePrompt(std::string(soh, stx + 1).c_str());
      if (n == kLoggedOffPrompt) ExitRequested = true;
      // These prompts hold the host until a key comes; the CR lets it go on to the end of its
      // log-off.
      if (n == kMorePrompt || n == kEnterPrompt || n == kLogoffFirstPrompt ||
          n == kLogoffSecondPrompt)
        HostSendCr();
    }
    // The drop is expected from here on. Of the login's events just the acknowledgement and the
    // way to the terminal still pass, and the notice below posts the acknowledgement.
    HostSession.carrierLostSeen = true;
    HostNotice* n = HostNoticeOpen(
        kTooManyPasswordsSlot, 0, 17, ScreenColumns, 10, "Too many invalid password!",
        {{1, -1, "You have entered too many bad passwords!  You are logged off!"}}, 38, 4, " ~Ok ");
    if (n) n->onGone = [this] { Post(NoticeAckEvent); };
  }

  void NameInUse() {
    SetBusyPointer(false);
    HostNotice* n =
        HostNoticeOpen(kNameInUseSlot, 0, 17, ScreenColumns, 10, "There is a problem!",
                       {{1, -1, "The username you specified is in use on another node!"},
                        {2, -1, "You have been disconnected!"}},
                       38, 4, " ~Ok ");
    if (!n) return;
    // Closes the login window along with the notice, since the host has already ended the call.
    // The flag makes the program's main menu follow.
    n->onOk = [this, n] {
      HostSession.carrierLostSeen = true;
      endInMainMenu_ = true;
      Close();
      n->Close();
    };
  }

  // Chooses the wording by the prompt PollOutcome kept; a refusal other than the time limit or the
  // lock-out gets the security-level text.
  void Refused(uint16_t p) {
    SetBusyPointer(false);
    if (p == kTimeLimitPrompt) {
      ShowNotice(50, "Time Limit Exceeded!", "You have exceeded your daily time limit.",
                 "You may try again tomorrow.");
    } else if (p == kLockedOutPrompt) {
      ShowNotice(50, "Locked Out!", "The sysop removed your access from",
                 "this system.  Vantrel cannot log on.");
    } else {
      ShowNotice(50, "Error!", "The remote system cannot match your ",
                 "security level.  Please notify SysOp.");
    }
    // Holds back the remaining login steps, while NoticeAckEvent can still close this window.
    HostSession.carrierLostSeen = true;
  }

  // Both flags are set before the line is dropped and the window closes: one stops queued steps,
  // the other tells OnDestroyed to open the main menu.
  void HangupPressed() {
    HostSession.carrierLostSeen = true;
    SetBusyPointer(true);
    endInMainMenu_ = true;
    HostHangUpLine();
    SetBusyPointer(false);
    Close();
  }

  bool local_;
  bool noIdentity_ = false;
  bool questionSeen_ = false;
  // Set by both probing steps, so a name question that follows does not start another probe.
  bool probed_ = false;
  bool endInTerminal_ = false;
  bool endInMainMenu_ = false;
  Question question_ = Question::Name;
  // Besides counting, a value other than zero means the host waits for a password and not for a
  // name.
  int wrongPasswords_ = 0;
  int wrongNames_ = 0;
  uint16_t refusal_ = 0;
  // While set, HandleEvent leaves the carrier unchecked, so the host's own reason is shown first.
  bool hostEndsCall_ = false;
  uint64_t lastByte_ = 0;  // when the outcome poll last received a byte
  std::string received_;
  ui::InputLine* first_ = nullptr;
  ui::InputLine* last_ = nullptr;
  ui::InputLine* password_ = nullptr;
  ui::Control* loginButton_ = nullptr;
  // Holds the "Checking system" popup first and the username notice later.
  ui::Window* popup_ = nullptr;
};

}  // namespace

// Opens the window without starting the exchange; polling begins when kLoginStartEvent is posted
// to it. An occupied slot is refused, so a login in progress is not replaced.
void LoginWindowOpen(bool localMode) {
  WindowRegistryOpen<LoginWindow>(kLoginSlot, SlotTaken::Refuse, localMode);
}
