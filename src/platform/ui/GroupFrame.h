// Containers. GroupFrame: a frame with its title drawn on the top line; children are
// placed relative to the frame's top-left corner, and Up/Down move between the group's
// items. ScrollPanel: a viewport over a taller area of controls (for lists of field
// rows); it scrolls to keep the focused child visible and can drive a ScrollBar.
#pragma once

#include "platform/ui/ScrollBar.h"

namespace ui {

class GroupFrame : public Container {
 public:
  GroupFrame(int col, int row, int width, int height, std::string title);
  void Draw(Painter& p) override;
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  // Radio items of this group report their value here.
  int Value() const { return value_; }
  void SetValue(int v) { value_ = v; }
  // Chooses the radio item with that value as a click would; false if there is none.
  bool SelectValue(int value);

 private:
  std::string title_;
  int value_ = -1;
};

class ScrollPanel : public Container, public Scrollable {
 public:
  // contentRows: rows of the area the children are laid out on.
  ScrollPanel(int col, int row, int width, int height, int contentRows);
  void Draw(Painter& p) override;
  bool HandleMouse(const MouseInput& m) override;
  int ContentRow() const override { return -top_; }
  void ChildFocused(Control* c) override;

  int ScrollTotal() const override { return contentRows_; }
  int ScrollVisible() const override { return Height(); }
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override;

 private:
  int contentRows_;
  int top_ = 0;
};

}  // namespace ui
