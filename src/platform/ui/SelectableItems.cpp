/*
 * Keeps a selected index and a top row consistent while keys move the selection and items come and
 * go. Movement goes through Select, which clamps, scrolls and then notifies; the Item methods
 * adjust the index directly and do not run onSelect.
 */
#include "platform/ui/SelectableItems.h"

#include <algorithm>

#include "platform/ui/Keys.h"

namespace ui {

SelectableItems::SelectableItems(int col, int row, int width, int height, int perRow)
    : Control(col, row, width, height), perRow_(std::max(perRow, 1)) {}

void SelectableItems::Select(int index) {
  if (ItemCount() == 0) return;
  index = std::clamp(index, 0, ItemCount() - 1);
  bool changed = index != selected_;
  selected_ = index;
  // Scrolling counts rows, not items: item 7 at 3 per row is in row 2.
  ScrollToShow(selected_ / perRow_);
  if (changed && onSelect) onSelect(selected_);
}

void SelectableItems::ScrollTo(int top) {
  top_ = ClampTop(top);
  Invalidate();
}

// An insertion at or before the selected item pushes it one place on.
void SelectableItems::ItemInserted(int index) {
  if (selected_ < 0)
    selected_ = 0;
  else if (index <= selected_)
    ++selected_;
  Invalidate();
}

void SelectableItems::ItemRemoved(int index) {
  if (ItemCount() == 0)
    selected_ = -1;
  else if (selected_ > index || selected_ >= ItemCount())
    --selected_;
  // Fewer items can mean fewer rows, so the top is clamped again.
  ScrollTo(top_);
}

void SelectableItems::ItemsReset() {
  selected_ = ItemCount() == 0 ? -1 : 0;
  top_ = 0;
  Invalidate();
}

bool SelectableItems::HandleMoveKey(int key) {
  int page = perRow_ * std::max(1, ScrollVisible());
  switch (key) {
    case key::kUp:
      Select(selected_ - perRow_);
      return true;
    case key::kDown:
      // With no item directly below, the selection stays put: from item 5 of 7 at 3 per row, index
      // 8 does not exist.
      if (selected_ + perRow_ < ItemCount()) Select(selected_ + perRow_);
      return true;
    case key::kPageUp:
      Select(selected_ - page);
      return true;
    case key::kPageDown:
      Select(selected_ + page);
      return true;
    case key::kHome:
      Select(0);
      return true;
    case key::kEnd:
      Select(ItemCount() - 1);
      return true;
    case key::kEnter:
      Press();
      return true;
    default:
      return false;
  }
}

}  // namespace ui
