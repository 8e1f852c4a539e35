// The window's frame: drawing it with its title and title-bar buttons, and clicks on
// those buttons.
#include <algorithm>

#include "platform/ui/MenuBar.h"
#include "platform/ui/Window.h"

namespace ui {

// A minimized window shows as one row at its old top-left corner, while bounds_ keeps the full
// rectangle for the restore. A plain 15-character title in a 60-wide window gives min(60, 15 + 10)
// = 25 columns.
Rect Window::ShownBounds() const {
  if (!minimized_) return bounds_;
  return {bounds_.col, bounds_.row, std::min(bounds_.width, HotTextLength(title_) + 10), 1};
}

// Returns true when the frame has used up the press. Anything but a single press on the top row is
// left to the caller.
bool Window::HandleFrameMouse(const Event& ev) {
  if (ev.action != MouseAction::Press || ev.row != bounds_.row) return false;
  int x = ev.col - bounds_.col;
  if (minimized_) {
    // The strip's own restore button, near its right end.
    int w = ShownBounds().width;
    if (x >= w - 4 && x <= w - 2) SetMinimized(false);
    return true;
  }
  if (!(flags_ & kBorder)) return false;
  if ((flags_ & kSystemButton) && x >= 1 && x <= 3) {
    Close();
    return true;
  }
  int right = bounds_.width - 2;  // the last button ends here
  // The maximize and restore flags share one slot. At width 60 it covers columns 56 to 58, where
  // Paint draws it, and the minimize button then sits at 53 to 55; without either flag the
  // minimize button takes 56 to 58.
  if (flags_ & (kMaximizeButton | kRestoreButton)) {
    if (x >= right - 2 && x <= right) {
      SetMaximized(!maximized_);
      return true;
    }
    right -= 3;
  }
  if ((flags_ & kMinimizeButton) && x >= right - 2 && x <= right) {
    SetMinimized(true);
    return true;
  }
  return false;
}

void Window::Paint(CellBuffer& screen, bool active) {
  Painter p(screen, bounds_, bounds_.col, bounds_.row);
  bool border = flags_ & kBorder;
  uint8_t frameAttr = active ? palette::kFrameActive : palette::kFrameInactive;
  if (minimized_) {
    int w = ShownBounds().width;
    Painter mp(screen, {bounds_.col, bounds_.row, w, 1}, bounds_.col, bounds_.row);
    mp.Fill(0, 0, w, 1, 0xCD, frameAttr);
    // With w = 25 and 15 characters the title covers columns 4 to 20, spaces included, just short
    // of the button at 21. The button is drawn afterwards, so a long title cannot hide it.
    mp.Text(std::max(0, (w - static_cast<int>(title_.size()) - 2) / 2), 0, " " + title_ + " ",
            active ? palette::kTitleActive : palette::kTitleInactive);
    mp.Text(w - 4, 0, "[\x12]", frameAttr);
    return;
  }
  p.Fill(0, 0, bounds_.width, bounds_.height, ' ', palette::kWindow);
  if (border) {
    p.Frame(0, 0, bounds_.width, bounds_.height, active ? FrameStyle::Double : FrameStyle::Single,
            frameAttr);
    int leftUsed = (flags_ & kSystemButton) ? 4 : 1;
    int rightUsed = 1 + ((flags_ & (kMaximizeButton | kRestoreButton)) ? 3 : 0) +
                    ((flags_ & kMinimizeButton) ? 3 : 0);
    if (!title_.empty()) {
      int room = bounds_.width - leftUsed - rightUsed - 2;
      // In a very narrow window room is negative; unclamped, it would turn into a huge length and
      // keep the whole title.
      std::string t = title_.substr(0, std::max(0, room));
      int len = static_cast<int>(t.size()) + 2;
      int at = std::max(leftUsed, (bounds_.width - len) / 2);
      p.Text(at, 0, " " + t + " ", active ? palette::kTitleActive : palette::kTitleInactive);
    }
    if (flags_ & kSystemButton) p.Text(1, 0, "[\xFE]", frameAttr);
    int right = bounds_.width - 4;
    if (flags_ & (kMaximizeButton | kRestoreButton)) {
      bool restore = maximized_ || !(flags_ & kMaximizeButton);
      p.Text(right, 0, restore ? "[\x12]" : "[\x18]", frameAttr);
      right -= 3;
    }
    if (flags_ & kMinimizeButton) p.Text(right, 0, "[\x19]", frameAttr);
  }
  Rect cr = ClientRect();
  if (menuBar_) {
    Painter mp(screen, Rect{cr.col, cr.row - 1, cr.width, 1}.Intersect(bounds_), cr.col,
               cr.row - 1);
    menuBar_->Draw(mp);
  }
  Rect clientClip = cr.Intersect(bounds_);
  Painter cp(screen, clientClip, cr.col, cr.row);
  DrawClient(cp);
  for (auto& c : controls_) {
    Control* k = c.get();
    // The menu bar is already drawn, in the row above the client area, which clientClip would cut
    // off.
    if (k == menuBar_ || !k->Visible()) continue;
    Rect r = k->ClientRect();
    Rect clip{cr.col + r.col, cr.row + r.row, r.width, r.height};
    clip = clip.Intersect(clientClip);
    // Every enclosing container narrows the clip, so a nested control cannot draw outside any of
    // them. A parent's rectangle is relative to the client area and its content clip to the
    // parent, hence the sums.
    for (const Container* parent = k->Parent(); parent; parent = parent->Parent()) {
      Rect pr = parent->ClientRect();
      Rect pc = parent->ContentClip();
      clip =
          clip.Intersect({cr.col + pr.col + pc.col, cr.row + pr.row + pc.row, pc.width, pc.height});
    }
    if (clip.Empty()) continue;
    // The origin is the control's own corner, not the clip's, so a partly hidden control is cut
    // off rather than shifted.
    Painter kp(screen, clip, cr.col + r.col, cr.row + r.row);
    k->Draw(kp);
  }
}

// Compose calls this for the front window after all windows are painted, because a pull-down may
// reach beyond its window's rectangle.
void Window::PaintOverlay(CellBuffer& screen) {
  if (menuBar_ && menuBar_->IsOpen() && !minimized_) menuBar_->PaintPullDown(screen);
}

}  // namespace ui
