// The orderly end of a session (" ~Hang up "), the host-window quit and the
// resynchronisation with a host still connected at start-up.
#include <cstring>
#include <string>

#include "hostlink/HostMainMenu.h"
#include "hostlink/HostTerminal.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

// Requests the quit sends to a host that never reaches its main prompt before it stops.
constexpr int kQuitRequests = 6;

}  // namespace

// Ends a session in an orderly way, brings the host back to its main prompt, and finds out where a
// host stands that was connected before the program started. All three send a command and then
// read prompt frames until the expected one comes, answering what stands in between. The hang-up
// blocks until the goodbye prompt and leaves the rest to its notice's callbacks. The quit works
// under a popup with a limited number of requests. The resynchronisation runs inside its own
// window, whose closing picks the host main menu or the terminal.
void HostHangUpStart() {
  SetBusyPointer(true);
  ui::Window* popup =
      HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4, "Disconnecting from system...");
  HostSendCommand("BYE");
  HostSendCr();
  PromptFrame minutes;
  // Frames with another number are skipped; the wanted one carries the minutes as its text.
  do {
    minutes = HostReadPromptFrame(kMinutesConnectedPrompt);
  } while (minutes.number != kMinutesConnectedPrompt);
  char message[128];
  std::snprintf(message, sizeof message, "You were connected for %s minutes.",
                minutes.text.c_str());
  // The popup stays up until the host has said goodbye, so nothing else talks to it meanwhile.
  while (HostReadPrompt(kGoodbyePrompt) != kGoodbyePrompt) {
  }
  HostPopupClose(popup);
  WindowRegistryClose(kUploadListSlot);
  WindowRegistryClose(kDownloadListSlot);
  SetBusyPointer(false);
  HostNotice* done = HostNoticeOpen(kHangUpSlot, CentreColumn - 30, CentreRow - 4, 61, 10,
                                    "Hang up successful!", {{1, -1, message}}, 27, 5, " ~Ok ");
  // Set before the null check, so the session counts as hanging up even when the notice could not
  // open.
  HostSession.hangingUp = true;
  if (!done) return;
  done->SetHelpTopic(36);
  done->onOk = [done] {
    SetBusyPointer(true);
    done->Close();
    HostHangUpLine(kOneSecondTicks);
    SetBusyPointer(false);
  };
  done->onGone = HostSessionEndToMainMenu;
}

void HostWindowQuit() {
  ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 40, 3, "Please wait...");
  SetBusyPointer(true);
  TimerStart(kPollTimer, kFiveSecondsTicks);
  HostSendCommand("QUIT");
  HostSendCr();
  std::string line;
  int requests = 0;
  bool done = false;
  while (!done) {
    if (TimerLeft(kPollTimer) < 1) {
      // Six requests go out, one after each five seconds of silence; the seventh expiry gives up.
      // A wholly silent host therefore ends the quit after about 35 seconds.
      if (++requests > kQuitRequests) break;
      HostSendRaw(kRequestPrompt);
      TimerStart(kPollTimer, kFiveSecondsTicks);
    }
    const int c = HostNextByte(kPollTimer);
    // No byte is not yet an end: the loop returns to the timer check unless the line is down or
    // the wait was called off.
    if (c < 0) {
      if (!HostLineUp() || HostWaitCalledOff()) break;
      continue;
    }
    // A byte restarts the five seconds but does not reset the request count, which holds for the
    // whole quit.
    TimerStart(kPollTimer, kFiveSecondsTicks);
    if (c == kBs) {
      if (!line.empty()) line.pop_back();
      continue;
    }
    if (c != kStx && c != kFf) line.push_back(static_cast<char>(c));
    // A line is examined at 79 characters, at a CR or at an STX. Prompt frames end in STX without
    // a line end, so waiting for a CR alone would miss them.
    if (line.size() < 79 && c != kCr && c != kStx) continue;
    const int n = CaptureLinePrompt(line, nullptr);
    line.clear();
    // Prompts that hold the host up are answered so that it can work its way back; any other line
    // is dropped and the reading goes on.
    if (n == kMorePrompt) {
      DialogueAnswer(DialogueStep::AnswerMore);
    } else if (n == kEnterPrompt || n == kNoMessagePrompt || n == kMessageNumberPrompt) {
      HostSendCr();
    } else if (n == kMainPrompt) {
      done = true;
    }
  }
  // Reached on success and on giving up alike, so the popup and the busy pointer never outlive the
  // quit.
  SetBusyPointer(false);
  HostPopupClose(popup);
  WindowRegistryClose(kMessageInfoSlot);
  SystemInfoRefresh();
}

namespace {

// Runs the whole exchange in one poll event, so that the window is on the screen before the
// blocking reads start. The result is kept in synchronised_, which OnDestroyed turns into the next
// window.
class ResyncWindow : public ui::Window {
 public:
  ResyncWindow() : ui::Window(CentreColumn - 30, CentreRow - 1, 60, 3, {}, ui::kBorder) {
    Add<ui::StaticText>(0, 0, 58, "Already connected... attempting to synchronize...",
                        ui::Align::Centre);
  }
  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(kHostPollEvent)) {
      Run();
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }
  void OnDestroyed() override {
    SetBusyPointer(false);
    if (synchronised_) {
      HostMainMenuOpen(false);
      SystemInfoWindowOpen();
      SystemInfoRefresh();
    } else {
      // Without a known prompt the host is taken out of front-end mode first, because the user
      // then deals with its plain text in the terminal.
      HostSendRaw(kRequestFrontEndOff);
      HostOpenTerminal(TerminalMode::LoginTerminalMode);
    }
  }

 private:
  // Any other prompt: answer it away, let the host settle, and ask where it stands.
  bool SettleAndAsk() {
    for (int i = 0; i < 3; ++i) SerialPutChar(kCr);
    SerialDrain();
    for (int i = 0; i < 3; ++i) HostDropLine();
    // Delay counts in hundredths of a second here, so this is half a second for the host to start
    // its reply.
    Delay(50);
    // Bytes still coming: wait 100 ms more for each block, up to 10 s in all.
    for (int i = 0; i < 100; ++i) {
      uint8_t block[79];
      if (SerialRead(block, sizeof block) == 0 || HostWaitCalledOff()) break;
      Delay(10);
    }
    HostSendCr();
    return HostReadPrompt(kNoPrompt) == kMainPrompt;
  }

  void Run() {
    SetBusyPointer(true);
    HostSendCr();
    TimerStart(kPromptTimer, kTenSecondsTicks);
    for (;;) {
      // Each way out of this loop other than the main prompt leaves synchronised_ false, unless
      // SettleAndAsk sets it, and so leads to the terminal.
      if (TimerLeft(kPromptTimer) < 0 || !HostLineUp() || HostWaitCalledOff()) break;
      char line[80];
      HostReadLine(line, kFrameMarker, 79);
      const char* marker = std::strstr(line, kFrameMarker);
      // Plain text does not restart the timer here; a frame marker does.
      if (!marker) continue;
      std::string frame(marker);
      TimerStart(kPromptTimer, kThreeSecondsTicks);
      // The line read may stop before the frame's STX. The rest is fetched byte by byte, with
      // three seconds counted from the marker; a frame still unfinished then ends the attempt.
      bool complete = frame.find(static_cast<char>(kStx)) != std::string::npos;
      while (!complete) {
        const int c = HostNextByte(kPromptTimer);
        if (c < 0) break;
        frame.push_back(static_cast<char>(c));
        complete = c == kStx;
      }
      if (!complete) break;
      const uint16_t n = HostParsePrompt(frame.c_str());
      if (n == kUploadLinePrompt) {
        HostSendCommand("/VANTREL ERROR!");
        SerialPutChar(kCr);
        HostSendCr();
      } else if (n == kMorePrompt) {
        DialogueAnswer(DialogueStep::AnswerMore);
      } else if (n == kMainPrompt) {
        synchronised_ = true;
        break;
      } else if (n == kMessagePrompt) {
        HostSendCommand("QUIT");
        HostSendCr();
      } else {
        // An unknown prompt gets a single try, whose answer is final either way.
        synchronised_ = SettleAndAsk();
        break;
      }
      // An answered prompt earns the host a fresh ten seconds for the next one.
      TimerStart(kPromptTimer, kTenSecondsTicks);
    }
    Close();
  }

  bool synchronised_ = false;
};

}  // namespace

void ResyncWindowOpen() {
  if (WindowRegistry[kResyncSlot]) return;
  // Begins the session's waits before the window exists, since Run checks HostWaitCalledOff from
  // its first pass.
  HostWaitSessionBegin();
  auto* w = WindowRegistryOpen<ResyncWindow>(kResyncSlot, SlotTaken::Refuse);
  if (!w) return;
  // Paints the window now: the posted event starts reads that block the screen's normal updates.
  ui::Refresh();
  w->Post(kHostPollEvent);
}
