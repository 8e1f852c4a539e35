// A vertical list of text items with one selected item. Keys: Up/Down, PgUp/PgDn,
// Home/End, a letter jumps to the next item starting with it; Enter or a double click
// chooses. Mouse wheel and a linked ScrollBar scroll it.
#pragma once

#include <vector>

#include "platform/ui/ScrollBar.h"

namespace ui {

class ListBox : public Control, public Scrollable {
 public:
  ListBox(int col, int row, int width, int height);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;  // chooses the selected item
  bool Focusable() const override { return Enabled(); }

  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  void InsertItem(int index, std::string item);
  void RemoveItem(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int index) const;
  const std::vector<std::string>& Items() const { return items_; }
  int Selected() const { return selected_; }  // -1 when empty
  void Select(int index);

  int ScrollTotal() const override { return Count(); }
  int ScrollVisible() const override { return Height(); }
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override;

  std::function<void(int index)> onSelect;  // the selection moved
  std::function<void(int index)> onChoose;  // Enter, double click, SelectEvent

 private:
  void KeepSelectedVisible();
  std::vector<std::string> items_;
  int selected_ = -1;
  int top_ = 0;
};

}  // namespace ui
