// The escape-sequence half of the screen writer: "ESC [ parameters final" and the
// two- and three-byte escapes (ESC 7, ESC ( 0 ...).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "terminal/ScreenWriterParams.h"

namespace {

constexpr int kLastColumn = kScreenWriterColumns - 1;

}  // namespace

// What REP repeats: the character just written, in the cell before the cursor (read there
// so that the run of plain text stays free of bookkeeping).
uint8_t ScreenWriter::CharBeforeCursor() const {
  const uint8_t* screen = ScreenBuffer();
  if (column_ > 0) return screen[row_ * kScreenRowBytes + 2 * (column_ - 1)];
  if (row_ > 0) return screen[(row_ - 1) * kScreenRowBytes + 2 * (kScreenWriterColumns - 1)];
  return ' ';
}

void ScreenWriter::Answer(const char* text) {
  if (answer_) answer_(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

// A sequence with a final character is applied or, not supported, dropped: it never
// shows as text.
void ScreenWriter::Apply(uint8_t final, const uint8_t* p, const uint8_t* e) {
  if (final == 'm' && ApplySgrPlain(p, e)) return;
  const Params ps(p, e);
  if (final == 'm') {
    ApplySgr(ps);
    return;
  }
  if (final == 't') {
    doorwayActive_ = false;
    return;
  }
  if (ps.intermediate) return;
  if (final == 'h' || final == 'l') {
    ApplyModes(final, ps);
    return;
  }
  if (final == 'n' || final == 'c') {
    ApplyReport(ps, final);
    return;
  }
  if (ps.marker != 0) return;
  if (!ApplyCursor(final, ps)) ApplyEdit(final, ps);
}

// The row that row number n (1-based, 0 and missing as 1) of the host means.
void ScreenWriter::MoveToRow(int n) {
  const int first = originMode_ ? top_ : 0;
  const int last = originMode_ ? bottom_ : lastRow_;
  row_ = std::clamp(first + (n == 0 ? 0 : n - 1), first, last);
}

bool ScreenWriter::ApplyCursor(uint8_t final, const Params& ps) {
  // Up and down stop at the region's edge when the cursor is inside it.
  const int upper = row_ >= top_ ? top_ : 0;
  const int lower = row_ <= bottom_ ? bottom_ : lastRow_;
  switch (final) {
    case 'A':
      row_ = std::max(row_ - ps.Get(0, 1), upper);
      return true;
    case 'B':
      row_ = std::min(row_ + ps.Get(0, 1), lower);
      return true;
    case 'C':
      column_ = std::min(column_ + ps.Get(0, 1), kLastColumn);
      return true;
    case 'D':
      column_ = std::max(column_ - ps.Get(0, 1), 0);
      return true;
    case 'E':
    case 'F':
      row_ =
          final == 'E' ? std::min(row_ + ps.Count(0), lower) : std::max(row_ - ps.Count(0), upper);
      column_ = 0;
      return true;
    case 'G':
    case '`':
      column_ = std::min(ps.Count(0), kScreenWriterColumns) - 1;
      return true;
    case 'd':
      MoveToRow(ps.Get(0, 0));
      return true;
    case 'I':
      // Forward n tab stops (every 8 columns), not past the last column.
      column_ = std::min((column_ / 8 + ps.Count(0)) * 8, kLastColumn);
      return true;
    case 'Z':
      // Back n tab stops, not before column 0.
      column_ = std::max(((column_ + 7) / 8 - ps.Count(0)) * 8, 0);
      return true;
    case 'H':
    case 'f':
      MoveToRow(ps.Get(0, 0));
      column_ = std::min(ps.Count(1), kScreenWriterColumns) - 1;
      return true;
    case 's':
      SaveCursor(false);
      return true;
    case 'u':
      RestoreCursor(false);
      return true;
    default:
      return false;
  }
}

bool ScreenWriter::ApplyEdit(uint8_t final, const Params& ps) {
  switch (final) {
    case 'J':
      EraseInDisplay(ps.Get(0, 0));
      return true;
    case 'K':
      EraseInLine(ps.Get(0, 0));
      return true;
    case 'L':
    case 'M':
      // Lines inserted or deleted at the cursor's row, inside the scroll region.
      if (row_ < top_ || row_ > bottom_) return true;
      if (final == 'L') {
        ScrollRegionDown(row_, bottom_, ps.Count(0));
      } else {
        ScrollRegionUp(row_, bottom_, ps.Count(0));
      }
      column_ = 0;
      return true;
    case '@':
      InsertCells(ps.Count(0));
      return true;
    case 'P':
      DeleteCells(ps.Count(0));
      return true;
    case 'X':
      BlankCells(row_, column_, std::min(column_ + ps.Count(0), kScreenWriterColumns), attribute_);
      return true;
    case 'S':
      ScrollRegionUp(top_, bottom_, ps.Count(0));
      return true;
    case 'T':
      ScrollRegionDown(top_, bottom_, ps.Count(0));
      return true;
    case 'b':
      for (int i = ps.Count(0), c = CharBeforeCursor(); i > 0; --i) StoreOne(c);
      return true;
    case 'r':
      SetRegion(ps.Get(0, 0), ps.Get(1, 0));
      return true;
    default:
      return false;  // not supported: dropped
  }
}

// Of the modes origin mode changes what the writer does and cursor visibility what the
// window shows; the rest (wrap, columns...) are fixed.
void ScreenWriter::ApplyModes(uint8_t final, const Params& ps) {
  if (ps.marker != '?') return;
  for (int i = 0; i < ps.count; ++i) {
    if (ps.Get(i, 0) == 6) {
      originMode_ = final == 'h';
      MoveToRow(1);
      column_ = 0;
    } else if (ps.Get(i, 0) == 25) {
      cursorVisible_ = final == 'h';
    }
  }
}

// The answers hosts probe for: the cursor's cell, the terminal's status, its identity.
void ScreenWriter::ApplyReport(const Params& ps, uint8_t final) {
  if (final == 'c') {
    if (ps.marker == 0 && ps.Get(0, 0) == 0) Answer(kScreenWriterIdentity);
    return;
  }
  if (ps.marker != 0) return;
  if (ps.Get(0, 0) == 5) {
    Answer("\x1b[0n");
  } else if (ps.Get(0, 0) == 6) {
    char text[32];
    const int row = originMode_ ? row_ - top_ : row_;
    std::snprintf(text, sizeof text, "\x1b[%d;%dR", row + 1, column_ + 1);
    Answer(text);
  }
}

void ScreenWriter::ApplyEscape(uint8_t intermediate, uint8_t final) {
  if (intermediate == '(' || intermediate == ')') {
    lineDrawing_[intermediate == ')' ? 1 : 0] = final == '0';
    if (intermediate == ')') g1Chosen_ = true;
    SelectCharset();
    return;
  }
  if (intermediate == '#') {
    if (final == '8') FillWithE();
    return;
  }
  if (intermediate != 0) return;
  switch (final) {
    case '7':
      SaveCursor(true);
      break;
    case '8':
      RestoreCursor(true);
      break;
    case 'D':
      LineFeed();
      break;
    case 'E':
      LineFeed();
      column_ = 0;
      break;
    case 'M':
      ReverseLineFeed();
      break;
    case 'c':
      Reset();
      break;
    default:
      break;  // dropped with its ESC
  }
}
