/*
 * Runs a menu bar whose entries either open a pull-down of items or carry an action of their own.
 * Keys and clicks move a small shared state: whether the bar is active, which entry is current,
 * whether its pull-down is open and which item is marked. Both routes end in Choose, which closes
 * the bar before it runs the action. The pull-down is painted and hit-tested apart from the bar,
 * because it lies outside the bar's single row.
 */
#include "platform/ui/MenuBar.h"

#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"

namespace ui {

// Row -1 puts the bar just above the owner's client area, so the pull-down starts on the first
// client row.
MenuBar::MenuBar() : Control(0, -1, 0, 1) {}

// Titles stand side by side without a gap: lengths 6 and 8 put the first three at columns 0, 6 and
// 14. Must run after each change to the entries, as mouse hits and drawing use these columns.
void MenuBar::Layout() {
  int col = 0;
  for (auto& m : menus_) {
    m.col = col;
    col += HotTextLength(m.title);
  }
}

int MenuBar::AddMenu(std::string title, std::vector<MenuItem> items) {
  menus_.push_back({std::move(title), std::move(items), {}, 0});
  Layout();
  return MenuCount() - 1;
}

int MenuBar::AddItem(std::string title, std::function<void()> action) {
  menus_.push_back({std::move(title), {}, std::move(action), 0});
  Layout();
  return MenuCount() - 1;
}

void MenuBar::SetItemEnabled(int menu, int item, bool enabled) {
  if (menu < 0 || menu >= MenuCount()) return;
  auto& items = menus_[menu].items;
  if (item >= 0 && item < static_cast<int>(items.size())) items[item].enabled = enabled;
}

// An entry without items never counts as open, even if the caller asks for it. The marked item
// goes back to the first.
void MenuBar::Activate(int menu, bool open) {
  if (menus_.empty()) return;
  active_ = true;
  current_ = std::clamp(menu, 0, MenuCount() - 1);
  open_ = open && !menus_[current_].items.empty();
  item_ = 0;
  Invalidate();
}

void MenuBar::Deactivate() {
  active_ = false;
  open_ = false;
  Invalidate();
}

void MenuBar::Choose(int menu, int item) {
  // A local copy, because the action may destroy the bar and the menu entry that holds it.
  std::function<void()> action;
  if (menu >= 0 && menu < MenuCount()) {
    auto& m = menus_[menu];
    if (m.items.empty()) {
      action = m.action;
    } else if (item >= 0 && item < static_cast<int>(m.items.size()) && m.items[item].enabled) {
      action = m.items[item].action;
    } else {
      // A disabled or unknown item leaves the menu as it is, still open.
      return;
    }
  }
  Deactivate();
  if (action) action();  // may close the window and this bar with it
}

// The letter is compared as given, so HandleKey converts it to upper case first. The first
// matching title wins.
bool MenuBar::HandleAlt(char letter) {
  for (int i = 0; i < MenuCount(); ++i) {
    if (HotKeyOf(menus_[i].title) != letter) continue;
    if (menus_[i].items.empty())
      Choose(i, 0);
    else
      Activate(i, true);
    return true;
  }
  return false;
}

bool MenuBar::HandleKey(int key) {
  if (!active_) return false;
  int n = MenuCount();
  // Safe to index, because Activate refuses a bar without entries.
  auto& m = menus_[current_];
  int items = static_cast<int>(m.items.size());
  switch (key) {
    case key::kLeft:
      // Adding n keeps the remainder from going negative: from entry 0 of 4 this gives 3. Passing
      // open_ on keeps a pull-down open while moving between entries that have items.
      Activate((current_ + n - 1) % n, open_);
      return true;
    case key::kRight:
      Activate((current_ + 1) % n, open_);
      return true;
    case key::kDown:
      if (!open_ && items)
        open_ = true;
      else if (items)
        item_ = (item_ + 1) % items;
      return true;
    case key::kUp:
      if (!open_ && items)
        open_ = true;
      else if (items)
        item_ = (item_ + items - 1) % items;
      return true;
    case key::kHome:
      item_ = 0;
      return true;
    case key::kEnd:
      if (items) item_ = items - 1;
      return true;
    case key::kEnter:
    case key::kSpace:
      if (!items)
        Choose(current_, 0);
      else if (open_)
        Choose(current_, item_);
      else
        open_ = true;
      return true;
    case key::kEsc:
      // The first Esc closes only the pull-down, the next one leaves the bar.
      if (open_)
        open_ = false;
      else
        Deactivate();
      return true;
    case key::kF10:
      Deactivate();
      return true;
    default:
      break;
  }
  char letter = KeyAltLetter(key);
  // Remembers whether Alt was held: Alt+letter goes straight to the titles, while a plain letter
  // tries the items of an open pull-down first.
  bool alt = letter != 0;
  if (!letter) {
    uint8_t ch = KeyChar(key);
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    if (ch > ' ' && ch < 0x7F) letter = static_cast<char>(ch);
  }
  if (letter) {
    if (open_ && !alt)
      for (int i = 0; i < items; ++i)
        if (HotKeyOf(m.items[i].text) == letter) {
          Choose(current_, i);
          return true;
        }
    HandleAlt(letter);
  }
  return true;  // the active bar keeps every key
}

bool MenuBar::HandleMouse(const MouseInput& m) {
  for (int i = 0; i < MenuCount(); ++i) {
    int len = HotTextLength(menus_[i].title);
    if (m.col < menus_[i].col || m.col >= menus_[i].col + len) continue;
    if (menus_[i].items.empty()) {
      // A click on the title of the open pull-down closes it; on another title it switches to that
      // one.
      Choose(i, 0);
    } else if (active_ && open_ && current_ == i) {
      Deactivate();
    } else {
      Activate(i, true);
    }
    return true;
  }
  Deactivate();
  return true;
}

// Two cells are added each way for the frame: 4 items, the longest 10 wide, give a box of 12 by 6.
// Without an owner there is no position to work from, so the result is empty.
Rect MenuBar::PullDownRect() const {
  if (!Owner() || menus_.empty()) return {};
  auto& m = menus_[current_];
  int width = 0;
  for (auto& it : m.items) width = std::max(width, HotTextLength(it.text));
  Rect cr = Owner()->ClientRect();
  return {cr.col + Col() + m.col, cr.row + Row() + 1, width + 2,
          static_cast<int>(m.items.size()) + 2};
}

bool MenuBar::PullDownContains(int col, int row) const {
  return open_ && PullDownRect().Contains(col, row);
}

bool MenuBar::HandlePullDownMouse(const Event& ev) {
  Rect r = PullDownRect();
  // The extra 1 skips the top frame line: with the box at row 1, an event in row 3 is item 1.
  int item = ev.row - r.row - 1;
  bool onItem = item >= 0 && item < static_cast<int>(menus_[current_].items.size()) &&
                ev.col > r.col && ev.col < r.col + r.width - 1;
  switch (ev.action) {
    case MouseAction::Press:
    case MouseAction::Drag:
      // Press and drag only move the mark; the choice waits for the release, so the user can still
      // slide to another item.
      if (onItem) item_ = item;
      return true;
    case MouseAction::Release:
    case MouseAction::DoubleClick:
      if (onItem) Choose(current_, item);
      return true;
    default:
      return true;
  }
}

void MenuBar::Draw(Painter& p) {
  p.Fill(0, 0, Width(), 1, ' ', palette::kMenu);
  for (int i = 0; i < MenuCount(); ++i) {
    bool sel = active_ && i == current_;
    p.TextHot(menus_[i].col, 0, menus_[i].title, sel ? palette::kMenuSelected : palette::kMenu,
              sel ? palette::kMenuSelectedHot : palette::kMenuHot);
  }
}

void MenuBar::PaintPullDown(CellBuffer& screen) {
  if (!open_) return;
  Rect r = PullDownRect();
  // The painter starts at the box's corner, so the drawing below counts from 0, 0 inside it.
  Painter p(screen, r, r.col, r.row);
  p.Fill(0, 0, r.width, r.height, ' ', palette::kMenu);
  p.Frame(0, 0, r.width, r.height, FrameStyle::Single, palette::kMenu);
  auto& items = menus_[current_].items;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    bool sel = i == item_;
    uint8_t a = sel ? palette::kMenuSelected : palette::kMenu;
    // Only the foreground turns grey, so the mark stays visible on a disabled item.
    if (!items[i].enabled) a = MakeAttr(kDarkGray, AttrBg(a));
    p.Fill(1, i + 1, r.width - 2, 1, ' ', a);
    p.TextHot(1, i + 1, items[i].text, a,
              items[i].enabled ? (sel ? palette::kMenuSelectedHot : palette::kMenuHot) : a);
  }
}

}  // namespace ui
