// Radio and check items. A radio item shows "( )" or "(\x07)" (the centred dot) before
// its label, a check item "[ ]" or "[X]". Choosing (click, Space/Enter, hot key) a radio
// item selects it, clears the other items of its group, tells the group its value and
// runs onChoose; a check item toggles and runs onChange. Up/Down in a group move to the
// neighbour item and choose it.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class GroupFrame;

// What both kinds share: the mark, then the label with its hot key; Space, Enter, a
// click or the hot key press it.
class ChoiceItem : public Control {
 public:
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  bool Focusable() const override { return Enabled(); }
  char HotKey() const override;
  const std::string& Text() const { return text_; }

 protected:
  ChoiceItem(int col, int row, int width, std::string text);
  virtual const char* Mark() const = 0;  // three cells

 private:
  std::string text_;
};

class RadioButton : public ChoiceItem {
 public:
  RadioButton(int col, int row, int width, std::string text, int value);
  void Press() override;  // chooses it

  int Value() const { return value_; }
  bool Selected() const { return selected_; }
  // Marks or unmarks without running onChoose (for filling a window).
  void SetSelected(bool s);
  GroupFrame* Group() const;

  std::function<void(RadioButton&)> onChoose;

 private:
  const char* Mark() const override { return selected_ ? "(\x07)" : "( )"; }
  int value_;
  bool selected_ = false;
};

class CheckBox : public ChoiceItem {
 public:
  CheckBox(int col, int row, int width, std::string text, bool checked = false);
  void Press() override;  // toggles

  bool Checked() const { return checked_; }
  void SetChecked(bool c);  // without onChange

  std::function<void(CheckBox&)> onChange;

 private:
  const char* Mark() const override { return checked_ ? "[X]" : "[ ]"; }
  bool checked_;
};

}  // namespace ui
