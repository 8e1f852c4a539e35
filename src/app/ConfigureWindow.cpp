// "Configure System": the menu over the setup windows, and saving the settings with
// the port re-opened and the modem initialised again.
#include "app/ConfigureWindow.h"

#include <string>

#include "app/MainMenuWindow.h"
#include "app/SetupWindows.h"
#include "app/Startup.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/MenuBar.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"

namespace {

class ConfigureWindow : public ui::Window {
 public:
  ConfigureWindow() : ui::Window(CentreColumn - 35, CentreRow - 5, 70, 10, "Configure System") {
    SetHelpTopic(8);
    // Settings changed earlier in the run but not saved are dropped here.
    if (!FileExists(kConfigFileName) || ConfigLoad() != ConfigStatus::Present) ConfigDefaults();
    ui::MenuBar* bar = AddMenuBar();
    bar->AddItem(" ~Port ", [] { PortWindowOpen(); });
    bar->AddItem(" ~Modem ", [] { ModemWindowOpen(); });
    bar->AddItem(" ~System ", [] { DirectoryWindowOpen(); });
    // Ends the program and drops the changes: asked first, as Esc does.
    bar->AddItem(" ~Abort and Quit ", [] { ConfirmBox("Abort and Quit"); });
    bar->AddItem(" Save and ~Exit", [this] { SaveAndExit(); });
  }

 private:
  void SaveAndExit() {
    ConfigSave();  // a failure has been shown; the port and modem are set up all the same
    WindowRegistryClose(kPortSlot);
    WindowRegistryClose(kModemSlot);  // its check boxes still reach the settings
    WindowRegistryClose(kDirectorySlot);
    SerialClose();
    PortOpenConfigured();
    SetBusyPointer(true);
    std::string command = std::string(Config.initString) + "\r";
    bool answered = ModemCommand(command.c_str());
    SetBusyPointer(false);
    if (answered) {
      Close();
      return;
    }
    SerialClose();
    ShowMessage("Error initializing modem!");
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsKey(ui::key::kEsc) && !GetMenuBar()->Active()) {
      ConfirmBox("Abort and Quit");
      return true;
    }
    if (ev.IsCommand(ConfirmYesEvent)) {
      aborted_ = true;
      Close();
      return true;
    }
    if (ev.IsCommand(ConfirmNoEvent)) return true;
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    if (ProgramEnding()) return;
    if (aborted_) {
      WindowRegistryCloseAll();
      // Unregistered windows (help, notices) would keep the loop alive: end it.
      ui::Windows().CloseAll();
      return;
    }
    MainMenuWindowOpen();
  }

  bool aborted_ = false;
};

}  // namespace

void ConfigureWindowOpen() {
  const bool fresh = WindowRegistry[kConfigureSlot] == nullptr;
  WindowRegistryOpen<ConfigureWindow>(kConfigureSlot, SlotTaken::BringForward);
  if (fresh) ConfigDamageNoticeShow();  // on top of the window it sends the user to
}
