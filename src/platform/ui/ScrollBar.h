// Vertical scrolling: what a scroll bar needs from the control it moves, and the bar
// itself (arrows at both ends, a thumb that can be clicked or dragged, clicks on the
// track page). A bar links to its control by reference; the control must outlive it
// (both belong to the same window).
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class Scrollable {
 public:
  virtual ~Scrollable() = default;
  virtual int ScrollTotal() const = 0;    // rows in all
  virtual int ScrollVisible() const = 0;  // rows shown
  virtual int ScrollTop() const = 0;      // first row shown
  virtual void ScrollTo(int top) = 0;     // clamped by the control
  void ScrollBy(int delta) { ScrollTo(ScrollTop() + delta); }
  // Scrolls as little as needed to show rows [row, row + rows).
  void ScrollToShow(int row, int rows = 1);
  // A wheel notch scrolls `step` rows; false for any other mouse action.
  bool ScrollByWheel(MouseAction action, int step);

 protected:
  // `top` kept within the rows there are to scroll to.
  int ClampTop(int top) const;
};

class ScrollBar : public Control {
 public:
  ScrollBar(int col, int row, int height, Scrollable* target = nullptr);
  void Draw(Painter& p) override;
  bool HandleMouse(const MouseInput& m) override;
  void Link(Scrollable* target) {
    target_ = target;
    Invalidate();
  }
  Scrollable* Target() const { return target_; }
  // Row of the thumb inside the track (1 .. height-2), for tests.
  int ThumbRow() const;

 private:
  void DragTo(int row);
  Scrollable* target_;
  bool dragging_ = false;
};

}  // namespace ui
