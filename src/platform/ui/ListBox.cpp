/*
 * Stores the texts of a scrolling list, draws the visible rows and turns keys and mouse input into
 * selection changes. Selection and scroll position live in the base class, which is told of each
 * change to the items. Choosing an item ends in Press, which calls onChoose with its index.
 */
#include "platform/ui/ListBox.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Keys.h"

namespace ui {

ListBox::ListBox(int col, int row, int width, int height)
    : SelectableItems(col, row, width, height, 1) {}

void ListBox::Draw(Painter& p) {
  bool focused = HasFocus();
  // Rows past the last item are drawn blank, which wipes what stood there before.
  for (int r = 0; r < Height(); ++r) {
    int i = top_ + r;
    uint8_t attr = palette::kList;
    if (i == selected_) attr = focused ? palette::kListSelected : palette::kListSelectedIdle;
    p.TextPadded(0, r, i < Count() ? std::string_view(items_[i]) : std::string_view(), Width(),
                 attr);
  }
}

void ListBox::SetItems(std::vector<std::string> items) {
  // The items change before the base class is told, because ItemCount reports their current
  // number.
  items_ = std::move(items);
  ItemsReset();
}

void ListBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  ItemInserted(Count() - 1);
}

void ListBox::InsertItem(int index, std::string item) {
  // An index outside the list inserts at the nearer end.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, std::move(item));
  ItemInserted(index);
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  ItemRemoved(index);
}

void ListBox::Clear() {
  SetItems({});
}

const std::string& ListBox::Item(int index) const {
  // The static string gives the returned reference something lasting to point to when the index is
  // out of range.
  static const std::string empty;
  return index >= 0 && index < Count() ? items_[index] : empty;
}

void ListBox::Press() {
  if (selected_ >= 0 && onChoose) onChoose(selected_);
}

bool ListBox::HandleKey(int key) {
  if (items_.empty()) return false;
  if (HandleMoveKey(key)) return true;
  uint8_t ch = KeyChar(key);
  if (ch > ' ' && ch < 0x7F) {
    // Jump to the next item starting with the letter; otherwise leave it to hot keys.
    for (int step = 1; step <= Count(); ++step) {
      // Starts after the selection and wraps round: with 5 items and item 3 selected it tries 4,
      // 0, 1, 2, 3. The current item comes last, so a sole match still uses up the key.
      int i = (selected_ + step) % Count();
      auto& s = items_[i];
      size_t first = s.find_first_not_of(' ');
      if (first != std::string::npos &&
          std::toupper(static_cast<unsigned char>(s[first])) == std::toupper(ch)) {
        Select(i);
        return true;
      }
    }
  }
  return false;
}

bool ListBox::HandleMouse(const MouseInput& m) {
  switch (m.action) {
    case MouseAction::Press:
    case MouseAction::Drag:
      // A drag above or below the list moves the selection one item per event; a press there
      // changes nothing.
      if (m.row >= 0 && m.row < Height() && top_ + m.row < Count())
        Select(top_ + m.row);
      else if (m.action == MouseAction::Drag && m.row < 0)
        Select(selected_ - 1);
      else if (m.action == MouseAction::Drag && m.row >= Height())
        Select(selected_ + 1);
      return true;
    case MouseAction::DoubleClick:
      // The row is checked again so that a double click on blank space does not choose the
      // selected item.
      if (m.row >= 0 && m.row < Height() && top_ + m.row < Count()) {
        Select(top_ + m.row);
        Press();
      }
      return true;
    default:
      return ScrollByWheel(m.action, 3);
  }
}

}  // namespace ui
