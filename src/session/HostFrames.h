// The pure readers of the host's bytes: fed one byte at a time, no clock, no line, so
// they are tested and fuzzed directly. The engine (HostLink.cpp, HostQueries.cpp) adds
// the timers and the serial driver around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kScratchText = 79;  // longest frame text kept

// The value of the decimal digits in `text` from *at on (at most `maxDigits` of them),
// clamped to `limit`; *at moves past the digits read. No digit there: 0, *at unchanged.
uint32_t ParseDecimal(std::string_view text, size_t* at, uint32_t limit,
                      size_t maxDigits = SIZE_MAX);

// Marker, decimal n and the end byte (STX or ETX): the frame as the host sends it.
std::string PromptFrameText(uint16_t n, uint8_t end);

// Parses the frame at `text` (which begins with the 4-byte marker) up to `length`
// bytes: the number, or 0 when no digit follows or the digits end in anything but STX
// or ETX (or the end). After ETX the text up to STX (at most 79) goes to *frameText
// and *hadText is set. Values beyond 65535 saturate.
uint16_t ParsePromptFrame(std::string_view text, std::string* frameText, bool* hadText);

// Marker search, number and text of one prompt frame.
class PromptFrameReader {
 public:
  enum class Result { Pending, Frame, Abandoned };

  void Reset();
  Result Feed(uint8_t b);
  // The marker has been seen and the frame is not complete yet.
  bool InFrame() const { return state_ != State::Search; }
  uint16_t Number() const { return number_; }
  bool HasText() const { return hasText_; }
  const std::string& Text() const { return text_; }

  // Bytes inside one frame before it is given up as garbage (a frame never ends).
  static constexpr size_t kFrameBudget = 512;

 private:
  enum class State { Search, Number, Text };
  State state_ = State::Search;
  char window_[80] = {};
  size_t windowLength_ = 0;
  std::string digits_;
  std::string text_;
  bool hasText_ = false;
  bool digitsValid_ = true;
  uint16_t number_ = 0;
  size_t frameBytes_ = 0;

  uint16_t DigitsValue() const;
};

// The line assembly of HostReadLine.
class LineAssembler {
 public:
  LineAssembler(const char* stop, uint16_t max);
  // Feeds one byte; true when the read has ended (the line is in Line()).
  bool Feed(uint8_t b);
  // No more bytes (time-out or carrier loss): ends with what is stored.
  void Finish();
  bool Done() const { return state_ == State::Done; }
  // The result: at most max characters.
  std::string Line() const;

  // Bytes dropped after an over-long line or after a stop text before giving up.
  static constexpr size_t kDropBudget = 4096;

 private:
  enum class State { Collect, SwallowBlank, SwallowBs, StopTail, DropToCr, Done };
  enum class End { None, LineEnd, Overflow, Stop, Cut };
  std::string stop_;
  size_t max_;
  std::string line_;
  State state_ = State::Collect;
  End end_ = End::None;
  size_t dropped_ = 0;

  void AfterAppend();
};

// The reply to the status request: "[", the record, "]", a check byte.
class StatusReplyReader {
 public:
  enum class Result { Pending, Valid, Invalid };
  static constexpr size_t kMaxRecord = 36;

  void Reset();
  Result Feed(uint8_t b);
  bool SawBracket() const { return state_ != State::Bracket; }
  const std::string& Record() const { return record_; }

 private:
  enum class State { Bracket, Record, Check };
  State state_ = State::Bracket;
  std::string record_;
  bool overlong_ = false;
  uint8_t sum_ = 0;
};

// The five fields of a status record, as received (fixed-width text).
struct StatusRecord {
  std::string conference;  // 13
  std::string number;      // 5
  std::string fromYou;     // 5
  std::string forYou;      // 5
  std::string found;       // 5
};
StatusRecord StatusRecordFields(const std::string& record);
// The decimal value of the conference number field; -1 when it holds no number.
int StatusConferenceNumber(const std::string& numberField);

// The reply to the time-left request: SOH "SEC" seconds STX, other bytes before it.
class TimeLeftReader {
 public:
  static constexpr size_t kMaxReply = 79;
  // True when the reply is complete.
  bool Feed(uint8_t b);
  bool Full() const { return reply_.size() >= kMaxReply; }
  bool Complete() const { return complete_; }
  int32_t Seconds() const;

 private:
  std::string reply_;
  bool complete_ = false;
};

// The reply to the conference count request: digits, no frame.
class ConferenceCountReader {
 public:
  void Reset() { reply_.clear(); }
  void Feed(uint8_t b);
  bool Empty() const { return reply_.empty(); }
  // The count; false when the reply is not a number of 0..65535.
  bool Value(uint16_t* n) const;

 private:
  std::string reply_;
};

// Builds the lines of a listing capture.
class CaptureLineBuilder {
 public:
  // Part: a piece of a longer line, to be stored as it is; the line goes on.
  enum class Kind { None, Frame, Text, Part };
  // `limit` counts the characters a line shows: colour codes and other escape
  // sequences do not count, so a coloured line keeps its end.
  explicit CaptureLineBuilder(uint16_t limit) : limit_(limit) {}
  // Feeds one byte; a completed line (or piece) is in Line() until Clear().
  Kind Feed(uint8_t b);
  std::string& Line() { return line_; }
  void Clear();

  // Bytes a line may hold whatever it shows (a frame, a run of escape codes).
  static constexpr size_t kMaxBytes = 512;

 private:
  enum class Esc { None, Start, Csi };
  void Count(uint8_t b);

  uint16_t limit_;
  std::string line_;
  size_t visible_ = 0;
  Esc esc_ = Esc::None;
};

// The prompt number of a capture line that contains SOH: up to three digits from four
// bytes after the SOH; -1 when the line holds no SOH. The frame's text (after ETX) goes
// to *frameText when given.
int CaptureLinePrompt(const std::string& line, std::string* frameText);

// What the host's answer to the login's name or password says: the first of the
// outcome frames found in the received text, looked for in a fixed order (a text that
// holds no STX yet says nothing).
enum class LoginOutcome {
  None,           // no outcome yet: keep reading
  LoggedIn,       // 296, 396, 196 or 418
  WrongPassword,  // 92
  UnknownName,    // 208, with the name as its text
  NameInUse,      // 10: the host ends the call
  Confirm,        // 598: answered "Y"
  PasswordAsked,  // 148
  Refused,        // 4, 6 or 457: the host ends the call
};
struct LoginAnswer {
  LoginOutcome outcome = LoginOutcome::None;
  uint16_t prompt = 0;
  std::string_view frame;  // within the received text: the frame up to its STX
};
LoginAnswer LoginOutcomeOf(std::string_view received);
