// A vertical list of text items with one selected item. Keys: Up/Down, PgUp/PgDn,
// Home/End, a letter jumps to the next item starting with it; Enter or a double click
// chooses. Mouse wheel and a linked ScrollBar scroll it.
#pragma once

#include <vector>

#include "platform/ui/SelectableItems.h"

namespace ui {

class ListBox : public SelectableItems {
 public:
  ListBox(int col, int row, int width, int height);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;  // chooses the selected item

  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  void InsertItem(int index, std::string item);
  void RemoveItem(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int index) const;
  const std::vector<std::string>& Items() const { return items_; }

  int ScrollVisible() const override { return Height(); }

  std::function<void(int index)> onChoose;  // Enter, double click, SelectEvent

 private:
  int ItemCount() const override { return Count(); }
  std::vector<std::string> items_;
};

}  // namespace ui
