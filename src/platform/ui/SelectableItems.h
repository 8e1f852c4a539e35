// What lists and icon areas share: items laid out `perRow` to a row, scrolled by rows,
// with one selected item (-1 when there are none) that is kept in view.
#pragma once

#include "platform/ui/ScrollBar.h"

namespace ui {

class SelectableItems : public Control, public Scrollable {
 public:
  bool Focusable() const override { return Enabled(); }
  int Selected() const { return selected_; }
  // Clamped to the items there are; runs onSelect when the selection moved.
  void Select(int index);

  int ScrollTotal() const override { return (ItemCount() + perRow_ - 1) / perRow_; }
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override;

  std::function<void(int index)> onSelect;  // the selection moved

 protected:
  SelectableItems(int col, int row, int width, int height, int perRow);
  virtual int ItemCount() const = 0;
  // Keep the selection on the same item after the items changed.
  void ItemInserted(int index);
  void ItemRemoved(int index);
  void ItemsReset();
  // Up/Down by a row, PgUp/PgDn by a page, Home/End; Enter presses.
  bool HandleMoveKey(int key);

  int perRow_;
  int selected_ = -1;
  int top_ = 0;
};

}  // namespace ui
