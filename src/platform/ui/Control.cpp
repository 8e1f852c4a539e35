/*
 * Implements what controls share: position, visibility, enabling, focus and repaint requests.
 * Coordinates and visibility are worked out by walking up the parent containers, while focus and
 * painting are passed to the owning window. Without an owner those requests do nothing, so a
 * control can be set up before it is added.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"

namespace ui {

Control::Control(int col, int row, int width, int height)
    : col_(col), row_(row), width_(width), height_(height) {}

Control::~Control() = default;

bool Control::HandlePaste(std::string_view text) {
  if (!IsTextInput()) return false;
  for (char c : text) {
    // Unsigned, so CP437 bytes from 0x80 up are not taken for control codes below.
    uint8_t ch = static_cast<uint8_t>(c);
    if (ch < 0x20 || ch == 0x7F) continue;  // a one-line field drops the line breaks
    HandleKey(ch == ' ' ? key::kSpace : KeyOfChar(ch));
  }
  return true;
}

bool Control::CanLeave() {
  return onLeave ? onLeave() : true;
}

void Control::MoveTo(int col, int row) {
  Invalidate();
  col_ = col;
  row_ = row;
}

void Control::Resize(int width, int height) {
  Invalidate();
  width_ = width;
  height_ = height;
}

Rect Control::ClientRect() const {
  Rect r{col_, row_, width_, height_};
  // A control at (2, 1) in a container at (10, 5) whose content starts at (1, 1) ends up at (13,
  // 7).
  for (const Container* p = parent_; p; p = p->parent_) {
    r.col += p->col_ + p->ContentCol();
    r.row += p->row_ + p->ContentRow();
  }
  return r;
}

bool Control::Visible() const {
  if (!visible_) return false;
  if (!parent_) return true;
  if (!parent_->Visible()) return false;
  Rect pr = parent_->ClientRect();
  Rect clip = parent_->ContentClip();
  // The clip is in the parent's own coordinates and must be shifted before it is compared with
  // ClientRect.
  clip.col += pr.col;
  clip.row += pr.row;
  Rect mine = ClientRect();
  // A control scrolled partly out of its panel counts as hidden.
  return mine.Intersect(clip) == mine;
}

bool Control::Shown() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void Control::SetVisible(bool v) {
  Invalidate();
  visible_ = v;
  // The flag is already cleared here, so the window sees this control as hidden while it drops the
  // focus.
  if (!v && owner_ && owner_->Focused() == this) owner_->DropFocusOf(this);
}

void Control::SetEnabled(bool e) {
  Invalidate();
  enabled_ = e;
  if (!e && owner_ && owner_->Focused() == this) owner_->DropFocusOf(this);
}

bool Control::HasFocus() const {
  return owner_ && owner_->Focused() == this;
}

void Control::Focus() {
  if (owner_) owner_->Focus(this);
}

void Control::Invalidate() {
  if (owner_) owner_->Invalidate();
}

Control* Container::Adopt(std::unique_ptr<Control> child) {
  if (!Owner()) return nullptr;  // a container must be on a window before it gets children
  return Owner()->AddControl(std::move(child), this);
}

}  // namespace ui
