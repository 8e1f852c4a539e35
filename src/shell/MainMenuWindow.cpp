// The program's main menu: three buttons; the window is destroyed when one is pressed
// and opens what was chosen.
#include "shell/MainMenuWindow.h"

#include "hostlink/HostSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "shell/Configuration.h"
#include "shell/ConfigureWindow.h"
#include "shell/Globals.h"
#include "shell/ShellLinks.h"
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"

namespace {

enum class Choice { None, PhoneBook, LocalLogin, Configuration };

class MainMenuWindow : public ui::Window {
 public:
  MainMenuWindow() : ui::Window(CentreColumn - 14, CentreRow - 6, 28, 11, "Vantrel(tm) Main Menu") {
    SetHelpTopic(2);
    // The label is fixed by LocalMode when the menu is built, but the handler reads LocalMode
    // again at the press.
    auto* first = Add<ui::Button>(5, 1, 16, LocalMode ? "~Local Login" : "~Phone Book", [this] {
      if (LocalMode) {
        Choose(Choice::LocalLogin);
      } else {
        ShellLinks.setBusyPointer(true);  // the phone book turns it back
        Choose(Choice::PhoneBook);
      }
    });
    Add<ui::Button>(5, 4, 16, "~Configuration", [this] { Choose(Choice::Configuration); });
    Add<ui::Button>(5, 7, 16, "~Quit", [this] { Choose(Choice::None); });
    SetDefaultControl(first);
  }

 private:
  // The choice is stored before Close because OnDestroyed reads it to pick the next window.
  void Choose(Choice c) {
    choice_ = c;
    Close();
  }

  // Frees the slot first, so it is emptied even when the program is ending and before a next
  // window opens. The release compares pointers, so a newer menu in the slot stays.
  void OnDestroyed() override {
    WindowRegistryRelease(SlotMainMenu, this);
    if (ProgramEnding()) return;
    switch (choice_) {
      case Choice::PhoneBook:
        ShellLinks.phoneBookOpen(DialArgument);
        break;
      case Choice::LocalLogin:
        LocalMode = true;
        HostSession.connectionBlock.errorFreeModem = 1;
        Config.transferType = 0;
        ShellLinks.loginOpen(true);
        break;
      case Choice::Configuration:
        ConfigureWindowOpen();
        break;
      case Choice::None:
        break;  // with no other window open the loop ends
    }
  }

  // Stays None when the menu goes without a button press, as through WindowRegistryCloseAll, so
  // nothing opens after it.
  Choice choice_ = Choice::None;
};

}  // namespace

void MainMenuWindowOpen() {
  // The window manager owns the menu; the slot holds a plain pointer until OnDestroyed empties it.
  WindowRegistry[SlotMainMenu] = ui::Windows().Add(std::make_unique<MainMenuWindow>());
}
