// Radio and check items. A radio item shows "( )" or "(\x07)" (the centred dot) before
// its label, a check item "[ ]" or "[X]". Choosing (click, Space/Enter, hot key) a radio
// item selects it, clears the other items of its group, tells the group its value and
// runs onChoose; a check item toggles and runs onChange. Up/Down in a group move to the
// neighbour item and choose it.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class GroupFrame;

class RadioButton : public Control {
 public:
  RadioButton(int col, int row, int width, std::string text, int value);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;  // chooses it
  bool Focusable() const override { return Enabled(); }
  char HotKey() const override;

  int Value() const { return value_; }
  bool Selected() const { return selected_; }
  // Marks or unmarks without running onChoose (for filling a window).
  void SetSelected(bool s);
  GroupFrame* Group() const;
  const std::string& Text() const { return text_; }

  std::function<void(RadioButton&)> onChoose;

 private:
  std::string text_;
  int value_;
  bool selected_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(int col, int row, int width, std::string text, bool checked = false);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;  // toggles
  bool Focusable() const override { return Enabled(); }
  char HotKey() const override;

  bool Checked() const { return checked_; }
  void SetChecked(bool c);  // without onChange
  const std::string& Text() const { return text_; }

  std::function<void(CheckBox&)> onChange;

 private:
  std::string text_;
  bool checked_;
};

}  // namespace ui
