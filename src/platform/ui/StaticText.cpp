/*
 * Draws one-line texts and lets a label pass the focus on. Setters repaint only on a real change,
 * and a label also takes its width from its text. Its target is looked up on each use, so it
 * follows the owner's current controls.
 */
#include "platform/ui/StaticText.h"

#include "platform/ui/Window.h"

namespace ui {

StaticText::StaticText(int col, int row, int width, std::string text, Align align)
    : Control(col, row, width, 1), text_(std::move(text)), align_(align) {}

void StaticText::Draw(Painter& p) {
  uint8_t attr = attr_ >= 0 ? static_cast<uint8_t>(attr_) : palette::kWindow;
  std::string_view t = text_;
  // Cutting first keeps the offset below from going negative; 5 characters centred in 10 cells
  // then start at 2.
  if (static_cast<int>(t.size()) > Width()) t = t.substr(0, Width());
  int len = static_cast<int>(t.size());
  int at = align_ == Align::Left     ? 0
           : align_ == Align::Centre ? (Width() - len) / 2
                                     : Width() - len;
  p.Fill(0, 0, Width(), 1, ' ', attr);
  p.Text(at, 0, t, attr);
}

void StaticText::SetText(std::string text) {
  if (text == text_) return;  // a poll that sets the same text paints nothing
  text_ = std::move(text);
  Invalidate();
}

Label::Label(int col, int row, std::string text)
    : Control(col, row, HotTextLength(text), 1), text_(std::move(text)) {}

void Label::Draw(Painter& p) {
  p.TextHot(0, 0, text_, palette::kLabel, palette::kLabelHot);
}

char Label::HotKey() const {
  return HotKeyOf(text_);
}

void Label::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Resize(HotTextLength(text_), 1);
  Invalidate();
}

Control* Label::Link() const {
  // An explicit link is returned without the focus and visibility tests that the search applies.
  if (link_ || !Owner()) return link_;
  bool after = false;
  for (auto& c : Owner()->Controls()) {
    if (c.get() == this) {
      after = true;
      continue;
    }
    if (after && c->Focusable() && c->Shown()) return c.get();
  }
  return nullptr;
}

void Label::Press() {
  if (Control* c = Link()) c->Focus();
}

}  // namespace ui
