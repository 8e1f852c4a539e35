#include "terminal/ScreenWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kLastColumn = kScreenWriterColumns - 1;

constexpr uint8_t kCan = 0x18;
constexpr uint8_t kDel = 0x7F;

// Bytes stored as characters; the others are control characters. ENQ, VT, FF, CAN and
// DEL are control bytes to every terminal: hosts send them as such (CAN aborts a
// transfer), so they show as blanks. The other C0 bytes keep their CP437 glyphs, which
// BBS art draws with, and SOH must stay: the host's front-end marker begins with it.
// SO and SI are glyphs too until the host chooses a G1 character set.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = true;
  for (int c :
       {0x00, 0x05, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x18, 0x1A, 0x1B, 0x7F})
    t[c] = false;
  return t;
}();

// The line-drawing set: "_" to "~" become CP437's box and symbol characters.
constexpr auto kLineDrawing = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c);
  const uint8_t drawn[] = {' ',  0x04, 0xB1, ' ',  ' ',  ' ',  ' ',  0xF8, 0xF1, ' ', ' ',
                           0xD9, 0xBF, 0xDA, 0xC0, 0xC5, 0xC4, 0xC4, 0xC4, 0xC4, '_', 0xC3,
                           0xB4, 0xC1, 0xC2, 0xB3, 0xF3, 0xF2, 0xE3, 0xD8, 0x9C, 0xFA};
  for (int i = 0; i < 32; ++i) t['_' + i] = drawn[i];
  return t;
}();

// Bytes a control sequence skips over on its way to the final character: parameters,
// intermediates and (ignored) bytes above the final characters' range.
inline bool IsParameter(uint8_t c) {
  return (c >= 0x20 && c <= 0x3F) || c > '~';
}

// esc points at an ESC. Returns the byte that settles what the sequence is: the one after
// the ESC and its intermediates unless that is "[", else the first byte that is not a
// parameter, or the byte that makes the sequence too long. Null while every byte up to
// end leaves it open; the same answer for the same bytes, however they were split.
const uint8_t* SequenceDecider(const uint8_t* esc, const uint8_t* end) {
  const uint8_t* p = esc + 1;
  if (p == end) return nullptr;
  if (*p != '[') {
    for (; p < end; ++p) {
      if (*p < 0x20 || *p > 0x2F || p - esc + 1 >= kSequenceMax) return p;
    }
    return nullptr;
  }
  for (const uint8_t* q = p + 1; q < end; ++q) {
    if (!IsParameter(*q) || q - esc + 1 >= kSequenceMax) return q;
  }
  return nullptr;
}

}  // namespace

void ScreenWriter::Init(int rows) {
  Init(screenBuffer_, rows);
}

void ScreenWriter::Init(uint8_t* buffer, int rows) {
  const bool own = buffer == screenBuffer_;
  rows = std::clamp(rows, 1, own ? kTerminalRows : kScreenWriterMaxRows);
  buffer_ = own ? nullptr : buffer;
  if (own && row_ > rows - 1) {
    const int gone = row_ - (rows - 1);
    std::memmove(screenBuffer_, screenBuffer_ + gone * kScreenRowBytes,
                 static_cast<size_t>(rows) * kScreenRowBytes);
    row_ -= gone;
    savedRow_ = std::max(0, savedRow_ - gone);
    for (int r = 0; r < rows; ++r) MarkRow(r);
  }
  lastRow_ = rows - 1;
  top_ = 0;
  bottom_ = lastRow_;
  pendingLength_ = 0;
  // A cursor from a taller screen must not point outside the new one.
  row_ = std::min(row_, lastRow_);
  savedRow_ = std::min(savedRow_, lastRow_);
}

void ScreenWriter::ClearBuffers() {
  std::memset(screenBuffer_, 0, sizeof screenBuffer_);
  std::memset(dirtyMap_, 0, sizeof dirtyMap_);
}

void ScreenWriter::EraseFrom(int row, int column) {
  SetCursor(row, column);
  for (int r = row_; r <= lastRow_; ++r) {
    BlankCells(r, r == row_ ? column_ : 0, kScreenWriterColumns, kDefaultAttribute);
  }
}

void ScreenWriter::SetCursor(int row, int column) {
  row_ = std::clamp(row, 0, std::max(lastRow_, 0));
  column_ = std::clamp(column, 0, kLastColumn);
}

void ScreenWriter::MarkRow(int row) {
  if (row < kTerminalRows) dirtyMap_[row][0] = 1;
}

void ScreenWriter::MarkRows(int from, int to) {
  for (int r = from; r <= to; ++r) MarkRow(r);
}

// Cells [from, to) of the row become blanks; the row is marked for a full redraw.
void ScreenWriter::BlankCells(int row, int from, int to, uint8_t attribute) {
  uint8_t* cell = Buffer() + row * kScreenRowBytes;
  for (int c = from; c < to; ++c) {
    cell[2 * c] = ' ';
    cell[2 * c + 1] = attribute;
  }
  MarkRow(row);
}

// The whole screen moves up a line; the window follows it through ScrollCount.
void ScreenWriter::Scroll() {
  uint8_t* buffer = Buffer();
  if (lineLeaves_) lineLeaves_(buffer);
  std::memmove(buffer, buffer + kScreenRowBytes, static_cast<size_t>(lastRow_) * kScreenRowBytes);
  uint8_t* bottom = buffer + lastRow_ * kScreenRowBytes;
  for (int c = 0; c < kScreenWriterColumns; ++c) {
    bottom[2 * c] = ' ';
    bottom[2 * c + 1] = kDefaultAttribute;
  }
  // Saturate rather than wrap: a wrapped count would hide a whole screen of scrolling.
  if (scrollCount_ < 255) ++scrollCount_;
}

// Rows top..bottom move up n lines inside themselves; the rows are redrawn, since the
// window's view moves only whole screens.
void ScreenWriter::ScrollRegionUp(int top, int bottom, int n) {
  if (top == 0 && bottom == lastRow_) {
    for (int i = 0; i < n && i <= lastRow_; ++i) Scroll();
    return;
  }
  n = std::min(n, bottom - top + 1);
  uint8_t* buffer = Buffer();
  if (lineLeaves_ && top == 0) {
    for (int i = 0; i < n; ++i) lineLeaves_(buffer + i * kScreenRowBytes);
  }
  std::memmove(buffer + top * kScreenRowBytes, buffer + (top + n) * kScreenRowBytes,
               static_cast<size_t>(bottom - top + 1 - n) * kScreenRowBytes);
  for (int r = bottom - n + 1; r <= bottom; ++r)
    BlankCells(r, 0, kScreenWriterColumns, kDefaultAttribute);
  MarkRows(top, bottom);
}

void ScreenWriter::ScrollRegionDown(int top, int bottom, int n) {
  n = std::min(n, bottom - top + 1);
  uint8_t* buffer = Buffer();
  std::memmove(buffer + (top + n) * kScreenRowBytes, buffer + top * kScreenRowBytes,
               static_cast<size_t>(bottom - top + 1 - n) * kScreenRowBytes);
  for (int r = top; r < top + n; ++r) BlankCells(r, 0, kScreenWriterColumns, kDefaultAttribute);
  MarkRows(top, bottom);
}

// At the region's bottom the region scrolls; below it the cursor stops at the last row.
void ScreenWriter::LineFeed() {
  if (row_ == bottom_) {
    ScrollRegionUp(top_, bottom_, 1);
  } else if (row_ < lastRow_) {
    ++row_;
  }
}

void ScreenWriter::ReverseLineFeed() {
  if (row_ == top_) {
    ScrollRegionDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

// The cursor moves n columns right; past the last column it starts the next row.
void ScreenWriter::NextColumn(int n) {
  column_ += n;
  if (column_ > kLastColumn) {
    column_ = 0;
    LineFeed();
  }
}

// Rows below the last one holding text are not reported: a cleared screen cleared again
// gives nothing, and a short menu gives its own lines only.
void ScreenWriter::ReportClearedRows() {
  int last = -1;
  for (int r = 0; r <= lastRow_; ++r) {
    const uint8_t* cell = Buffer() + r * kScreenRowBytes;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      if (cell[2 * c] != 0 && cell[2 * c] != ' ') {
        last = r;
        break;
      }
    }
  }
  for (int r = 0; r <= last; ++r) lineLeaves_(Buffer() + r * kScreenRowBytes);
}

void ScreenWriter::ClearScreen() {
  if (lineLeaves_) ReportClearedRows();
  uint8_t row[kScreenRowBytes];
  for (int c = 0; c < kScreenWriterColumns; ++c) {
    row[2 * c] = 0;
    row[2 * c + 1] = attribute_;
  }
  for (int r = 0; r <= lastRow_; ++r) {
    std::memcpy(Buffer() + r * kScreenRowBytes, row, sizeof row);
    MarkRow(r);
  }
  row_ = 0;
  column_ = 0;
}

// Stores the run of plain characters at p, up to the end of the cursor's row; returns
// the first byte not taken. The hot path of a host stream.
const uint8_t* ScreenWriter::StoreRun(const uint8_t* p, const uint8_t* end) {
  const int room = kScreenWriterColumns - column_;
  const uint8_t* stop = p + std::min<ptrdiff_t>(room, end - p);
  const uint8_t attribute = attribute_;
  uint8_t* cell = Buffer() + row_ * kScreenRowBytes + column_ * 2;
  const uint8_t* q = p;
  while (q < stop && kPlain[*q]) ++q;
  const int n = static_cast<int>(q - p);
  if (charMap_ == nullptr) {
    for (int i = 0; i < n; ++i) {
      cell[2 * i] = p[i];
      cell[2 * i + 1] = attribute;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      cell[2 * i] = charMap_[p[i]];
      cell[2 * i + 1] = attribute;
    }
  }
  if (row_ < kTerminalRows) std::memset(&dirtyMap_[row_][column_], 1, static_cast<size_t>(n));
  NextColumn(n);
  return q;
}

// A NUL or an undrawn control byte from the host: a blank cell, as the PC shows
// character 0, and the text goes on. Stored as a space so that nothing reading the screen
// takes it for an unwritten cell.
void ScreenWriter::StoreOne(uint8_t c) {
  uint8_t* cell = Buffer() + row_ * kScreenRowBytes + column_ * 2;
  cell[0] = c;
  cell[1] = attribute_;
  if (row_ < kTerminalRows) dirtyMap_[row_][column_] = 1;
  NextColumn(1);
}

void ScreenWriter::SelectCharset() {
  charMap_ = lineDrawing_[shift_] ? kLineDrawing.data() : nullptr;
}

// Interprets [p, end); a sequence still open at the end is held in pending_.
void ScreenWriter::Run(const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    if (kPlain[*p]) {
      p = StoreRun(p, end);
      continue;
    }
    switch (*p) {
      case kCan:
      case kDel:
        StoreOne(glyphs_ ? *p : ' ');  // SGR 11 asks for the glyph
        break;
      case 0x00:
      case 0x05:
      case 0x0B:
      case 0x0C:
        StoreOne(' ');
        break;
      case 0x08:
        if (column_ > 0) --column_;
        break;
      case 0x09:
        NextColumn((column_ / 8 + 1) * 8 - column_);
        break;
      case 0x0A:
        LineFeed();
        break;
      case 0x0D:
        column_ = 0;
        break;
      case 0x0E:
      case 0x0F:
        // Shifts once the host has chosen a G1 set; until then BBS art's glyphs.
        if (!g1Chosen_) {
          StoreOne(*p);
          break;
        }
        shift_ = *p == 0x0E ? 1 : 0;
        SelectCharset();
        break;
      case kEsc:
        if (const uint8_t* next = Escape(p, end)) {
          p = next;
          continue;
        }
        pendingLength_ = static_cast<size_t>(end - p);
        std::memcpy(pending_, p, pendingLength_);
        return;
      default:
        break;  // bell and end-of-file are ignored
    }
    ++p;
  }
}

// esc points at an ESC; returns where writing resumes, or null while the sequence is open.
const uint8_t* ScreenWriter::Escape(const uint8_t* esc, const uint8_t* end) {
  const uint8_t* decider = SequenceDecider(esc, end);
  if (decider == nullptr) return nullptr;
  if (esc[1] != '[') {
    // A control character after ESC (and its intermediates) acts as usual; a final
    // character completes the sequence, which is applied or dropped, never shown.
    if (*decider < 0x20) return decider;
    if (decider - esc + 1 >= kSequenceMax && *decider <= 0x2F) return decider + 1;
    ApplyEscape(decider - esc >= 2 ? esc[1] : 0, *decider);
    return decider + 1;
  }
  const uint8_t* params = esc + 2;
  const uint8_t final = *decider;
  // Broken off or too long: the parameters show as text.
  if (final < 0x40 || IsParameter(final)) return params;
  Apply(final, params, decider);
  return decider + 1;
}

// Adds bytes to the held sequence until it is settled, then writes it; returns the first
// byte not taken. A settling ESC starts the next held sequence.
const uint8_t* ScreenWriter::TakePending(const uint8_t* p, const uint8_t* end) {
  while (p < end && pendingLength_ > 0) {
    pending_[pendingLength_++] = *p++;
    if (SequenceDecider(pending_, pending_ + pendingLength_) == nullptr) continue;
    // Copied first: the run may hold a new sequence in pending_.
    uint8_t copy[kSequenceMax];
    const size_t n = pendingLength_;
    std::memcpy(copy, pending_, n);
    pendingLength_ = 0;
    Run(copy, copy + n);
  }
  return p;
}

void ScreenWriter::WriteBlock(const uint8_t* bytes, size_t n) {
  if (n == 0 || bytes == nullptr) return;
  const uint8_t* end = bytes + n;
  const uint8_t* p = TakePending(bytes, end);
  Run(p, end);
}

void ScreenWriter::WriteChar(uint8_t c) {
  WriteBlock(&c, 1);
}

void ScreenWriter::WriteText(const char* text) {
  if (text == nullptr) return;
  WriteBlock(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

ScreenWriter& TheScreenWriter() {
  static ScreenWriter writer;
  return writer;
}

void ScreenWriterInit(int rows) {
  TheScreenWriter().Init(rows);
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

size_t WriteBlockUntilDoorEnds(const uint8_t* bytes, size_t n) {
  ScreenWriter& writer = TheScreenWriter();
  if (!writer.DoorwayActive()) {
    WriteBlock(bytes, n);
    return n;
  }
  // Cut after every "t": the screen is the same however a stream is cut.
  size_t done = 0;
  while (done < n && writer.DoorwayActive()) {
    const void* t = std::memchr(bytes + done, 't', n - done);
    const size_t piece =
        t ? static_cast<size_t>(static_cast<const uint8_t*>(t) - bytes) + 1 - done : n - done;
    writer.WriteBlock(bytes + done, piece);
    done += piece;
  }
  return done;
}
