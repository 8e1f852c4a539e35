/*
 * Keeps a grid of cells that the owner changes at any time and Draw later copies to the painter,
 * each real change marking the window for painting.
 */
#include "platform/ui/CellView.h"

namespace ui {

CellView::CellView(int col, int row, int width, int height)
    : Control(col, row, width, height), cells_(width, height, {0, 0x07}) {}

void CellView::Draw(Painter& p) {
  for (int r = 0; r < cells_.Rows(); ++r)
    for (int c = 0; c < cells_.Columns(); ++c) {
      Cell cell = cells_.At(c, r);
      p.Put(c, r, cell.ch ? cell.ch : ' ', cell.attr);
    }
}

bool CellView::CursorAt(int& col, int& row) const {
  if (!cursorVisible_) return false;
  col = cursorCol_;
  row = cursorRow_;
  return true;
}

void CellView::Put(int col, int row, Cell cell) {
  // Rewriting an identical cell costs no repaint.
  if (cells_.At(col, row) == cell) return;
  cells_.Set(col, row, cell);
  Invalidate();
}

void CellView::Clear(Cell fill) {
  Invalidate();
  cells_.Fill({0, 0, cells_.Columns(), cells_.Rows()}, fill);
}

void CellView::ScrollUp(int n, Cell fill) {
  if (n <= 0) return;
  Invalidate();
  int rows = cells_.Rows(), cols = cells_.Columns();
  // Going top down reads each source row before it is overwritten. With 25 rows and n 3, row 0
  // takes row 3 and rows 22 to 24 get the fill; n of 25 or more fills everything.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells_.Set(c, r, r + n < rows ? cells_.At(c, r + n) : fill);
}

void CellView::SetCursor(int col, int row, bool visible) {
  if (col != cursorCol_ || row != cursorRow_ || visible != cursorVisible_) Invalidate();
  cursorCol_ = col;
  cursorRow_ = row;
  cursorVisible_ = visible;
}

}  // namespace ui
