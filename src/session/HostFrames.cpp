/*
 * Turns the host's byte stream into prompt frames, text lines and replies. The readers keep their
 * progress between calls to Feed, so input may be split anywhere. Numbers go through ParseDecimal,
 * which saturates; a limit one above the valid range therefore lets a caller tell an overflow from
 * the largest valid value. The capture side works in two steps: CaptureLineBuilder delivers a
 * line, and CaptureLinePrompt then reads the prompt number from it.
 */
#include "session/HostFrames.h"

#include <algorithm>
#include <cstring>

#include "session/HostLink.h"
#include "session/HostPrompts.h"

namespace {

bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

}  // namespace

uint32_t ParseDecimal(std::string_view text, size_t* at, uint32_t limit, size_t maxDigits) {
  uint64_t value = 0;
  size_t i = *at;
  for (size_t n = 0; n < maxDigits && i < text.size() && IsDigit(static_cast<uint8_t>(text[i]));
       ++n, ++i) {
    // Clamping at every step keeps the product within 64 bits however many digits come. With limit
    // 65535, "70000" goes 7, 70, 700, 7000, 65535, and further digits leave it there.
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), limit);
  }
  *at = i;
  return static_cast<uint32_t>(value);
}

std::string PromptFrameText(uint16_t n, uint8_t end) {
  return kFrameMarker + std::to_string(n) + static_cast<char>(end);
}

// The marker itself is not checked, only that a digit follows it. A frame numbered 0 cannot be
// told from a failure.
uint16_t ParsePromptFrame(std::string_view text, std::string* frameText, bool* hadText) {
  if (hadText) *hadText = false;
  if (text.size() <= 4 || !IsDigit(static_cast<uint8_t>(text[4]))) return 0;
  size_t i = 4;
  const uint32_t value = ParseDecimal(text, &i, UINT16_MAX);
  if (i < text.size()) {
    const uint8_t end = static_cast<uint8_t>(text[i]);
    if (end != kStx && end != kEtx) return 0;
    if (end == kEtx) {
      std::string t;
      for (size_t j = i + 1; j < text.size() && static_cast<uint8_t>(text[j]) != kStx; ++j) {
        if (t.size() < kScratchText) t.push_back(text[j]);
      }
      if (frameText) *frameText = t;
      if (hadText) *hadText = true;
    }
  }
  return static_cast<uint16_t>(value);
}

void PromptFrameReader::Reset() {
  state_ = State::Search;
  windowLength_ = 0;
  digits_.clear();
  text_.clear();
  hasText_ = false;
  digitsValid_ = true;
  number_ = 0;
  frameBytes_ = 0;
}

// Gives 0 when a byte of the number was not a digit or there were no digits; such a frame still
// completes, with number 0.
uint16_t PromptFrameReader::DigitsValue() const {
  if (!digitsValid_) return 0;
  size_t at = 0;
  return static_cast<uint16_t>(ParseDecimal(digits_, &at, UINT16_MAX));
}

// Number and text stay readable after Frame until a later frame overwrites them. A frame without
// text leaves the old text in place, so HasText() has to be asked first.
PromptFrameReader::Result PromptFrameReader::Feed(uint8_t b) {
  switch (state_) {
    case State::Search:
      window_[windowLength_++] = static_cast<char>(b);
      if (windowLength_ >= 4 && std::memcmp(window_ + windowLength_ - 4, kFrameMarker, 4) == 0) {
        state_ = State::Number;
        digits_.clear();
        digitsValid_ = true;
        hasText_ = false;
        frameBytes_ = 0;
        windowLength_ = 0;
        return Result::Pending;
      }
      if (windowLength_ == sizeof window_ || b == kCr) windowLength_ = 0;
      return Result::Pending;
    case State::Number:
      // The budget covers number and text together: 512 bytes after the marker are taken, and the
      // 513th leaves the switch for the Reset below.
      if (++frameBytes_ > kFrameBudget) break;
      if (b == kStx || b == kEtx) {
        number_ = DigitsValue();
        if (b == kStx) {
          state_ = State::Search;
          return Result::Frame;
        }
        state_ = State::Text;
        text_.clear();
        hasText_ = true;
        return Result::Pending;
      }
      if (!IsDigit(b)) digitsValid_ = false;
      if (digits_.size() < kScratchText) digits_.push_back(static_cast<char>(b));
      return Result::Pending;
    case State::Text:
      if (++frameBytes_ > kFrameBudget) break;
      if (b == kStx) {
        state_ = State::Search;
        return Result::Frame;
      }
      if (text_.size() < kScratchText) text_.push_back(static_cast<char>(b));
      return Result::Pending;
  }
  Reset();
  return Result::Abandoned;
}

LineAssembler::LineAssembler(const char* stop, uint16_t max) : stop_(stop ? stop : ""), max_(max) {}

// Needs a byte just stored, since it looks at the last one. The line end is tested before the
// length, so with max 79 a line of 79 characters and its CR ends normally, while an 80th character
// starts the dropping.
void LineAssembler::AfterAppend() {
  const uint8_t last = static_cast<uint8_t>(line_.back());
  if (last == kCr || last == kFf) {
    state_ = State::Done;
    end_ = End::LineEnd;
    return;
  }
  if (line_.size() > max_) {
    state_ = State::DropToCr;
    return;
  }
  if (!stop_.empty() && line_.find(stop_) != std::string::npos) {
    if (line_.find(static_cast<char>(kStx)) != std::string::npos) {
      state_ = State::Done;
      end_ = End::Stop;
    } else {
      state_ = State::StopTail;
    }
  }
}

bool LineAssembler::Feed(uint8_t b) {
  switch (state_) {
    case State::Collect:
      if (b == kLf) return false;
      if (b == kBs) {
        if (!line_.empty()) line_.pop_back();
        // An erase comes as BS, blank, BS: the first takes the character back here, and the next
        // two states discard input up to the blank and then up to the second BS.
        state_ = State::SwallowBlank;
        return false;
      }
      line_.push_back(static_cast<char>(b));
      AfterAppend();
      break;
    case State::SwallowBlank:
      if (b == ' ') state_ = State::SwallowBs;
      break;
    case State::SwallowBs:
      if (b == kBs) state_ = State::Collect;
      break;
    case State::StopTail:
      // The stop text has come: keep what follows up to the frame's STX.
      if (line_.size() <= max_) {
        line_.push_back(static_cast<char>(b));
      } else if (++dropped_ > kDropBudget) {
        state_ = State::Done;
        end_ = End::Cut;
        break;
      }
      if (b == kStx) {
        state_ = State::Done;
        end_ = End::Stop;
      }
      break;
    case State::DropToCr:
      if (b == kCr || ++dropped_ > kDropBudget) {
        state_ = State::Done;
        end_ = End::Overflow;
      }
      break;
    case State::Done:
      break;
  }
  return state_ == State::Done;
}

void LineAssembler::Finish() {
  if (state_ == State::Done) return;
  // Overflow is kept apart from Cut because Line() then removes the character stored beyond max.
  end_ = state_ == State::DropToCr ? End::Overflow : End::Cut;
  state_ = State::Done;
}

std::string LineAssembler::Line() const {
  std::string out = line_;
  // The CR or FF that ended the line, or the character beyond max, is not part of it.
  if ((end_ == End::LineEnd || end_ == End::Overflow) && !out.empty()) out.pop_back();
  if (out.size() > max_) out.resize(max_);
  return out;
}

void StatusReplyReader::Reset() {
  state_ = State::Bracket;
  record_.clear();
  overlong_ = false;
  sum_ = 0;
}

// The check byte must equal the sum of the record's bytes modulo 256, brackets left out: "[12]c"
// is valid, as 0x31 + 0x32 = 0x63. The record and sum outlive the reply so that Record() can be
// read, hence Reset is needed before the next one.
StatusReplyReader::Result StatusReplyReader::Feed(uint8_t b) {
  switch (state_) {
    case State::Bracket:
      if (b == '[') state_ = State::Record;
      return Result::Pending;
    case State::Record:
      if (b == ']') {
        state_ = State::Check;
        return Result::Pending;
      }
      if (record_.size() < kMaxRecord) {
        record_.push_back(static_cast<char>(b));
        sum_ = static_cast<uint8_t>(sum_ + b);
      } else {
        overlong_ = true;
      }
      return Result::Pending;
    case State::Check: {
      const bool valid = !overlong_ && b == sum_;
      state_ = State::Bracket;
      return valid ? Result::Valid : Result::Invalid;
    }
  }
  return Result::Pending;
}

StatusRecord StatusRecordFields(const std::string& record) {
  // A record shorter than the layout gives shortened or empty fields rather than a read past its
  // end.
  auto field = [&](size_t at, size_t n) {
    return at < record.size() ? std::string(record.c_str() + at, std::min(n, record.size() - at))
                              : std::string();
  };
  StatusRecord f;
  f.conference = field(0, 13);
  f.number = field(13, 5);
  f.fromYou = field(18, 5);
  f.forYou = field(23, 5);
  f.found = field(28, 5);
  // A NUL inside the record would end the text early; keep the fields printable.
  for (std::string* s : {&f.conference, &f.number, &f.fromYou, &f.forYou, &f.found}) {
    for (char& c : *s) {
      if (static_cast<uint8_t>(c) < 0x20) c = ' ';
    }
  }
  return f;
}

int StatusConferenceNumber(const std::string& numberField) {
  size_t i = 0;
  while (i < numberField.size() && numberField[i] == ' ') ++i;
  if (i == numberField.size() || !IsDigit(static_cast<uint8_t>(numberField[i]))) return -1;
  // The limit is 32768, so that 32768 and above come out as -1 while 32767 is still valid; what
  // follows the digits is not looked at.
  const uint32_t v = ParseDecimal(numberField, &i, INT16_MAX + 1);
  return v > INT16_MAX ? -1 : static_cast<int>(v);
}

bool TimeLeftReader::Feed(uint8_t b) {
  if (complete_ || Full()) return complete_;
  reply_.push_back(static_cast<char>(b));
  // An STX before the SOH "SEC" is only stored. Once 79 bytes are in without completion, later
  // bytes are ignored and the reply can no longer complete.
  if (b == kStx && reply_.find("\x01SEC") != std::string::npos) complete_ = true;
  return complete_;
}

int32_t TimeLeftReader::Seconds() const {
  const size_t at = reply_.rfind("\x01SEC");
  if (at == std::string::npos) return 0;
  size_t i = at + 4;
  return static_cast<int32_t>(ParseDecimal(reply_, &i, INT32_MAX));
}

void ConferenceCountReader::Feed(uint8_t b) {
  if (b >= 1 && b <= 127 && reply_.size() < 9) reply_.push_back(static_cast<char>(b));
}

bool ConferenceCountReader::Value(uint16_t* n) const {
  size_t i = 0;
  while (i < reply_.size() && (reply_[i] == ' ' || reply_[i] == '\r' || reply_[i] == '\n')) ++i;
  if (i == reply_.size() || !IsDigit(static_cast<uint8_t>(reply_[i]))) return false;
  // The limit 65536 makes "65536" fail below instead of passing as 65535; *n is then left
  // unchanged.
  const uint32_t v = ParseDecimal(reply_, &i, UINT16_MAX + 1);
  if (v > UINT16_MAX) return false;
  *n = static_cast<uint16_t>(v);
  return true;
}

void CaptureLineBuilder::Clear() {
  line_.clear();
  visible_ = 0;
  esc_ = Esc::None;
}

void CaptureLineBuilder::Count(uint8_t b) {
  switch (esc_) {
    case Esc::Start:
      esc_ = b == '[' ? Esc::Csi : Esc::None;
      return;
    case Esc::Csi:
      // A byte of 0x40..0x7E ends the sequence: in ESC "[1;33m" the digits and the semicolon stay
      // inside it, the "m" closes it, and none of it counts as visible.
      if (b >= 0x40 && b <= 0x7E) esc_ = Esc::None;
      return;
    case Esc::None:
      break;
  }
  if (b == kEsc) {
    esc_ = Esc::Start;
  } else if (b >= 0x20 && b != 0x7F) {
    ++visible_;
  }
}

CaptureLineBuilder::Kind CaptureLineBuilder::Feed(uint8_t b) {
  if (b == kBs) {
    if (!line_.empty()) line_.pop_back();
    // Count again: the byte taken back may have been part of a code.
    const std::string kept = line_;
    Clear();
    for (char c : kept) {
      line_.push_back(c);
      Count(static_cast<uint8_t>(c));
    }
    return Kind::None;
  }
  // An STX on an empty line would otherwise come out below as a blank text line.
  if (b == kStx && line_.empty()) return Kind::None;
  // STX and FF are not stored, so CaptureLinePrompt finds a frame's text running to the end of the
  // line.
  if (b != kStx && b != kFf) {
    line_.push_back(static_cast<char>(b));
    Count(b);
  }
  const bool frame = line_.find(static_cast<char>(kSoh)) != std::string::npos;
  if (b != kLf && b != kStx) {
    // A frame waits for its STX; a long text line goes out in pieces, nothing dropped.
    if (line_.size() >= kMaxBytes) return frame ? Kind::Frame : Kind::Part;
    // This cut waits until an escape sequence is over, so that a colour code is not split between
    // two pieces; only the byte limit above can split one.
    if (!frame && visible_ >= limit_ && esc_ == Esc::None) return Kind::Part;
    return Kind::None;
  }
  if (frame) return Kind::Frame;
  // Only an STX can bring a line here without its LF: "abc" and "abc" CR both become "abc" CR LF.
  if (line_.empty() || line_.back() != '\n') {
    if (line_.empty() || line_.back() != '\r') line_.push_back('\r');
    line_.push_back('\n');
  }
  return Kind::Text;
}

int CaptureLinePrompt(const std::string& line, std::string* frameText) {
  const size_t soh = line.find(static_cast<char>(kSoh));
  if (soh == std::string::npos) return -1;
  size_t i = soh + 4;
  // Three digits at most are read, so "1965" gives 196 and, with the 5 standing where ETX would
  // be, no text. An SOH without digits gives 0, not -1.
  const int v = static_cast<int>(ParseDecimal(line, &i, UINT32_MAX, 3));
  if (frameText) {
    frameText->clear();
    if (i < line.size() && static_cast<uint8_t>(line[i]) == kEtx) {
      for (size_t j = i + 1; j < line.size() && frameText->size() < kScratchText; ++j) {
        if (static_cast<uint8_t>(line[j]) == kStx) break;
        frameText->push_back(line[j]);
      }
    }
  }
  return v;
}

LoginAnswer LoginOutcomeOf(std::string_view received) {
  struct Outcome {
    uint16_t prompt;
    LoginOutcome outcome;
  };
  // The order decides when one text holds several outcome frames.
  static constexpr Outcome kOrder[] = {
      {kLoginDonePrompt, LoginOutcome::LoggedIn},
      {kMainPrompt, LoginOutcome::LoggedIn},
      {kMorePrompt, LoginOutcome::LoggedIn},
      {kUnknownNamePrompt, LoginOutcome::UnknownName},
      {kEnterPrompt, LoginOutcome::LoggedIn},
      {kWrongPasswordPrompt, LoginOutcome::WrongPassword},
      {kSecurityLevelPrompt, LoginOutcome::Refused},
      {kTimeLimitPrompt, LoginOutcome::Refused},
      {kLockedOutPrompt, LoginOutcome::Refused},
      {kConfirmPrompt, LoginOutcome::Confirm},
      {kPasswordPrompt, LoginOutcome::PasswordAsked},
      {kNameInUsePrompt, LoginOutcome::NameInUse},
  };
  LoginAnswer answer;
  if (received.find(static_cast<char>(kStx)) == std::string_view::npos) return answer;
  for (const Outcome& o : kOrder) {
    // The unknown name comes with its text; every other outcome frame without.
    const uint8_t end = o.prompt == kUnknownNamePrompt ? kEtx : kStx;
    // The end byte is part of the search, so the frame of prompt 4 is not found inside that of
    // 457.
    const size_t at = received.find(PromptFrameText(o.prompt, end));
    if (at == std::string_view::npos) continue;
    const size_t stx = received.find(static_cast<char>(kStx), at);
    answer.outcome = o.outcome;
    answer.prompt = o.prompt;
    // The view points into the received text, which must outlive the answer. An unknown-name frame
    // whose STX has not come yet runs to the end of the text.
    answer.frame =
        received.substr(at, stx == std::string_view::npos ? std::string_view::npos : stx - at + 1);
    return answer;
  }
  return answer;
}
