// The opening windows: the About window, or the notice shown when there is no mouse.
// Either reads the configuration on "~Ok" and decides the next step when it goes.
#include "app/ConfigureWindow.h"
#include "app/Startup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"

namespace {

// One entry for each text row of NoMouseNotice, whose loop counts to 10 and gives a row 69
// columns. The longest line fills them exactly.
const char* const kNoMouseLines[10] = {
    "No mouse has been detected on your system.  This program has been",
    "designed to be the most powerful when you are using a Microsoft ",
    "compatable mouse.  If there is a problem, you may exit this program",
    "at main menu by using the up and down arrow keys on your keyboard ",
    "to highlight the various button options.  By highlighting the 'Quit'",
    "button and pressing return, the program will exit.  If you have any",
    "questions, press F1 in any window for its help, or read the README",
    "that comes with Vantrel.  Tab and Shift-Tab move between controls,",
    "Enter presses the highlighted one, and Alt with a highlighted letter",
    "picks a button directly.  A terminal with mouse reporting enables it.",
};

// Splits the work in two: the button only notes whether a configuration was read, and the next
// step waits until the window is destroyed. A window that goes without its button being pressed
// therefore leads to the configuration window.
class OpeningWindow : public ui::Window {
 public:
  OpeningWindow(int col, int row, int width, int height, const char* title)
      : ui::Window(col, row, width, height, title) {}

 protected:
  void AddOk(int col, int row, int width) {
    auto* ok = Add<ui::Button>(col, row, width, "~Ok", [this] {
      // Must be stored before Close, because OnDestroyed decides by it. An absent or a damaged
      // file both count as not present.
      configPresent_ = ConfigLoad() == ConfigStatus::Present;
      Close();
    });
    SetDefaultControl(ok);
  }

 private:
  void OnDestroyed() override {
    // Windows are also destroyed when the program ends, and nothing new may open then.
    if (ProgramEnding()) return;
    if (configPresent_) {
      StartupContinue();
    } else {
      ConfigureWindowOpen();
    }
  }

  bool configPresent_ = false;
};

class AboutWindow : public OpeningWindow {
 public:
  AboutWindow()
      : OpeningWindow(CentreColumn - 30, CentreRow - 5, 60, 10, "Vantrel Version 1.0 BETA") {
    SetHelpTopic(1);
    Add<ui::StaticText>(0, 1, 58, "Vantrel - the windowed caller for Orvalis bulletin boards",
                        ui::Align::Centre);
    Add<ui::StaticText>(0, 3, 58, "Written by the Vantrel developers for Linux terminals",
                        ui::Align::Centre);
    // Column 26 centres the button under the texts: (58 - 6) / 2.
    AddOk(26, 6, 6);
  }
};

class NoMouseNotice : public OpeningWindow {
 public:
  NoMouseNotice() : OpeningWindow(CentreColumn - 36, CentreRow - 9, 72, 18, "NOTICE!") {
    // The lines take rows 1 to 10, which leaves row 11 blank above the button in row 12.
    for (int i = 0; i < 10; ++i) Add<ui::StaticText>(1, 1 + i, 69, kNoMouseLines[i]);
    AddOk(33, 12, 4);
  }
};

}  // namespace

void AboutWindowOpen() {
  WindowRegistryOpen<AboutWindow>(kAboutSlot, SlotTaken::Stack);
}

void NoMouseNoticeOpen() {
  WindowRegistryOpen<NoMouseNotice>(kNoMouseSlot, SlotTaken::Stack);
}
