// The program's main menu: three buttons; the window is destroyed when one is pressed
// and opens what was chosen.
#include "app/MainMenuWindow.h"

#include "app/ConfigureWindow.h"
#include "app/Startup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

// Offers the phone book or a local login, the configuration, and quitting. A button only records
// its Choice and closes the window; OnDestroyed then reads choice_ and opens what follows. Closing
// the window without a button leaves Choice::None, which acts like "~Quit".
enum class Choice { None, PhoneBook, LocalLogin, Configuration };

class MainMenuWindow : public ui::Window {
 public:
  MainMenuWindow() : ui::Window(CentreColumn - 14, CentreRow - 6, 28, 11, "Vantrel(tm) Main Menu") {
    SetHelpTopic(2);
    auto* first = Add<ui::Button>(5, 1, 16, LocalMode ? "~Local Login" : "~Phone Book", [this] {
      if (LocalMode) {
        Choose(Choice::LocalLogin);
      } else {
        SetBusyPointer(true);  // the phone book turns it back
        Choose(Choice::PhoneBook);
      }
    });
    Add<ui::Button>(5, 4, 16, "~Configuration", [this] { Choose(Choice::Configuration); });
    Add<ui::Button>(5, 7, 16, "~Quit", [this] { Choose(Choice::None); });
    SetDefaultControl(first);
    SetNoCancel();  // "~Quit" ends the program: not for a stray Esc
  }

 private:
  // choice_ must be set before Close, because OnDestroyed acts on it.
  void Choose(Choice c) {
    choice_ = c;
    Close();
  }

  void OnDestroyed() override {
    if (ProgramEnding()) return;
    switch (choice_) {
      case Choice::PhoneBook:
        Openers.phoneBookOpen(DialArgument);
        break;
      case Choice::LocalLogin:
        // The mode, the modem flag and the transfer type are all set before the login window
        // opens.
        LocalMode = true;
        HostSession.connectionBlock.errorFreeModem = 1;
        Config.transferType = 0;
        Openers.loginOpen(true);
        break;
      case Choice::Configuration:
        ConfigureWindowOpen();
        break;
      case Choice::None:
        break;  // with no other window open the loop ends
    }
  }

  Choice choice_ = Choice::None;
};

}  // namespace

void MainMenuWindowOpen() {
  HostWaitSessionDone();
  WindowRegistryOpen<MainMenuWindow>(kMainMenuSlot, SlotTaken::Stack);
}
