/*
 * Turns the host's byte stream into a message file. The loop takes one byte at a time under a
 * five-second timer and feeds it to the line reader; a completed line is either text, which is
 * appended to the file, or a prompt, which is answered here or passed to the run's handler to
 * decide whether the capture ends. Lines must be cleared after each use, since the reader goes on
 * appending to what it holds.
 */
#include "messages/MessageReadCapture.h"

#include <algorithm>
#include <cstring>

#include "serial/Ticks.h"
#include "serial/Timers.h"
#include "services/File.h"
#include "session/HostCaptureEngine.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"

namespace {

std::string ReadHostLine(uint16_t max) {
  char line[81];
  HostReadLine(line, nullptr, std::min<uint16_t>(max, 80));
  return line;
}

// The prompts every capture of these answers alike; true when `n` was one of them.
bool AnswerPrompt(int n) {
  switch (n) {
    case kReadSkipLinePrompt:
      HostDropLine();
      return true;
    case kMorePrompt:  // the host's "more" questions
    case kEnterPrompt:
      HostSendCr();
      return true;
    default:
      return false;
  }
}

}  // namespace

MessageCaptureFile::MessageCaptureFile(std::string path) : path_(std::move(path)) {
  Open();
}

MessageCaptureFile::~MessageCaptureFile() {
  Close();
}

void MessageCaptureFile::Open() {
  // A restart gets here with the file still open, so it is closed before being deleted.
  Close();
  FileDelete(path_.c_str());
  open_ = FileOpen(path_.c_str(), FileModeWrite | FileModeCreate, &file_) == 0;
  count = 0;
}

void MessageCaptureFile::Close() {
  if (open_) FileClose(&file_);
  open_ = false;
}

void MessageCaptureFile::Append(const std::string& line) {
  HostPauseOutput();
  if (open_) {
    FileWrite(line.data(), static_cast<int>(line.size()), &file_);
    FileFlush(&file_);
  }
  HostResumeOutput();
  // Added as size_t, so the sum cannot wrap before it is held: 65530 + 79 is 65609 and becomes
  // 65535.
  count = static_cast<uint16_t>(std::min<size_t>(count + line.size(), UINT16_MAX));
}

MessageLineReader::Kind MessageLineReader::Feed(uint8_t b) {
  if (b == kBs) {
    if (!line_.empty()) line_.pop_back();
    return Kind::None;
  }
  if (b != kStx && b != kFf) line_.push_back(static_cast<char>(b));
  // An STX ends the line although it is not stored, so what stood before it is delivered by
  // itself, even when that is nothing.
  if (line_.size() < kMessageLineLength && b != kCr && b != kStx) return Kind::None;
  // The marker may stand anywhere in the line; text before it goes with the prompt and never
  // reaches the file.
  const size_t marker = line_.find(kFrameMarker);
  if (marker == std::string::npos) return Kind::Text;
  size_t at = marker + sizeof kFrameMarker - 1;
  prompt_ = static_cast<int>(ParseDecimal(line_, &at, 999, 3));
  return Kind::Prompt;
}

CaptureEnd MessageCaptureBytes(MessageLineReader& lines, const std::function<bool(int)>& onPrompt,
                               const std::function<void(const std::string&)>& onText) {
  int silentPeriods = 0;
  TimerStart(kPollTimer, kFiveSecondsTicks);
  for (;;) {
    const int c = HostNextByte(kPollTimer);
    if (c < 0) {
      if (!HostLineUp() || HostWaitCalledOff()) return CaptureEnd::CarrierLost;
      if (++silentPeriods >= kCaptureSilentLimit) return CaptureEnd::Silent;
      // The half line is dropped, or the repeated prompt would be glued onto it.
      lines.Clear();
      HostSendRaw(kRequestPrompt);
      TimerStart(kPollTimer, kFiveSecondsTicks);
      continue;
    }
    // Any byte starts the count over, so only silent periods in a row add up to the limit.
    silentPeriods = 0;
    switch (lines.Feed(static_cast<uint8_t>(c))) {
      case MessageLineReader::Kind::Prompt:
        // Clearing empties the text only; the prompt number stays readable for the calls below.
        lines.Clear();
        if (AnswerPrompt(lines.Prompt())) break;
        if (onPrompt(lines.Prompt())) return CaptureEnd::Done;
        break;
      case MessageLineReader::Kind::Text:
        onText(lines.Line());
        lines.Clear();
        break;
      case MessageLineReader::Kind::None:
        break;
    }
    TimerStart(kPollTimer, kFiveSecondsTicks);
  }
}

MessageCaptureResult MessageCaptureRun(const std::string& path) {
  MessageCaptureResult r;
  MessageCaptureFile file(path);
  // Old input goes before the CR is sent, so that it cannot land in the new file.
  HostDiscardInput();
  HostSendCr();
  HostDropLine();
  MessageLineReader lines;
  bool none = false;
  auto onPrompt = [&](int n) {
    switch (n) {
      case kReadRestartPrompt:
        HostSendCr();
        HostDropLine();
        file.Open();
        return false;
      case kWrongPasswordPrompt:
        // What came before is no part of the message: the file starts again with the count.
        file.Open();
        return false;
      case kConferenceNamePrompt:
        r.conference = ReadHostLine(80);
        return false;
      case kMessageEndPrompt:
      case kMessagePrompt:
        return true;
      case kNoMessagePrompt:
      case kMessageNumberPrompt:
        none = true;
        return true;
      default:
        return false;
    }
  };
  const CaptureEnd end =
      MessageCaptureBytes(lines, onPrompt, [&](const std::string& line) { file.Append(line); });
  r.count = file.count;
  r.silent = end == CaptureEnd::Silent;
  // A capture cut short by silence still counts as got, so its part of the message can be shown.
  r.got = end != CaptureEnd::CarrierLost && !none;
  return r;
}
