#include "terminal/ScreenWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

alignas(64) uint8_t ScreenBuffer[kTerminalRows * kScreenRowBytes];
alignas(64) uint8_t DirtyMap[kTerminalRows][kScreenWriterColumns];
uint8_t ScrollCount;
bool DoorwayActive;

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kLastColumn = kScreenWriterColumns - 1;

// Bytes stored as characters; the others are control characters.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = true;
  for (int c : {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B}) t[c] = false;
  return t;
}();

// Bytes that may still belong to an unfinished sequence at the end of a read.
inline bool IsHoldByte(uint8_t c) {
  return (c >= '0' && c <= ';') || c == '[';
}

}  // namespace

void ScreenWriter::Init(uint8_t* buffer, int rows) {
  rows = std::clamp(rows, 1, kScreenWriterMaxRows);
  buffer_ = buffer;
  lastRow_ = rows - 1;
  pendingLength_ = 0;
  // A cursor from a taller screen must not point outside the new one.
  row_ = std::min(row_, lastRow_);
  savedRow_ = std::min(savedRow_, lastRow_);
}

void ScreenWriter::SetCursor(int row, int column) {
  row_ = std::clamp(row, 0, std::max(lastRow_, 0));
  column_ = std::clamp(column, 0, kLastColumn);
}

void ScreenWriter::MarkRow(int row) {
  if (row < kTerminalRows) DirtyMap[row][0] = 1;
}

void ScreenWriter::Scroll() {
  std::memmove(buffer_, buffer_ + kScreenRowBytes, static_cast<size_t>(lastRow_) * kScreenRowBytes);
  uint8_t* bottom = buffer_ + lastRow_ * kScreenRowBytes;
  for (int c = 0; c < kScreenWriterColumns; ++c) {
    bottom[2 * c] = ' ';
    bottom[2 * c + 1] = kDefaultAttribute;
  }
  // Saturate rather than wrap: a wrapped count would hide a whole screen of scrolling.
  if (ScrollCount < 255) ++ScrollCount;
}

void ScreenWriter::LineFeed() {
  if (row_ < lastRow_) {
    ++row_;
  } else {
    Scroll();
  }
}

void ScreenWriter::ClearScreen() {
  uint8_t row[kScreenRowBytes];
  for (int c = 0; c < kScreenWriterColumns; ++c) {
    row[2 * c] = 0;
    row[2 * c + 1] = attribute_;
  }
  for (int r = 0; r <= lastRow_; ++r) {
    std::memcpy(buffer_ + r * kScreenRowBytes, row, sizeof row);
    MarkRow(r);
  }
  row_ = 0;
  column_ = 0;
}

void ScreenWriter::ClearToEndOfLine() {
  uint8_t* cell = buffer_ + row_ * kScreenRowBytes;
  for (int c = column_; c < kScreenWriterColumns; ++c) {
    cell[2 * c] = ' ';
    cell[2 * c + 1] = attribute_;
  }
  MarkRow(row_);
}

// Stores the run of plain characters at p, up to the end of the cursor's row; returns
// the first byte not taken. The hot path of a host stream.
const uint8_t* ScreenWriter::StoreRun(const uint8_t* p, const uint8_t* end) {
  const int room = kScreenWriterColumns - column_;
  const uint8_t* stop = p + std::min<ptrdiff_t>(room, end - p);
  const uint8_t attribute = attribute_;
  uint8_t* cell = buffer_ + row_ * kScreenRowBytes + column_ * 2;
  const uint8_t* q = p;
  while (q < stop && kPlain[*q]) ++q;
  const int n = static_cast<int>(q - p);
  for (int i = 0; i < n; ++i) {
    cell[2 * i] = p[i];
    cell[2 * i + 1] = attribute;
  }
  if (row_ < kTerminalRows) std::memset(&DirtyMap[row_][column_], 1, static_cast<size_t>(n));
  column_ += n;
  if (column_ > kLastColumn) {
    column_ = 0;
    LineFeed();
  }
  return q;
}

void ScreenWriter::Run(const uint8_t* p, const uint8_t* end) {
  if (buffer_ == nullptr) return;
  while (p < end) {
    if (kPlain[*p]) {
      p = StoreRun(p, end);
      continue;
    }
    const uint8_t c = *p++;
    switch (c) {
      case 0x00:
        return;
      case 0x07:
      case 0x1A:
        break;
      case 0x08:
        if (column_ > 0) --column_;
        break;
      case 0x09:
        column_ = (column_ / 8 + 1) * 8;
        if (column_ > kLastColumn) {
          column_ = 0;
          LineFeed();
        }
        break;
      case 0x0A:
        LineFeed();
        break;
      case 0x0D:
        column_ = 0;
        break;
      case kEsc:
        p = Escape(p, end);
        break;
      default:
        break;  // plain characters were taken above
    }
  }
}

// p points just after the ESC; returns where writing resumes.
const uint8_t* ScreenWriter::Escape(const uint8_t* p, const uint8_t* end) {
  if (p == end) return p;
  const uint8_t next = *p;
  if (next == '[') return Sequence(p + 1, end);
  // A control character after ESC acts as usual (a zero still ends the text).
  if (next <= kEsc) return p;
  return p + 1;
}

void ScreenWriter::WriteText(const char* text) {
  if (text == nullptr) return;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  Run(p, p + std::strlen(text));
}

void ScreenWriter::FlushPending() {
  // Reset first: the run may not come back here, and the buffer is ours to reuse.
  uint8_t copy[kPendingSequenceMax];
  const size_t n = pendingLength_;
  std::memcpy(copy, pending_, n);
  pendingLength_ = 0;
  Run(copy, copy + n);
}

void ScreenWriter::WriteBlock(const uint8_t* bytes, size_t n) {
  if (n == 0 || bytes == nullptr) return;
  // A zero byte ends the text of this read: nothing after it is shown or held.
  bool zeroEnded = false;
  if (const void* zero = std::memchr(bytes, 0, n)) {
    n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
    zeroEnded = true;
  }
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + n;
  if (pendingLength_ > 0) {
    while (p < end) {
      const uint8_t c = *p++;
      pending_[pendingLength_++] = c;
      if (!IsHoldByte(c) || pendingLength_ >= kPendingSequenceMax) {
        FlushPending();
        break;
      }
    }
    if (pendingLength_ > 0) {
      // Still unfinished: wait for the next read, unless the zero ended it.
      if (zeroEnded) FlushPending();
      return;
    }
  }
  const uint8_t* cut = end;
  if (!zeroEnded) {
    // Hold the sequence back: its end may arrive in the next read.
    if (const void* last = memrchr(p, kEsc, static_cast<size_t>(end - p))) {
      const auto* q = static_cast<const uint8_t*>(last);
      const uint8_t* t = q + 1;
      while (t < end && IsHoldByte(*t)) ++t;
      const size_t tail = static_cast<size_t>(end - q);
      if (t == end && tail <= kPendingSequenceMax) {
        std::memcpy(pending_, q, tail);
        pendingLength_ = tail;
        cut = q;
      }
    }
  }
  Run(p, cut);
}

void ScreenWriter::WriteChar(uint8_t c) {
  if (pendingLength_ == 0) {
    if (c == kEsc) {
      pending_[0] = c;
      pendingLength_ = 1;
    } else {
      Run(&c, &c + 1);
    }
    return;
  }
  pending_[pendingLength_++] = c;
  if (IsHoldByte(c) && pendingLength_ <= 120) return;
  FlushPending();
}

ScreenWriter& TheScreenWriter() {
  static ScreenWriter writer;
  return writer;
}

void ScreenWriterInit(uint8_t* buffer, int rows) {
  TheScreenWriter().Init(buffer, rows);
}
void ScreenWriterSetCursor(int row, int column) {
  TheScreenWriter().SetCursor(row, column);
}
int ScreenWriterCursorRow() {
  return TheScreenWriter().CursorRow();
}
int ScreenWriterCursorColumn() {
  return TheScreenWriter().CursorColumn();
}
void WriteText(const char* text) {
  TheScreenWriter().WriteText(text);
}
void WriteBlock(const uint8_t* bytes, size_t n) {
  TheScreenWriter().WriteBlock(bytes, n);
}
void WriteChar(uint8_t c) {
  TheScreenWriter().WriteChar(c);
}
