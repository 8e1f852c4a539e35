// The host's output path, the prompt machinery and listings.
#include "hostsim/HostSim.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace hostsim {

// Carries output, prompts and listings for one simulated call. Output is queued as chunks with a
// due tick and leaves through the callbacks in Flush, which Feed, Tick and Queue itself run, so
// chunks that are due go out at once and a hangup waits its turn behind earlier output. Ask and
// AskFramed store the prompt and its handler before sending it. Listing borrows the same machinery
// for its page questions, then hands control to its continuation.
HostSim::HostSim(std::shared_ptr<const BbsData> data, Misbehaviour faults, HostSimIo io)
    : data_(data ? std::move(data) : std::make_shared<BbsData>()),
      faults_(std::move(faults)),
      io_(std::move(io)) {
  node_ = data_->node;
  // A copy, because the data set is shared and read-only while this call's list can grow.
  messages_ = data_->messages;
  if (faults_.noEchoAt == Step::None) noEchoLeft_ = faults_.noEchoTries;
}

HostSim::~HostSim() = default;

void HostSim::Feed(const std::string& bytes, uint64_t now) {
  Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
}

// Time never runs backwards: an older now is ignored. Output that is due goes first, since it may
// contain the hangup that makes this input void. Activity is tested for each byte because TakeByte
// can change it midway; a transfer then takes the whole remainder in one piece.
void HostSim::Feed(const uint8_t* bytes, size_t n, uint64_t now) {
  now_ = std::max(now_, now);
  Flush();
  for (size_t i = 0; i < n && online_ && !hangupQueued_; ++i) {
    if (activity_ == Activity::Transfer) {
      TransferFeed(bytes + i, n - i);
      break;
    }
    TakeByte(bytes[i]);
  }
  CheckTime();
}

void HostSim::Tick(uint64_t now) {
  now_ = std::max(now_, now);
  Flush();
  if (!online_) transfer_.reset();  // an unfinished upload is removed
  if (activity_ == Activity::Transfer && online_ && !hangupQueued_) TransferTick();
  if (timed_ && now_ >= timedAt_ && online_ && !hangupQueued_) {
    // Cleared before the call so that the event can schedule its successor without having it
    // wiped.
    Timed what = timed_;
    timed_ = nullptr;
    timedAt_ = UINT64_MAX;
    (this->*what)();
  }
  CheckTime();
}

uint64_t HostSim::NextDeadline() const {
  uint64_t next = UINT64_MAX;
  if (!out_.empty()) next = out_.front().due;
  if (timed_ && online_ && !hangupQueued_) next = std::min(next, timedAt_);
  if (activity_ == Activity::Transfer && online_ && !hangupQueued_)
    next = std::min(next, settling_ ? settleUntil_ : transfer_->NextDeadline());
  if (online_ && !hangupQueued_ && user_ && step_ >= Step::Main && faults_.enforceTimeLimit) {
    // The next moment CheckTime has something to do: the warning, then the end.
    uint64_t limit = connectTick_ + uint64_t(user_->minutesPerDay) * 60 * 182 / 10;
    uint64_t warn = limit > 300 * 182 / 10 ? limit - 300 * 182 / 10 : 0;
    next = std::min(next, warned_ ? limit : warn);
  }
  return next;
}

void HostSim::LineDropped() {
  online_ = false;
  activity_ = Activity::Gone;
  out_.clear();
  transfer_.reset();  // an unfinished upload is removed
}

// ---- output ----

std::string HostSim::Frame(int number) {
  return "\x01TXT" + std::to_string(number) + "\x02";
}

std::string HostSim::FrameText(int number, const std::string& text) {
  return "\x01TXT" + std::to_string(number) + "\x03" + text + "\x02";
}

void HostSim::Emit(const std::string& bytes) {
  if (!online_ || hangupQueued_ || silent_ || bytes.empty()) return;
  if (paused_) {
    held_ += bytes;
    return;
  }
  Queue(bytes, now_, false);
}

void HostSim::EmitFrame(int number, const std::string& text, bool withText) {
  EmitFrameBytes(withText ? FrameText(number, text) : Frame(number));
}

void HostSim::EmitFrameBytes(const std::string& frame) {
  if (!faults_.splitFrames || paused_ || frame.compare(0, 1, "\x01") != 0) {
    Emit(frame);  // the line editor's prompts are plain text, not frames
    return;
  }
  // Inside the marker, so the far end cannot find the frame in one read.
  Emit(frame.substr(0, 3));
  // Checked again because Emit may have run the callbacks and ended the call.
  if (online_ && !hangupQueued_ && !silent_)
    Queue(frame.substr(3), now_ + uint64_t(std::max(faults_.splitDelayTicks, 0)), false);
}

void HostSim::Queue(const std::string& bytes, uint64_t due, bool hangup) {
  // Keeps the queue in order: behind a chunk due at 150, one meant for 100 also waits until 150.
  if (!out_.empty()) due = std::max(due, out_.back().due);
  out_.push_back({due, bytes, hangup});
  Flush();
}

void HostSim::Flush() {
  while (!out_.empty() && out_.front().due <= now_) {
    // Taken off the queue before the callback runs, so the callback never sees a chunk that is
    // still queued.
    Chunk c = std::move(out_.front());
    out_.pop_front();
    if (c.hangup) {
      online_ = false;
      activity_ = Activity::Gone;
      out_.clear();
      if (io_.hangup) io_.hangup();
      return;
    }
    if (io_.output) io_.output(c.bytes);
  }
}

void HostSim::Hangup(uint64_t delayTicks) {
  if (hangupQueued_ || !online_) return;
  // From here Emit drops new output, while chunks already queued still go out before the line
  // drops.
  hangupQueued_ = true;
  prompt_ = 0;
  handler_ = nullptr;
  Queue("", now_ + delayTicks, true);
}

// ---- prompts ----

void HostSim::Enter(Step step) {
  // Staying in the same step returns early, so the step's faults are armed on entry and not at
  // each repeated question.
  if (step == step_) return;
  step_ = step;
  if (faults_.silentAt == step) silent_ = true;
  if (faults_.noEchoAt == step) noEchoLeft_ = faults_.noEchoTries;
  if (faults_.dropAt == step) Hangup();
}

void HostSim::Ask(int number, const std::string& plainText, LineHandler handler, Step step,
                  bool secret) {
  AskFramed(number, Frame(number), plainText, handler, step, secret);
}

void HostSim::AskFramed(int number, const std::string& frame, const std::string& plainText,
                        LineHandler handler, Step step, bool secret) {
  Enter(step);
  // Enter may just have hung up; the prompt state must then stay cleared.
  if (!online_ || hangupQueued_) return;
  if (faults_.unexpectedPrompt != 0 && step == faults_.unexpectedAt && !unexpectedSent_) {
    unexpectedSent_ = true;
    EmitFrame(faults_.unexpectedPrompt);
  }
  prompt_ = number;
  promptFrame_ = frame;
  promptText_ = plainText;
  handler_ = handler;
  secret_ = secret;
  if (frontEnd_) {
    EmitFrameBytes(frame);
  } else {
    Emit(plainText);
  }
}

void HostSim::RepeatPrompt() {
  if (prompt_ == 0 || activity_ != Activity::Dialogue) return;
  if (frontEnd_) {
    EmitFrameBytes(promptFrame_);
  } else {
    Emit(promptText_);
  }
}

// ---- listings ----

void HostSim::Listing(const std::string& text, LineHandler then, bool nonstop) {
  listing_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    listing_.push_back(text.substr(start, end - start));
    start = end;
  }
  listingThen_ = then;
  nonstop_ = nonstop;
  pageLines_ = 0;
  prompt_ = 0;
  handler_ = nullptr;
  RunListing();
}

void HostSim::RunListing() {
  static const std::string kPause = Frame(418);
  while (!listing_.empty()) {
    if (!online_ || hangupQueued_) return;
    if (data_->pageLength > 0 && !nonstop_ && pageLines_ >= data_->pageLength) {
      Ask(196, "More: (Enter)=yes, (N)o, (NS)non-stop? ", &HostSim::OnMore, step_);
      return;
    }
    std::string line = std::move(listing_.front());
    listing_.pop_front();
    // A line starting with the marker of prompt 418 is a pause, asked even in non-stop mode; the
    // line itself is not sent.
    if (line.compare(0, kPause.size(), kPause) == 0) {
      Ask(418, "\r\nPress (Enter) to continue? ", &HostSim::OnPause, step_);
      return;
    }
    Emit(line);
    ++pageLines_;
  }
  LineHandler then = listingThen_;
  // Cleared first, as the continuation may start another listing.
  listingThen_ = nullptr;
  nonstop_ = false;
  if (then) (this->*then)("");
}

void HostSim::OnMore(const std::string& line) {
  std::string answer;
  for (char c : line)
    if (c != ' ') answer += char(std::toupper(static_cast<unsigned char>(c)));
  if (answer == "N") {
    // Emptying the listing lets RunListing fall through to the continuation, so refusing more
    // lines still moves the dialogue on.
    listing_.clear();
  } else if (answer == "NS") {
    nonstop_ = true;
  }
  pageLines_ = 0;
  RunListing();
}

void HostSim::OnPause(const std::string&) {
  pageLines_ = 0;
  RunListing();
}

// Before a user is known the allowance is 60 minutes; the result never falls below 0.
int HostSim::SecondsLeft() const {
  int minutes = user_ ? user_->minutesPerDay : 60;
  int64_t used = int64_t((now_ - connectTick_) * 10 / 182);
  int64_t left = int64_t(minutes) * 60 - used;
  return left > 0 ? int(left) : 0;
}

int HostSim::MinutesConnected() const {
  // Rounds up: 1 tick and 1092 ticks both count as 1 minute, 1093 as 2.
  return int((now_ - connectTick_ + kTicksPerMinute - 1) / kTicksPerMinute);
}

}  // namespace hostsim
