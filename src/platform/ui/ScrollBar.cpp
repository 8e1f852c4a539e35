/*
 * Turns mouse actions on a one-column bar into ScrollTo and ScrollBy calls on the linked
 * Scrollable. The bar stores no scroll position: ThumbRow works it out from the target each time,
 * and DragTo does the reverse. The one state kept between mouse events is whether a drag began on
 * the thumb.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>

namespace ui {

int Scrollable::ClampTop(int top) const {
  // The inner max keeps the upper bound from going below 0, which std::clamp requires; 5 rows in a
  // view of 20 give 0.
  return std::clamp(top, 0, std::max(0, ScrollTotal() - ScrollVisible()));
}

void Scrollable::ScrollToShow(int row, int rows) {
  int top = ScrollTop();
  if (row < top)
    top = row;
  else if (row + rows > top + ScrollVisible())
    top = row + rows - ScrollVisible();
  ScrollTo(top);
}

bool Scrollable::ScrollByWheel(MouseAction action, int step) {
  if (action == MouseAction::WheelUp)
    ScrollBy(-step);
  else if (action == MouseAction::WheelDown)
    ScrollBy(step);
  else
    return false;
  return true;
}

ScrollBar::ScrollBar(int col, int row, int height, Scrollable* target)
    : Control(col, row, 1, height), target_(target) {}

int ScrollBar::ThumbRow() const {
  int track = Height() - 2;
  if (!target_ || track < 1) return 1;
  int range = target_->ScrollTotal() - target_->ScrollVisible();
  if (range <= 0) return 1;
  int top = std::clamp(target_->ScrollTop(), 0, range);
  // Scaling by track - 1 puts the largest top on the last track cell. With height 12, 100 rows and
  // 20 visible, top 40 gives 1 + 40 * 9 / 80 = 5.
  return 1 + static_cast<int>(static_cast<long>(top) * (track - 1) / range);
}

void ScrollBar::Draw(Painter& p) {
  uint8_t a = palette::kScrollBar;
  p.Put(0, 0, 0x1E, a);
  for (int r = 1; r < Height() - 1; ++r) p.Put(0, r, 0xB1, a);
  if (Height() >= 2) p.Put(0, Height() - 1, 0x1F, a);
  // Drawn after the track, since it replaces one of its cells.
  if (Height() >= 3) p.Put(0, ThumbRow(), 0xFE, a);
}

void ScrollBar::DragTo(int row) {
  int track = Height() - 2;
  int range = target_->ScrollTotal() - target_->ScrollVisible();
  if (range <= 0 || track < 1) return;
  int r = std::clamp(row, 1, track);
  int top = track == 1 ? 0 : (r - 1) * range / (track - 1);
  // Round so that the last track cell reaches the very end.
  if (r == track) top = range;
  target_->ScrollTo(top);
}

bool ScrollBar::HandleMouse(const MouseInput& m) {
  if (!target_) return false;
  int visible = std::max(1, target_->ScrollVisible());
  switch (m.action) {
    case MouseAction::Press:
    case MouseAction::DoubleClick:
      if (m.row <= 0) {
        target_->ScrollBy(-1);
      } else if (m.row >= Height() - 1) {
        target_->ScrollBy(1);
      } else if (m.row == ThumbRow()) {
        // Pressing the thumb scrolls nothing yet; the drag and release events that follow do.
        dragging_ = true;
      } else if (m.row < ThumbRow()) {
        target_->ScrollBy(-visible);
      } else {
        target_->ScrollBy(visible);
      }
      return true;
    case MouseAction::Drag:
      // A drag that began elsewhere on the bar is consumed without scrolling.
      if (dragging_) DragTo(m.row);
      return true;
    case MouseAction::Release:
      if (dragging_) DragTo(m.row);
      dragging_ = false;
      return true;
    default:
      return target_->ScrollByWheel(m.action, 3);
  }
}

}  // namespace ui
