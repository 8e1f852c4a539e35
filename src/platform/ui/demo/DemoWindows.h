// Two sample windows laid out as the program's opening window and main menu, for the
// kit's own tests and the ui_demo tool. The program's real windows live in the shell.
#pragma once

#include <string>

#include "platform/ui/Ui.h"

namespace ui::demo {

class AboutDemo : public Window {
 public:
  explicit AboutDemo(std::function<void()> onOk = {})
      : Window(Metrics().centreColumn - 30, Metrics().centreRow - 5, 60, 10,
               "Vantrel Version 1.0 BETA", kBorder) {
    SetHelpTopic(1);
    Add<StaticText>(0, 1, 58, "Vantrel BBS communications program");
    Add<StaticText>(0, 3, 58, "Built on its own text-mode user-interface kit");
    ok = Add<Button>(26, 6, 6, "~Ok", [this, onOk] {
      if (onOk) onOk();
      Close();
    });
    SetDefaultControl(ok);
  }
  Button* ok;
};

class MainMenuDemo : public Window {
 public:
  explicit MainMenuDemo(std::function<void(int)> onChoice = {})
      : Window(Metrics().centreColumn - 14, Metrics().centreRow - 6, 28, 11,
               "Vantrel(tm) Main Menu", kBorder),
        onChoice_(std::move(onChoice)) {
    SetHelpTopic(2);
    const char* labels[3] = {"~Phone Book", "~Configuration", "~Quit"};
    for (int i = 0; i < 3; ++i)
      buttons[i] = Add<Button>(5, 1 + 3 * i, 16, labels[i], [this, i] {
        choice = i;
        Close();
      });
    SetDefaultControl(buttons[0]);
    SetNoCancel();  // "~Quit" ends the program: not for a stray Esc
  }
  void OnDestroyed() override {
    if (onChoice_) onChoice_(choice);
  }
  Button* buttons[3];
  int choice = -1;

 private:
  std::function<void(int)> onChoice_;
};

}  // namespace ui::demo
