// The control-sequence half of the screen writer: "ESC [ parameters final".
#include <algorithm>
#include <array>

#include "terminal/ScreenWriter.h"

namespace {

struct SgrEntry {
  uint8_t andMask;
  uint8_t orMask;
};

// ANSI colour number 0-7 to the PC's colour bits (red and blue swap places).
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr auto kSgrTable = [] {
  std::array<SgrEntry, 48> t{};
  for (auto& e : t) e = {0xFF, 0x00};
  t[0] = {0x00, 0x07};
  t[1] = {0xFF, 0x08};
  t[4] = {0xF8, 0x01};  // the PC shows underline as blue
  t[5] = {0xFF, 0x80};
  t[7] = {0xF8, 0x70};
  t[8] = {0x88, 0x00};
  for (int i = 0; i < 8; ++i) {
    t[30 + i] = {0xF8, kPcColour[i]};
    t[40 + i] = {0x8F, static_cast<uint8_t>(kPcColour[i] << 4)};
  }
  return t;
}();

inline bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Reads a run of digits at p; numbers are kept modulo 256. Returns false for no digit.
bool ReadNumber(const uint8_t*& p, const uint8_t* end, int* value) {
  int v = 0;
  const uint8_t* start = p;
  while (p < end && IsDigit(*p)) v = (v * 10 + (*p++ - '0')) & 0xFF;
  *value = v;
  return p != start;
}

// The "n" shape: digits or nothing. A missing number counts as missingValue.
bool SingleNumber(const uint8_t* p, const uint8_t* end, int missingValue, int* n) {
  if (!ReadNumber(p, end, n)) *n = missingValue;
  return p == end;
}

}  // namespace

// Rejected when the parameters lack the shape the final character needs; a final that is
// not supported at all abandons the sequence like a break in it.
ScreenWriter::Outcome ScreenWriter::Apply(uint8_t final, const uint8_t* p, const uint8_t* e) {
  int n = 0;
  switch (final) {
    case 'A':
      if (!SingleNumber(p, e, 1, &n)) return Outcome::kRejected;
      row_ = std::max(row_ - n, 0);
      return Outcome::kDone;
    case 'B':
      if (!SingleNumber(p, e, 1, &n)) return Outcome::kRejected;
      row_ = std::min(row_ + n, lastRow_);
      return Outcome::kDone;
    case 'C':
      if (!SingleNumber(p, e, 1, &n)) return Outcome::kRejected;
      column_ = std::min(column_ + n, kScreenWriterColumns - 1);
      return Outcome::kDone;
    case 'D':
      if (!SingleNumber(p, e, 1, &n)) return Outcome::kRejected;
      column_ = std::max(column_ - n, 0);
      return Outcome::kDone;
    case 'H':
    case 'f': {
      int r = 0;
      int c = 0;
      ReadNumber(p, e, &r);
      if (p < e) {
        if (*p++ != ';' || !ReadNumber(p, e, &c) || p != e) return Outcome::kRejected;
      }
      row_ = r == 0 ? 0 : std::min(r, lastRow_ + 1) - 1;
      column_ = c == 0 ? 0 : std::min(c, kScreenWriterColumns) - 1;
      return Outcome::kDone;
    }
    case 'J':
      if (!SingleNumber(p, e, 1, &n) || n != 2) return Outcome::kRejected;
      ClearScreen();
      return Outcome::kDone;
    case 'K':
      ClearToEndOfLine();
      return Outcome::kDone;
    case 'm': {
      for (const uint8_t* q = p; q < e; ++q) {
        if (!IsDigit(*q) && *q != ';') return Outcome::kRejected;
      }
      for (;;) {
        if (!ReadNumber(p, e, &n)) {
          attribute_ = kDefaultAttribute;
        } else if (n < static_cast<int>(kSgrTable.size())) {
          attribute_ =
              static_cast<uint8_t>((attribute_ & kSgrTable[n].andMask) | kSgrTable[n].orMask);
        }
        if (p == e) return Outcome::kDone;
        ++p;  // the ";"
      }
    }
    case 's':
      savedRow_ = row_;
      savedColumn_ = column_;
      return Outcome::kDone;
    case 'u':
      row_ = std::min(savedRow_, lastRow_);
      column_ = savedColumn_;
      return Outcome::kDone;
    case 't':
      doorwayActive_ = false;
      return Outcome::kDone;
    case 'h':
    case 'l':
    case 'p':
      return Outcome::kDone;
    default:
      return Outcome::kAbandoned;
  }
}
