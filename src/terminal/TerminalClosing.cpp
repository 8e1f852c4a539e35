#include "terminal/TerminalClosing.h"

#include <string>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Broadcast.h"
#include "services/Openers.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

constexpr uint32_t kPromptWaitTicks = kThreeSecondsTicks;  // per CR
// A host that never shows its "?" prompt is not asked for ever (about a minute).
constexpr int kPromptTries = 20;
constexpr size_t kKeptText = 79;

}  // namespace

void TerminalRestoreFrontEnd() {
  HostDiscardInput();
  HostSendCr();
  TimerStart(kPromptTimer, kPromptWaitTicks);
  std::string text;
  int tries = 1;
  while (HostLineUp() && !HostWaitCalledOff() && text.find('?') == std::string::npos) {
    const int32_t left = TimerLeft(kPromptTimer);
    if (left <= 0) {
      // The first CR counts as try 1, so 20 are sent and the loop gives up after the last wait, 20
      // x 3 s. The requests below are sent even then.
      if (++tries > kPromptTries) break;
      HostSendCr();
      TimerStart(kPromptTimer, kPromptWaitTicks);
      text.clear();
      continue;
    }
    SerialWaitInput(static_cast<uint32_t>(left));
    uint8_t buffer[79];
    const uint16_t n = SerialRead(buffer, sizeof buffer);
    text.append(reinterpret_cast<const char*>(buffer), n);
    // A read brings at most 79 bytes, so trimming to the last 79 never cuts a "?" that has just
    // arrived.
    if (text.size() > kKeptText) text.erase(0, text.size() - kKeptText);
  }
  HostSendRaw(kRequestFrontEndOn);
  HostSendCr();
  HostSendCommand("M");
  HostSendCr();
}

void TerminalCloseToHost(TerminalMode mode) {
  if (!SerialIsOpen() || !HostLineUp()) return;  // the carrier-lost notice takes over
  if (mode == TerminalMode::LoginTerminalMode) {
    SetBusyPointer(true);
    HostHangUpLine();
    SetBusyPointer(false);
    Openers.mainMenuOpen();
    return;
  }
  SetBusyPointer(true);
  HostDiscardInput();
  if (mode == TerminalMode::DoorwayMode || mode == TerminalMode::HostTerminalMode) {
    // After the login's door the host is still in front-end mode.
    if (!HostSession.mainMenuSaw594) TerminalRestoreFrontEnd();
    HostSession.mainMenuSaw594 = false;
  }
  HostSendCr();
  while (HostLineUp() && HostReadPrompt(kMainPrompt) != kMainPrompt) {
  }
  Publish(HostStatusStale{});
  SetBusyPointer(false);
}
