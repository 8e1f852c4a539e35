// Read-only texts: StaticText is a read-only line (optionally centred), Label a prompt
// whose "~X" hot key moves the focus to its linked control (the next focusable control
// added after it, unless linked explicitly).
#pragma once

#include "platform/ui/Control.h"

namespace ui {

enum class Align { Left, Centre, Right };

class StaticText : public Control {
 public:
  StaticText(int col, int row, int width, std::string text, Align align = Align::Left);
  void Draw(Painter& p) override;
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  void SetAttr(uint8_t attr) {
    if (attr == attr_) return;
    attr_ = attr;
    Invalidate();
  }

 private:
  std::string text_;
  Align align_;
  int attr_ = -1;  // -1: the window's colour
};

class Label : public Control {
 public:
  Label(int col, int row, std::string text);
  void Draw(Painter& p) override;
  char HotKey() const override;
  void Press() override;  // focuses the linked control
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  void SetLink(Control* c) { link_ = c; }
  Control* Link() const;

 private:
  std::string text_;
  Control* link_ = nullptr;
};

}  // namespace ui
