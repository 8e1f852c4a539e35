/*
 * Plays the command side of a modem: bytes typed by a program are gathered after "AT" until the
 * line ends, then run one command at a time, with echo and answers appended to the caller's
 * string. The registers and flags that commands change also govern how later bytes are read and
 * answers are written. A dial command hands the number to the dial handler and ends the reading at
 * once, with no result written here. Type then returns how many bytes it used, so the caller can
 * treat the rest differently.
 */
#include "platform/line/HayesCommand.h"

#include <cctype>
#include <cstdio>

namespace vt {
namespace {

constexpr size_t kLineLimit = 255;

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits at s[*i], or fallback when there are none; large values saturate.
int Number(const std::string& s, size_t* i, int fallback) {
  // A missing number takes the fallback, so "ATE" acts as "ATE0".
  if (*i >= s.size() || !IsDigit(s[*i])) return fallback;
  int v = 0;
  while (*i < s.size() && IsDigit(s[*i])) {
    // Once the value reaches 100000 further digits are dropped but still stepped over, so the
    // value cannot overflow and the index ends behind the whole number.
    if (v < 100000) v = v * 10 + (s[*i] - '0');
    ++*i;
  }
  return v;
}

// The codes do not rise with the speed (38400 gives 28, 57600 gives 18), so they need a table. A
// speed not listed gets 1.
int ConnectCode(uint32_t speed) {
  switch (speed) {
    case 1200:
      return 5;
    case 2400:
      return 10;
    case 4800:
      return 11;
    case 9600:
      return 12;
    case 19200:
      return 14;
    case 38400:
      return 28;
    case 57600:
      return 18;
    case 115200:
      return 19;
    default:
      return 1;
  }
}

}  // namespace

const char* HayesCommand::kIdentification = "Vantrel virtual modem";

HayesCommand::HayesCommand(DialHandler dial) : dial_(std::move(dial)) {
  Reset();
}

// Restores registers and flags only. The line kept for "A/", the selected register and the line
// speed are left as they are.
void HayesCommand::Reset() {
  registers_.fill(0);
  registers_[2] = '+';
  registers_[3] = '\r';
  registers_[4] = '\n';
  registers_[5] = '\b';
  registers_[6] = 2;
  registers_[7] = 20;  // seconds to wait for the far end, well inside a dialer's time-out
  registers_[8] = 2;
  registers_[9] = 6;
  registers_[10] = 14;
  registers_[11] = 95;
  registers_[12] = 50;
  echo_ = true;
  verbal_ = true;
  quiet_ = false;
  resultLevel_ = 4;
}

size_t HayesCommand::Type(const uint8_t* src, size_t n, std::string* out) {
  for (size_t i = 0; i < n; ++i) {
    // Echo sends the byte as received, while parsing uses its low seven bits. The return that ends
    // "ATE0" is still echoed, because echo goes off only when the line runs.
    if (echo_) out->push_back(static_cast<char>(src[i]));
    char c = static_cast<char>(src[i] & 0x7F);
    if (!inLine_) {
      if (sawA_ && Upper(c) == 'T') {
        sawA_ = false;
        inLine_ = true;
        line_.clear();
        overflow_ = false;
      } else if (sawA_ && c == '/') {
        sawA_ = false;
        // "A/" repeats the last line at once, without waiting for a line end.
        if (Execute(lastLine_, out)) return i + 1;
      } else {
        // Another "A" keeps the state, so "AAT" still opens a line; anything else starts over.
        sawA_ = Upper(c) == 'A';
      }
      continue;
    }
    // The line end is whatever register 3 holds now, so a changed value applies from the next line
    // on.
    if (c == static_cast<char>(registers_[3])) {
      inLine_ = false;
      lastLine_ = line_;
      bool dialled = overflow_ ? (Report(HayesResult::kError, out), false) : Execute(line_, out);
      // The bytes behind a dial command are left to the caller: for "ATDT5", a return and "xyz",
      // the result is 6 of 9.
      if (dialled) return i + 1;
    } else if (c == static_cast<char>(registers_[5]) || c == 0x7F) {
      if (!line_.empty()) {
        line_.pop_back();
      } else {
        inLine_ = false;  // rubbed out the "T"
        sawA_ = true;
      }
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      if (line_.size() < kLineLimit) {
        line_.push_back(c);
      } else {
        // A line over the limit is still read to its end, then answered with ERROR and not run.
        overflow_ = true;
      }
    }
  }
  return n;
}

// Gives at most one final result per line and returns true only for a dial. An error stops the
// line, but commands before it stay in force: "ATE0X9" turns echo off and then answers ERROR.
bool HayesCommand::Execute(const std::string& commands, std::string* out) {
  size_t i = 0;
  while (true) {
    while (i < commands.size() && commands[i] == ' ') ++i;
    if (i >= commands.size()) {
      Report(HayesResult::kOk, out);
      return false;
    }
    switch (RunOne(commands, &i, out)) {
      case Step::kNext:
        break;
      case Step::kError:
        Report(HayesResult::kError, out);
        return false;
      case Step::kDone:
        return false;
      case Step::kDialled:
        return true;
    }
  }
}

// Needs *i inside the string. It moves *i past the letter and its parameters, which is how Execute
// finds the next command.
HayesCommand::Step HayesCommand::RunOne(const std::string& s, size_t* i, std::string* out) {
  char c = Upper(s[(*i)++]);
  auto flag = [&](bool* target) {
    int v = Number(s, i, 0);
    if (v > 1) return Step::kError;
    *target = v == 1;
    return Step::kNext;
  };
  switch (c) {
    case 'A':  // nobody rings this line
    case 'O':  // no call to return to
      Number(s, i, 0);
      Report(HayesResult::kNoCarrier, out);
      return Step::kDone;
    case 'D': {
      // Dialling takes the whole rest of the line, so no command can follow it.
      std::string number = DialNumber(s.substr(*i));
      *i = s.size();
      dial_(number);
      return Step::kDialled;
    }
    case 'E':
      return flag(&echo_);
    case 'V':
      return flag(&verbal_);
    case 'Q':
      return flag(&quiet_);
    case 'X': {
      int v = Number(s, i, 0);
      if (v > 7) return Step::kError;
      resultLevel_ = v;
      return Step::kNext;
    }
    case 'Z':
      Number(s, i, 0);
      // The line goes on after the reset, so later commands on it change the fresh settings.
      Reset();
      return Step::kNext;
    case 'H': {
      int v = Number(s, i, 0);
      return v > 1 ? Step::kError : Step::kNext;
    }
    case 'I':
      Number(s, i, 0);
      Info(kIdentification, out);
      return Step::kNext;
    case 'B':
    case 'C':
    case 'F':
    case 'K':
    case 'L':
    case 'M':
    case 'N':
    case 'P':
    case 'R':
    case 'T':
    case 'W':
    case 'Y':
      // Accepted without effect, so a set-up line that contains these still ends in OK.
      Number(s, i, 0);
      return Step::kNext;
    case 'S':
      return RunRegister(s, i, out);
    // Shows the register last selected by an S command, even one on an earlier line.
    case '?': {
      char text[8];
      std::snprintf(text, sizeof text, "%03d", registers_[selected_]);
      Info(text, out);
      return Step::kNext;
    }
    case '&':
    case '\\':
    case '%': {
      if (*i >= s.size() || !std::isalpha(static_cast<unsigned char>(s[*i]))) return Step::kError;
      char what = Upper(s[(*i)++]);
      if (c == '&' && what == 'F') Reset();
      if (c == '&' && what == 'V') ShowSettings(out);
      // Must come before the number is read: what follows "=" is not a command and would otherwise
      // be run as one.
      if (c == '&' && what == 'Z' && *i < s.size() && s[*i] == '=') {
        *i = s.size();  // a stored number: the rest of the line
        return Step::kNext;
      }
      Number(s, i, 0);
      return Step::kNext;
    }
    case '+':
    case '#':  // extended commands run to the next ';'
      while (*i < s.size() && s[*i] != ';') ++*i;
      // Steps over the ";" so that the next command runs: in "AT+X=1;E0" the E0 takes effect.
      if (*i < s.size()) ++*i;
      return Step::kNext;
    default:
      return Step::kError;
  }
}

HayesCommand::Step HayesCommand::RunRegister(const std::string& s, size_t* i, std::string* out) {
  // Without a number the selected register is used: after "ATS7", "ATS=30" sets register 7.
  int reg = Number(s, i, selected_);
  if (reg > 255) return Step::kError;
  selected_ = reg;
  if (*i < s.size() && s[*i] == '=') {
    ++*i;
    // "S7=" with no value stores 0. Values stop at 255, so they always print as three digits.
    int v = Number(s, i, 0);
    if (v > 255) return Step::kError;
    registers_[reg] = v;
  } else if (*i < s.size() && s[*i] == '?') {
    ++*i;
    char text[8];
    std::snprintf(text, sizeof text, "%03d", registers_[reg]);
    Info(text, out);
  }
  return Step::kNext;
}

void HayesCommand::ShowSettings(std::string* out) const {
  char text[160];
  std::snprintf(text, sizeof text, "E%d Q%d V%d X%d", echo_ ? 1 : 0, quiet_ ? 1 : 0,
                verbal_ ? 1 : 0, resultLevel_);
  std::string lines = text;
  for (int r = 0; r <= 12; ++r) {
    // The break falls before registers 0 and 7, giving rows S00 to S06 and S07 to S12.
    std::snprintf(text, sizeof text, "%sS%02d:%03d", r % 7 == 0 ? "\r\n" : " ", r, registers_[r]);
    lines += text;
  }
  Info(lines, out);
}

// Framed by the characters in registers 3 and 4. Unlike Report, this ignores the quiet flag, so
// requested information appears even after Q1.
void HayesCommand::Info(const std::string& text, std::string* out) const {
  char cr = static_cast<char>(registers_[3]), lf = static_cast<char>(registers_[4]);
  *out += cr;
  *out += lf;
  *out += text;
  *out += cr;
  *out += lf;
}

void HayesCommand::Report(HayesResult result, std::string* out) const {
  if (quiet_) return;
  // Lower result levels fold the newer answers into NO CARRIER.
  if (result == HayesResult::kBusy && resultLevel_ < 3) result = HayesResult::kNoCarrier;
  if (result == HayesResult::kNoAnswer && resultLevel_ < 3) result = HayesResult::kNoCarrier;
  // NO DIALTONE is kept at level 2 and from 4 up, but level 3 folds it, while BUSY and NO ANSWER
  // are kept from 3 up.
  if (result == HayesResult::kNoDialtone && resultLevel_ != 2 && resultLevel_ < 4) {
    result = HayesResult::kNoCarrier;
  }
  // Level 0 gives the plain CONNECT without a speed.
  bool withSpeed = result == HayesResult::kConnect && resultLevel_ > 0;
  char cr = static_cast<char>(registers_[3]), lf = static_cast<char>(registers_[4]);
  // A numeric answer has only the character of register 3 behind it and nothing in front: a
  // connection at 9600 gives 12 and a return, where the wordy form is CONNECT 9600/ARQ/V42 between
  // line breaks.
  if (!verbal_) {
    int code = withSpeed ? ConnectCode(lineSpeed_) : static_cast<int>(result);
    *out += std::to_string(code);
    *out += cr;
    return;
  }
  std::string text;
  switch (result) {
    case HayesResult::kOk:
      text = "OK";
      break;
    case HayesResult::kConnect:
      text = "CONNECT";
      break;
    case HayesResult::kRing:
      text = "RING";
      break;
    case HayesResult::kNoCarrier:
      text = "NO CARRIER";
      break;
    case HayesResult::kError:
      text = "ERROR";
      break;
    case HayesResult::kNoDialtone:
      text = "NO DIALTONE";
      break;
    case HayesResult::kBusy:
      text = "BUSY";
      break;
    case HayesResult::kNoAnswer:
      text = "NO ANSWER";
      break;
  }
  // The link is error free (there is no noisy phone line), and the words say so.
  if (withSpeed) text += " " + std::to_string(lineSpeed_) + "/ARQ/V42";
  *out += cr;
  *out += lf;
  *out += text;
  *out += cr;
  *out += lf;
}

// Strips from both ends inwards: T "5551234"; loses the T, the semicolon, the space and then the
// quotes, leaving 5551234. The semicolon must go before the quotes are tested, or the closing one
// would not be last. An empty result is still passed to the dial handler.
std::string HayesCommand::DialNumber(const std::string& rest) {
  size_t b = 0, e = rest.size();
  while (b < e && rest[b] == ' ') ++b;
  // One tone or pulse modifier; a host whose name starts with T or P is dialled as
  // ATDT name, as a number would be.
  if (b < e && (Upper(rest[b]) == 'T' || Upper(rest[b]) == 'P')) ++b;
  while (e > b && (rest[e - 1] == ' ' || rest[e - 1] == ';')) --e;
  while (b < e && rest[b] == ' ') ++b;
  // The length test keeps a single quote mark from counting as both the opening and the closing
  // one.
  if (e - b >= 2 && rest[b] == '"' && rest[e - 1] == '"') {
    ++b;
    --e;
  }
  return rest.substr(b, e - b);
}

}  // namespace vt
