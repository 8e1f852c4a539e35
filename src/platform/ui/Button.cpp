/*
 * Paints a one-row button and turns Enter, Space or a mouse click into Press, which runs the
 * callback. A mouse press only arms held_; the release decides whether the click counts. Press
 * tests Enabled itself, so the handlers need not.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Keys.h"

namespace ui {

Button::Button(int col, int row, int width, std::string text, std::function<void()> onPress)
    : Control(col, row, width, 1), onPress(std::move(onPress)), text_(std::move(text)) {}

void Button::Draw(Painter& p) {
  bool focused = HasFocus();
  uint8_t attr = !Enabled() ? palette::kButtonDisabled
                 : focused  ? palette::kButtonFocused
                            : palette::kButton;
  p.Fill(0, 0, Width(), Height(), ' ', attr);
  int len = HotTextLength(text_);
  // Width 12 and label length 7 put the label at column 2; a label wider than the button starts at
  // column 0.
  int at = std::max(0, (Width() - len) / 2);
  p.TextHot(at, 0, text_, attr, Enabled() ? palette::kButtonHot : attr);
  // The marks need a free column on each side, or they would overwrite the label.
  if (focused && Width() >= len + 2) {
    p.Put(0, 0, 0x10, attr);  // ► and ◄ mark the focus
    p.Put(Width() - 1, 0, 0x11, attr);
  }
}

bool Button::HandleKey(int key) {
  if (key == key::kEnter || key == key::kSpace) {
    Press();
    return true;
  }
  return false;
}

bool Button::HandleMouse(const MouseInput& m) {
  bool inside = m.col >= 0 && m.row >= 0 && m.col < Width() && m.row < Height();
  switch (m.action) {
    case MouseAction::Press:
    case MouseAction::DoubleClick:
      held_ = true;
      return true;
    case MouseAction::Release:
      // Dragging off before letting go cancels the click.
      if (held_ && inside) {
        held_ = false;
        Press();
      }
      held_ = false;
      return true;
    default:
      return false;
  }
}

void Button::Press() {
  if (!Enabled()) return;
  if (onPress) {
    auto action = onPress;  // the action may replace or delete this button
    action();
  }
}

char Button::HotKey() const {
  return HotKeyOf(text_);
}

void Button::SetText(std::string text) {
  text_ = std::move(text);
  Invalidate();
}

}  // namespace ui
