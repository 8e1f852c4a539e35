// A push button with a "~X" hot key. Pressing it (click, Enter/Space while focused, its
// hot key, SelectEvent) runs onPress.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class Button : public Control {
 public:
  Button(int col, int row, int width, std::string text, std::function<void()> onPress = {});
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;
  bool Focusable() const override { return Enabled(); }
  char HotKey() const override;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // A button that presses without first taking the focus, so a field's leave check does
  // not stand in its way (for "~Cancel"-like buttons).
  void SetSkipsLeaveCheck(bool on) { skipsLeaveCheck_ = on; }
  bool SkipsLeaveCheck() const { return skipsLeaveCheck_; }

  std::function<void()> onPress;

 private:
  std::string text_;
  bool skipsLeaveCheck_ = false;
  bool held_ = false;
};

}  // namespace ui
