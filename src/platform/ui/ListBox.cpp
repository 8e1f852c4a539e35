#include "platform/ui/ListBox.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Keys.h"

namespace ui {

ListBox::ListBox(int col, int row, int width, int height) : Control(col, row, width, height) {}

void ListBox::Draw(Painter& p) {
  bool focused = HasFocus();
  for (int r = 0; r < Height(); ++r) {
    int i = top_ + r;
    uint8_t attr = palette::kList;
    if (i == selected_) attr = focused ? palette::kListSelected : palette::kListSelectedIdle;
    p.TextPadded(0, r, i < Count() ? std::string_view(items_[i]) : std::string_view(), Width(),
                 attr);
  }
}

void ListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  selected_ = items_.empty() ? -1 : 0;
  top_ = 0;
  Invalidate();
}

void ListBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  if (selected_ < 0) selected_ = 0;
  Invalidate();
}

void ListBox::InsertItem(int index, std::string item) {
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, std::move(item));
  if (selected_ < 0)
    selected_ = 0;
  else if (index <= selected_)
    ++selected_;
  Invalidate();
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  if (items_.empty())
    selected_ = -1;
  else if (selected_ > index || selected_ >= Count())
    --selected_;
  ScrollTo(top_);
  Invalidate();
}

void ListBox::Clear() {
  SetItems({});
}

const std::string& ListBox::Item(int index) const {
  static const std::string empty;
  return index >= 0 && index < Count() ? items_[index] : empty;
}

void ListBox::Select(int index) {
  if (items_.empty()) return;
  index = std::clamp(index, 0, Count() - 1);
  bool changed = index != selected_;
  selected_ = index;
  KeepSelectedVisible();
  if (changed && onSelect) onSelect(selected_);
}

void ListBox::ScrollTo(int top) {
  top_ = std::clamp(top, 0, std::max(0, Count() - Height()));
  Invalidate();
}

void ListBox::KeepSelectedVisible() {
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + Height()) top_ = selected_ - Height() + 1;
  ScrollTo(top_);
}

void ListBox::Press() {
  if (selected_ >= 0 && onChoose) onChoose(selected_);
}

bool ListBox::HandleKey(int key) {
  if (items_.empty()) return false;
  switch (key) {
    case key::kUp:
      Select(selected_ - 1);
      return true;
    case key::kDown:
      Select(selected_ + 1);
      return true;
    case key::kPageUp:
      Select(selected_ - Height());
      return true;
    case key::kPageDown:
      Select(selected_ + Height());
      return true;
    case key::kHome:
      Select(0);
      return true;
    case key::kEnd:
      Select(Count() - 1);
      return true;
    case key::kEnter:
      Press();
      return true;
    default:
      break;
  }
  uint8_t ch = KeyChar(key);
  if (ch > ' ' && ch < 0x7F) {
    // Jump to the next item starting with the letter; otherwise leave it to hot keys.
    for (int step = 1; step <= Count(); ++step) {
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
      if (m.row >= 0 && m.row < Height() && top_ + m.row < Count())
        Select(top_ + m.row);
      else if (m.action == MouseAction::Drag && m.row < 0)
        Select(selected_ - 1);
      else if (m.action == MouseAction::Drag && m.row >= Height())
        Select(selected_ + 1);
      return true;
    case MouseAction::DoubleClick:
      if (m.row >= 0 && m.row < Height() && top_ + m.row < Count()) {
        Select(top_ + m.row);
        Press();
      }
      return true;
    case MouseAction::WheelUp:
      ScrollTo(top_ - 3);
      return true;
    case MouseAction::WheelDown:
      ScrollTo(top_ + 3);
      return true;
    default:
      return false;
  }
}

}  // namespace ui
