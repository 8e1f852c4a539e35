// The idle poll for the host's unsolicited notices between the user's actions.
#include <algorithm>
#include <cstring>
#include <string>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Globals.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

constexpr size_t kFrameRoom = 87;  // the marker's length + 83

// Reads single bytes onto `text` until it holds an STX, `room` bytes were added or 5 s
// passed; returns the bytes added.
size_t CompleteFrame(std::string& text, size_t room) {
  TimerStart(kPromptTimer, kFiveSecondsTicks);
  size_t added = 0;
  while (text.find(static_cast<char>(kStx)) == std::string::npos && added < room) {
    const int c = HostNextByte(kPromptTimer);
    if (c < 0) break;
    text.push_back(static_cast<char>(c));
    ++added;
  }
  return added;
}

// Parses the frame at the start of `text`, cut just after its first STX (or ETX).
uint16_t ParseAt(const std::string& text) {
  size_t cut = text.find(static_cast<char>(kStx));
  if (cut == std::string::npos) cut = text.find(static_cast<char>(kEtx));
  const std::string frame = cut == std::string::npos ? text : text.substr(0, cut + 1);
  HostSetScratch("");
  return HostParsePrompt(frame.c_str());
}

int16_t NumberOf(const char* text) {
  size_t at = 0;
  return static_cast<int16_t>(ParseDecimal(text, &at, INT16_MAX));
}

void KeepCaller() {
  std::memset(HostSession.chatCaller, 0, sizeof HostSession.chatCaller);
  std::memcpy(HostSession.chatCaller, PromptScratch,
              strnlen(PromptScratch, sizeof HostSession.chatCaller - 1));
}

// The conference named in a new-mail notice: the text after the frame, without its
// first line, up to two characters before the first ".".
std::string MailConference(std::string rest) {
  if (rest.find('.') == std::string::npos) {
    TimerStart(kPromptTimer, kFiveSecondsTicks);
    for (size_t n = 0; n < 160; ++n) {
      const int c = HostNextByte(kPromptTimer);
      if (c < 0) break;
      rest.push_back(static_cast<char>(c));
      if (c == kCr) break;
    }
  }
  const size_t lf = rest.find('\n');
  if (lf != std::string::npos) rest.erase(0, lf + 1);
  const size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    rest.resize(dot > 0 ? dot - 1 : 0);
  } else {
    const size_t cr = rest.find('\r');
    if (cr != std::string::npos) rest.resize(cr);
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\r')) rest.erase(0, 1);
  return rest;
}

}  // namespace

int HostPollNotices(bool viewer) {
  if (!HostLineUp()) {
    if (!HostSession.carrierLostSeen && !HostSession.hangingUp) HostSession.carrierLostSeen = true;
    return 0;
  }
  uint8_t block[79];
  const uint16_t n = SerialRead(block, sizeof block);
  if (n == 0) {
    if (!HostSession.captureRunning) {
      SerialPutChar(kIdleByte);
      SerialDrain();
    }
    return 0;
  }
  const uint8_t* soh = static_cast<const uint8_t*>(std::memchr(block, kSoh, n));
  if (!soh) {
    HostSendBackspaces(n);
    return 0;
  }
  std::string text(reinterpret_cast<const char*>(soh), static_cast<size_t>(block + n - soh));
  const size_t taken = n + CompleteFrame(text, kFrameRoom);
  if (text.find(static_cast<char>(kStx)) == std::string::npos &&
      text.find(static_cast<char>(kEtx)) == std::string::npos) {
    HostSendBackspaces(taken);
    return 0;
  }
  uint16_t number = ParseAt(text);
  if (viewer && number == kViewerChatPrompt) number = kSysopChatPrompt;
  const size_t end = text.find(static_cast<char>(kStx));
  const std::string after = end == std::string::npos ? std::string() : text.substr(end + 1);
  switch (number) {
    case kTimeWarningPrompt:
      return number;
    case kSysopChatPrompt:
      // The host talks at once: its first words may have come in with the frame.
      HostSetScratch(after);
      return number;
    case kChatCallerPrompt: {
      KeepCaller();
      const size_t next = after.find(static_cast<char>(kSoh));
      if (next == std::string::npos) return 0;
      std::string second = after.substr(next);
      CompleteFrame(second, kFrameRoom);
      if (ParseAt(second) != kChatNodePrompt) return 0;
      HostSession.chatNode = NumberOf(PromptScratch);
      HostSetScratch(HostSession.chatCaller);
      return kChatCallerPrompt;
    }
    case kChatNodePrompt:
      HostSession.chatNode = NumberOf(PromptScratch);
      HostSetScratch(HostSession.chatCaller);
      return kChatCallerPrompt;
    case kNewMailPrompt:
      HostSetScratch(MailConference(after));
      return kNewMailPrompt;
    default:
      return 0;
  }
}
