// A menu bar with pull-down menus and direct items. F10 or a click opens it; Alt+X (or X
// alone while the bar is active) picks by hot key; Left/Right move between menus,
// Up/Down inside a pull-down, Enter chooses, Esc closes. Actions run after the menu
// has closed.
#pragma once

#include <vector>

#include "platform/ui/Control.h"

namespace ui {

struct MenuItem {
  std::string text;  // with "~X"
  std::function<void()> action;
  bool enabled = true;
};

class MenuBar : public Control {
 public:
  MenuBar();
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  char HotKey() const override { return 0; }

  // A menu title with its pull-down items, or a direct item that acts itself.
  int AddMenu(std::string title, std::vector<MenuItem> items);
  int AddItem(std::string title, std::function<void()> action);
  int MenuCount() const { return static_cast<int>(menus_.size()); }
  const std::string& MenuTitle(int menu) const { return menus_[static_cast<size_t>(menu)].title; }
  const std::vector<MenuItem>& MenuItems(int menu) const {
    return menus_[static_cast<size_t>(menu)].items;
  }
  void SetItemEnabled(int menu, int item, bool enabled);

  // Opening and state, for the window and for tests.
  void Activate(int menu = 0, bool open = true);
  void Deactivate();
  bool Active() const { return active_; }
  bool IsOpen() const { return open_; }
  int CurrentMenu() const { return current_; }
  int CurrentItem() const { return item_; }
  // Handles Alt+letter for the bar's titles; true when one matched.
  bool HandleAlt(char letter);

  // The open pull-down, drawn over everything (screen coordinates).
  void PaintPullDown(CellBuffer& screen);
  bool PullDownContains(int col, int row) const;
  bool HandlePullDownMouse(const Event& ev);

 private:
  struct Menu {
    std::string title;
    std::vector<MenuItem> items;
    std::function<void()> action;  // direct item
    int col = 0;                   // on the bar
  };
  Rect PullDownRect() const;
  void Choose(int menu, int item);
  void Layout();
  std::vector<Menu> menus_;
  bool active_ = false;
  bool open_ = false;
  int current_ = 0;
  int item_ = 0;
};

}  // namespace ui
