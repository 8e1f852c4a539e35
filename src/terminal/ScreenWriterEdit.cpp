// Erasing, inserting and deleting, the scroll region and the saved cursor.
#include <algorithm>
#include <cstring>

#include "terminal/ScreenWriter.h"

namespace {

constexpr int kColumns = kScreenWriterColumns;

}  // namespace

// 0: from the cursor to the end of the screen; 1: from its start to the cursor; 2: all
// of it, the cursor going home as on the PC.
void ScreenWriter::EraseInDisplay(int mode) {
  if (mode == 2) {
    ClearScreen();
  } else if (mode == 0) {
    BlankCells(row_, column_, kColumns, attribute_);
    for (int r = row_ + 1; r <= lastRow_; ++r) BlankCells(r, 0, kColumns, attribute_);
  } else if (mode == 1) {
    for (int r = 0; r < row_; ++r) BlankCells(r, 0, kColumns, attribute_);
    BlankCells(row_, 0, column_ + 1, attribute_);
  }
}

// 1: from the row's start to the cursor; 2: the whole row; anything else: from the
// cursor to the row's end.
void ScreenWriter::EraseInLine(int mode) {
  if (mode == 1) {
    BlankCells(row_, 0, column_ + 1, attribute_);
  } else if (mode == 2) {
    BlankCells(row_, 0, kColumns, attribute_);
  } else {
    BlankCells(row_, column_, kColumns, attribute_);
  }
}

// n blanks at the cursor; the rest of the row moves right and falls off its end.
void ScreenWriter::InsertCells(int n) {
  n = std::min(n, kColumns - column_);
  uint8_t* cell = Buffer() + row_ * kScreenRowBytes;
  std::memmove(cell + 2 * (column_ + n), cell + 2 * column_,
               static_cast<size_t>(kColumns - column_ - n) * 2);
  BlankCells(row_, column_, column_ + n, attribute_);
}

// n cells at the cursor go; the rest of the row moves left, blanks coming in at its end.
void ScreenWriter::DeleteCells(int n) {
  n = std::min(n, kColumns - column_);
  uint8_t* cell = Buffer() + row_ * kScreenRowBytes;
  std::memmove(cell + 2 * column_, cell + 2 * (column_ + n),
               static_cast<size_t>(kColumns - column_ - n) * 2);
  BlankCells(row_, kColumns - n, kColumns, attribute_);
}

// Rows top..bottom (1-based, 0 for the screen's edge) scroll on their own; a region of
// less than two rows is refused. The cursor goes home.
void ScreenWriter::SetRegion(int top, int bottom) {
  const int t = top == 0 ? 0 : top - 1;
  const int b = bottom == 0 ? lastRow_ : std::min(bottom, lastRow_ + 1) - 1;
  if (t >= b) return;
  top_ = t;
  bottom_ = b;
  MoveToRow(1);
  column_ = 0;
}

// ESC [ s keeps the cursor only; ESC 7 also the attribute, character sets and origin mode.
void ScreenWriter::SaveCursor(bool whole) {
  savedRow_ = row_;
  savedColumn_ = column_;
  if (!whole) return;
  saved_.attribute = attribute_;
  saved_.lineDrawing[0] = lineDrawing_[0];
  saved_.lineDrawing[1] = lineDrawing_[1];
  saved_.shift = shift_;
  saved_.originMode = originMode_;
}

void ScreenWriter::RestoreCursor(bool whole) {
  row_ = std::min(savedRow_, lastRow_);
  column_ = savedColumn_;
  if (!whole) return;
  attribute_ = saved_.attribute;
  lineDrawing_[0] = saved_.lineDrawing[0];
  lineDrawing_[1] = saved_.lineDrawing[1];
  shift_ = saved_.shift;
  originMode_ = saved_.originMode;
  SelectCharset();
}

void ScreenWriter::ResetModes() {
  top_ = 0;
  bottom_ = lastRow_;
  originMode_ = false;
  cursorVisible_ = true;
  lineDrawing_[0] = lineDrawing_[1] = false;
  shift_ = 0;
  g1Chosen_ = false;
  glyphs_ = false;
  SelectCharset();
}

// ESC c: the state a fresh terminal has, on a cleared screen.
void ScreenWriter::Reset() {
  ResetModes();
  attribute_ = kDefaultAttribute;
  saved_ = Saved{};
  savedRow_ = savedColumn_ = 0;
  ClearScreen();
}

// ESC # 8, the alignment test: every cell an E, the region the whole screen.
void ScreenWriter::FillWithE() {
  for (int r = 0; r <= lastRow_; ++r) {
    uint8_t* cell = Buffer() + r * kScreenRowBytes;
    for (int c = 0; c < kColumns; ++c) {
      cell[2 * c] = 'E';
      cell[2 * c + 1] = kDefaultAttribute;
    }
    MarkRow(r);
  }
  top_ = 0;
  bottom_ = lastRow_;
  row_ = column_ = 0;
}
