// A rectangle of cells the owner writes directly (a terminal screen). Drawing copies
// the cells; the display sends only those that changed. Cells with character 0 show
// as blanks.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class CellView : public Control {
 public:
  CellView(int col, int row, int width, int height);
  void Draw(Painter& p) override;
  bool Focusable() const override { return true; }
  bool CursorAt(int& col, int& row) const override;

  void Put(int col, int row, Cell cell);
  Cell At(int col, int row) const { return cells_.At(col, row); }
  void Clear(Cell fill = {0, 0x07});
  // Moves the contents up by n rows, filling the bottom with `fill`.
  void ScrollUp(int n, Cell fill = {0, 0x07});
  void SetCursor(int col, int row, bool visible);
  // For writing cells directly; counts as a change.
  CellBuffer& Cells() {
    Invalidate();
    return cells_;
  }

 private:
  CellBuffer cells_;
  bool cursorVisible_ = false;
  int cursorCol_ = 0, cursorRow_ = 0;
};

}  // namespace ui
