/*
 * Runs one listing capture as a state machine that Poll advances. Each poll reads one block, feeds
 * it byte by byte to the line builder, and either writes the finished line to the file or hands a
 * prompt frame to ActOnFrame. That picks a step from the spec's table or the built-in defaults and
 * sets the flags that Poll and Close act on later. Open comes first, then Poll until it returns
 * Finished, then Close; a Silent result has to be followed by Silence, which restarts the timer.
 */
#include "session/HostCaptureEngine.h"

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"

CaptureEngine::CaptureEngine(const CaptureSpec& spec) : spec_(spec), lines_(spec.lineLimit) {}

CaptureEngine::~CaptureEngine() {
  if (open_) FileClose(&file_);
  if (spec_.setsCaptureRunning) HostSession.captureRunning = false;
}

void CaptureEngine::Open() {
  // The two parts are joined as they are, so Config.workDir has to end with its own separator.
  const std::string path = std::string(Config.workDir) + spec_.fileName;
  open_ = FileOpen(path.c_str(), FileModeWrite | FileModeCreate, &file_) == 0;
  HostDiscardInput();
  TimerStart(kPollTimer, kFiveSecondsTicks);
}

void CaptureEngine::Cancel() {
  for (int i = 0; i < 4; ++i) SerialPutChar(kCtrlK);
  SerialDrain();
}

void CaptureEngine::Close() {
  if (open_) {
    FileClose(&file_);
    // A listing that never reached its end (the carrier lost, the window closed) is no
    // work file to keep.
    if (!finished_) FileDelete((std::string(Config.workDir) + spec_.fileName).c_str());
  }
  open_ = false;
  if (spec_.setsCaptureRunning) HostSession.captureRunning = false;
  // Clearing the flag first means a second Close does not wait for the main prompt again. Without
  // a carrier there is nobody to wait for.
  if (atPrompt_ && SerialCarrier()) {
    atPrompt_ = false;
    HostAwaitPrompt(kMainPrompt);
  }
}

const CapturePrompt* CaptureEngine::Lookup(uint16_t n) const {
  for (const CapturePrompt& p : spec_.prompts) {
    if (p.number == n) return &p;
  }
  return nullptr;
}

// Sorry does not count as an end here, so a table that lists only a refusal still finishes at the
// main prompt.
bool CaptureEngine::HasOwnEnd() const {
  for (const CapturePrompt& p : spec_.prompts) {
    if (p.step == CaptureStep::Finish || p.step == CaptureStep::FinishAtPrompt ||
        p.step == CaptureStep::FinishWithText) {
      return true;
    }
  }
  return false;
}

void CaptureEngine::ActOnFrame(const std::function<void(int)>& unknown) {
  std::string text;
  const int n = CaptureLinePrompt(lines_.Line(), &text);
  // The builder is emptied before the step runs because ReplaceLine and PrefixText put new text
  // into it. Clearing afterwards would lose that text.
  lines_.Clear();
  if (spec_.onPrompt) spec_.onPrompt(static_cast<uint16_t>(n), text);
  const CapturePrompt* p = Lookup(static_cast<uint16_t>(n));
  CaptureStep step;
  // The spec's table goes first, so a capture can override the built-in answers to the more, enter
  // and main prompts.
  if (p) {
    step = p->step;
  } else if (n == kMorePrompt) {
    step = CaptureStep::AnswerNs;
  } else if (n == kEnterPrompt) {
    step = CaptureStep::AnswerCr;
  } else if (n == kMainPrompt && !HasOwnEnd()) {
    step = CaptureStep::Finish;
  } else {
    if (spec_.noticeUnknown && unknown) unknown(n);
    return;
  }
  const char* fixed = p && p->text ? p->text : "";
  switch (step) {
    case CaptureStep::AnswerNs:
      HostSendCommand("NS");
      HostSendCr();
      afterEcho_ = true;
      break;
    case CaptureStep::AnswerCr:
      HostSendCr();
      afterEcho_ = true;
      break;
    case CaptureStep::Finish:
      finished_ = true;
      break;
    case CaptureStep::FinishAtPrompt:
      finished_ = true;
      atPrompt_ = true;
      break;
    case CaptureStep::FinishWithText:
      Write(fixed);
      finished_ = true;
      atPrompt_ = true;
      break;
    case CaptureStep::Sorry:
      finished_ = true;
      sorry_ = true;
      break;
    case CaptureStep::ReplaceLine:
      // Nothing is written yet: the text stays in the builder, the host's next bytes are appended
      // to it, and the line end stores the whole.
      lines_.Line() = fixed;
      break;
    case CaptureStep::PrefixText:
      lines_.Line() = fixed + text;
      break;
    case CaptureStep::WriteText:
      Write(fixed);
      break;
    case CaptureStep::Drop:
      break;
  }
}

void CaptureEngine::Write(const std::string& text) {
  HostPauseOutput();
  if (open_) {
    FileWrite(text.data(), static_cast<int>(text.size()), &file_);
    FileFlush(&file_);
  }
  total_ += static_cast<uint32_t>(text.size());
  HostResumeOutput();
}

void CaptureEngine::WriteLine() {
  Write(lines_.Line());
  lines_.Clear();
}

void CaptureEngine::Silence() {
  lines_.Clear();
  if (spec_.silenceRequest) HostSendRaw(kRequestPrompt);
  TimerStart(kPollTimer, kFiveSecondsTicks);
  // Periods are counted only when a limit is set, and Poll resets the count on any received byte.
  // With a limit of 12, the twelfth call in a row, after about 60 seconds, writes the note and
  // finishes.
  if (spec_.silentLimit > 0 && ++silentPeriods_ >= spec_.silentLimit) {
    Write(kCaptureSilentNote);
    finished_ = true;
  }
}

CaptureEngine::State CaptureEngine::Poll(const std::function<void(int)>& unknown) {
  if (finished_) return State::Finished;
  if (first_) {
    HostSendCommand(spec_.command.c_str());
    HostSendCr();
    if (spec_.setsCaptureRunning) HostSession.captureRunning = true;
    first_ = false;
    HostDropLine();
    afterEcho_ = true;
    TimerStart(kPollTimer, kFiveSecondsTicks);
  }
  if (TimerLeft(kPollTimer) <= 0) {
    if (spec_.silenceRequest) return State::Silent;
    // Without silenceRequest the caller never sees Silent, so the bounded wait is counted here
    // instead.
    if (spec_.silentLimit > 0) {
      Silence();
      if (finished_) return State::Finished;
    }
  }
  uint8_t block[127];
  const uint16_t n = SerialRead(block, sizeof block);
  if (n > 0) {
    TimerStart(kPollTimer, kFiveSecondsTicks);
    silentPeriods_ = 0;
  }
  // Once a step has finished the capture, the rest of the block is not fed, which keeps what
  // follows the ending prompt out of the listing.
  for (uint16_t i = 0; i < n && !finished_; ++i) {
    switch (lines_.Feed(block[i])) {
      case CaptureLineBuilder::Kind::Frame:
        ActOnFrame(unknown);
        break;
      case CaptureLineBuilder::Kind::Text:
        // The line end that echoes our CR (after the command, after an answer) is no
        // row of the listing.
        if (afterEcho_ && (lines_.Line() == "\n" || lines_.Line() == "\r\n")) {
          lines_.Clear();
        } else {
          WriteLine();
        }
        // The flag covers just the first line after our CR; later blank lines belong to the
        // listing and are stored.
        afterEcho_ = false;
        break;
      case CaptureLineBuilder::Kind::Part:
        WriteLine();
        afterEcho_ = false;
        break;
      case CaptureLineBuilder::Kind::None:
        break;
    }
  }
  return finished_ ? State::Finished : State::Running;
}
