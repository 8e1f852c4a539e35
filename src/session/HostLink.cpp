// The prompt protocol engine around the pure readers of HostFrames.h.
#include "session/HostLink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "session/HostFrames.h"
#include "session/HostNoticeReader.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

// Bytes without a marker that count as one silent spell: a host that floods the
// line without ever framing a prompt still lets HostReadPrompt give up.
constexpr size_t kSearchBudget = 16384;
constexpr size_t kDiscardBudget = 65536;

bool pauseWasOurs = false;

// The line still carries a dialogue: the carrier is up and nobody called the waits off.
bool LineUsable() {
  return HostLineUp() && !HostWaitCalledOff();
}

}  // namespace

void HostSendRaw(const char* text) {
  SerialWrite(reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(std::strlen(text)));
}

void HostSendCr() {
  SerialPutChar(kCr);
  SerialDrain();
}

void HostSendSecret(const std::string& text) {
  SerialMarkSecret(true);
  SerialWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
  SerialDrain();
  SerialMarkSecret(false);
  HostSendCr();
}

void HostSendBackspaces(size_t n) {
  for (size_t i = 0; i < n; ++i) SerialPutChar(kBs);
  SerialDrain();
}

void HostHangUpLine(uint16_t lowTicks) {
  SerialHangup();
  WaitTicks(lowTicks);
  SerialSetDtr();
}

int HostNextByte(int timer) {
  for (;;) {
    if (HostWaitCalledOff()) return -1;
    const int c = SerialGetChar();
    if (c >= 0) return c;
    const int32_t left = TimerLeft(timer);
    if (left <= 0 || !HostLineUp()) return -1;
    SerialWaitInput(static_cast<uint32_t>(left));
  }
}

void HostDropLine() {
  char line[80];
  HostReadLine(line, nullptr, 79);
}

void HostDiscardInput() {
  // What the notice poll held of a frame goes with the rest of it.
  HostLinkNotices().Drop();
  uint8_t block[79];
  size_t total = 0;
  uint16_t n;
  while ((n = SerialRead(block, sizeof block)) > 0 && total < kDiscardBudget) total += n;
}

void HostSendCommand(const char* command) {
  const size_t length = std::min<size_t>(std::strlen(command), 127);
  const std::string wanted(command, length);
  HostDiscardInput();
  HostSendBackspaces(256);
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Keeps the newest 127 bytes, so an echo after a burst of other text still shows.
    std::string echo;
    SerialWrite(reinterpret_cast<const uint8_t*>(wanted.data()), static_cast<uint16_t>(length));
    TimerStart(kPollTimer, kFiveSecondsTicks);
    for (;;) {
      uint8_t block[79];
      const uint16_t n = SerialRead(block, sizeof block);
      if (n > 0) {
        echo.append(reinterpret_cast<const char*>(block), n);
        if (echo.find(wanted) != std::string::npos) return;
        if (echo.size() > 127) echo.erase(0, echo.size() - 127);
      }
      // Called off: the call-off has dealt with the line already.
      if (HostWaitCalledOff()) return;
      const int32_t left = TimerLeft(kPollTimer);
      if (left < 0) break;
      if (n == 0) SerialWaitInput(static_cast<uint32_t>(left) + 1);
    }
    HostSendBackspaces(128);
  }
  HostHangUpLine();
}

uint16_t HostReadPrompt(uint16_t defaultPrompt) {
  return HostReadPromptFrame(defaultPrompt).number;
}

PromptFrame HostReadPromptFrame(uint16_t defaultPrompt) {
  PromptFrameReader reader;
  int count = 0;
  TimerStart(kPromptTimer, kFiveSecondsTicks);
  while (LineUsable()) {
    // Marker search: any byte restarts the 5-second silence count.
    size_t searched = 0;
    bool marker = false;
    while (!marker && searched < kSearchBudget) {
      const int c = HostNextByte(kPromptTimer);
      if (c < 0) break;
      TimerStart(kPromptTimer, kFiveSecondsTicks);
      ++searched;
      reader.Feed(static_cast<uint8_t>(c));
      marker = reader.InFrame();
    }
    if (!LineUsable()) break;
    if (!marker) {
      if (count == 4) break;
      HostSendRaw(kRequestPrompt);
      TimerStart(kPromptTimer, kFiveSecondsTicks);
      ++count;
      continue;
    }
    // Number and text: each byte within 5 seconds of the previous one.
    PromptFrameReader::Result result = PromptFrameReader::Result::Pending;
    while (result == PromptFrameReader::Result::Pending) {
      TimerStart(kPromptTimer, kFiveSecondsTicks);
      const int c = HostNextByte(kPromptTimer);
      if (c < 0) break;
      result = reader.Feed(static_cast<uint8_t>(c));
    }
    if (result != PromptFrameReader::Result::Frame) {
      if (!LineUsable() || count == 4) break;
      ++count;
      reader.Reset();
      continue;
    }
    const uint16_t number = reader.Number();
    if (number == kMorePrompt) {
      HostSendCommand("NS");
      HostSendCr();
    } else if (number == kEnterPrompt) {
      HostSendCr();
    } else {
      // The text as the windows show it: up to a NUL the host may have sent.
      return {number, reader.HasText() ? std::string(reader.Text().c_str()) : std::string()};
    }
    TimerStart(kPromptTimer, kFiveSecondsTicks);
  }
  return {defaultPrompt, "<UNKNOWN>"};
}

std::string HostAwaitPrompt(uint16_t n) {
  HostSendCr();
  for (;;) {
    PromptFrame frame = HostReadPromptFrame(n);
    if (frame.number == n) return std::move(frame.text);
  }
}

char* HostReadLine(char* buffer, const char* stop, uint16_t max) {
  std::memset(buffer, 0, static_cast<size_t>(max) + 1);
  LineAssembler assembler(stop, max);
  TimerStart(kLineTimer, kTenSecondsTicks);
  while (!assembler.Done()) {
    const int c = HostNextByte(kLineTimer);
    if (c < 0) {
      assembler.Finish();
      break;
    }
    TimerStart(kLineTimer, kTenSecondsTicks);
    assembler.Feed(static_cast<uint8_t>(c));
  }
  const std::string line = assembler.Line();
  std::memcpy(buffer, line.data(), std::min<size_t>(line.size(), max));
  return buffer;
}

uint16_t HostParsePrompt(const char* text) {
  return ParsePromptFrame(std::string_view(text), nullptr, nullptr);
}

std::string HostMakeFrame(uint16_t n, uint8_t end) {
  return PromptFrameText(n, end);
}

void HostPauseOutput() {
  if (Config.useCtsRts) {
    // The driver's own flow control may already hold the host; then the resume is its.
    pauseWasOurs = !SerialRtsDropped();
    if (pauseWasOurs) SerialSetRts(false);
  } else {
    SerialPutChar(kXoff);
    SerialDrain();
  }
}

void HostResumeOutput() {
  if (Config.useCtsRts) {
    if (pauseWasOurs) SerialSetRts(true);
    pauseWasOurs = false;
  } else {
    // The blank is typed raw: a command's input flush and backspaces would throw
    // away the listing bytes that came before the host stopped, and its end prompt.
    SerialPutChar(' ');
    SerialDrain();
  }
}

bool HostProbeFrontEnd() {
  std::string reply;
  TimerStart(kPromptTimer, kTenSecondsTicks);
  HostDiscardInput();
  HostSendRaw(kRequestFrontEndOn);
  // Like every wait for the host here, it reads once more after the last wait, so a
  // reply that came just as the time ran out still counts.
  for (;;) {
    uint8_t block[79];
    const uint16_t n = SerialRead(block, sizeof block);
    if (n > 0) {
      reply.append(reinterpret_cast<const char*>(block), n);
      if (reply.find(static_cast<char>(kStx)) != std::string::npos) return true;
      if (reply.size() > 80) reply.erase(0, reply.size() - 80);
    }
    const int32_t left = TimerLeft(kPromptTimer);
    if (left <= 0 || !LineUsable()) break;
    if (n == 0) SerialWaitInput(static_cast<uint32_t>(left));
  }
  return false;
}

void DeleteWorkFiles() {
  // Every file a session makes: the work directory's, then the current directory's.
  static const char* const kWorkFiles[] = {
      "MSG.$$$",   "STAT.$$$",     "NEWS.$$$",    "CMENU.$$$",   "FMENU.$$$", "BMENU.$$$",
      "DOORS.$$$", "WRPROMPT.$$$", "SYSINFO.$$$", "FILEDIR.$$$", "WHO.$$$",   "USERS.$$$"};
  static const char* const kCurrentFiles[] = {kSessionInfoFile, kSessionInfoTemporary, "TEMP.$$$",
                                              "MAIL.$$$"};
  for (const char* name : kWorkFiles) {
    const std::string path = std::string(Config.workDir) + name;
    std::remove(path.c_str());
  }
  for (const char* name : kCurrentFiles) std::remove(name);
}
