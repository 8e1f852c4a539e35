/*
 * Draws two containers for child controls: a titled frame that can also choose one of its radio
 * items by value, and a viewport whose top row follows the focused child and the mouse wheel.
 */
#include "platform/ui/GroupFrame.h"

#include <algorithm>

#include "platform/ui/Choice.h"

namespace ui {

GroupFrame::GroupFrame(int col, int row, int width, int height, std::string title)
    : Container(col, row, width, height), title_(std::move(title)) {}

void GroupFrame::Draw(Painter& p) {
  p.Frame(0, 0, Width(), Height(), FrameStyle::Single, palette::kWindow);
  if (!title_.empty()) {
    // Centres the title but keeps both corners. In a width of 10, a 12-character title gives -1,
    // raised to 1, and is cut to 8 characters.
    int at = std::max(1, (Width() - static_cast<int>(title_.size())) / 2);
    p.Text(at, 0, title_.substr(0, std::max(0, Width() - 2)), palette::kWindow);
  }
}

void GroupFrame::SetTitle(std::string title) {
  title_ = std::move(title);
  Invalidate();
}

bool GroupFrame::SelectValue(int value) {
  for (Control* c : Children())
    if (auto* r = dynamic_cast<RadioButton*>(c); r && r->Value() == value) {
      // Goes through Press() so that the item reacts as it does to a click; the first match wins.
      r->Press();
      return true;
    }
  return false;
}

ScrollPanel::ScrollPanel(int col, int row, int width, int height, int contentRows)
    : Container(col, row, width, height), contentRows_(contentRows) {}

void ScrollPanel::Draw(Painter& p) {
  p.Fill(0, 0, Width(), Height(), ' ', palette::kWindow);
}

void ScrollPanel::ScrollTo(int top) {
  top_ = ClampTop(top);
  Invalidate();
}

void ScrollPanel::ChildFocused(Control* c) {
  ScrollToShow(c->Row(), c->Height());  // the child's rows in content coordinates
}

bool ScrollPanel::HandleMouse(const MouseInput& m) {
  return ScrollByWheel(m.action, 3);
}

}  // namespace ui
