/*
 * Draws and operates radio and check items. The shared base turns keys and clicks into the virtual
 * Press, where each kind changes its own state and then runs its callback. The setters change the
 * same state without the callback, so a window can be filled quietly.
 */
#include "platform/ui/Choice.h"

#include "platform/ui/GroupFrame.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"

namespace ui {

ChoiceItem::ChoiceItem(int col, int row, int width, std::string text)
    : Control(col, row, width, 1), text_(std::move(text)) {}

void ChoiceItem::Draw(Painter& p) {
  uint8_t attr = HasFocus() ? palette::kListSelected : palette::kWindow;
  uint8_t hot = HasFocus() ? palette::kListSelected : palette::kLabelHot;
  p.Fill(0, 0, Width(), 1, ' ', attr);
  p.Text(0, 0, Mark(), attr);
  p.TextHot(3, 0, text_, attr, hot);
}

bool ChoiceItem::HandleKey(int key) {
  if (key == key::kSpace || key == key::kEnter) {
    Press();
    return true;
  }
  return false;
}

bool ChoiceItem::HandleMouse(const MouseInput& m) {
  if (m.action == MouseAction::Press || m.action == MouseAction::DoubleClick) {
    Press();
    return true;
  }
  return false;
}

char ChoiceItem::HotKey() const {
  return HotKeyOf(text_);
}

RadioButton::RadioButton(int col, int row, int width, std::string text, int value)
    : ChoiceItem(col, row, width, std::move(text)), value_(value) {}

GroupFrame* RadioButton::Group() const {
  // Null when the item sits directly on the window or in another kind of container.
  return dynamic_cast<GroupFrame*>(Parent());
}

void RadioButton::SetSelected(bool s) {
  // Only a change from unmarked to marked clears the siblings and informs the group. Items outside
  // containers all have a null parent, so they count as one set.
  if (s && !selected_) {
    // Only one item of a group (or of the window, outside groups) is marked.
    if (Owner())
      for (auto& c : Owner()->Controls())
        if (auto* r = dynamic_cast<RadioButton*>(c.get());
            r && r != this && r->Parent() == Parent())
          r->selected_ = false;
    if (GroupFrame* g = Group()) g->SetValue(value_);
  }
  selected_ = s;
  Invalidate();
}

void RadioButton::Press() {
  if (!Enabled()) return;
  // Pressing an item that is already selected changes no marks but still runs onChoose.
  SetSelected(true);
  if (onChoose) {
    // Runs a copy, so the callable survives if the handler replaces onChoose or removes this item.
    auto f = onChoose;
    f(*this);
  }
}

CheckBox::CheckBox(int col, int row, int width, std::string text, bool checked)
    : ChoiceItem(col, row, width, std::move(text)), checked_(checked) {}

void CheckBox::SetChecked(bool c) {
  checked_ = c;
  Invalidate();
}

void CheckBox::Press() {
  if (!Enabled()) return;
  checked_ = !checked_;
  Invalidate();
  if (onChange) {
    auto f = onChange;
    f(*this);
  }
}

}  // namespace ui
