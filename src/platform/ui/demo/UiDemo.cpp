// ui_demo: the kit on a real terminal. Shows the sample opening window and main menu;
// "Phone Book" opens a window with a list, fields and check items, "Configuration" one
// with a menu bar. With UI_DEMO_DUMP=FILE every composed screen is also written to FILE
// as text, to compare with what the terminal shows.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/ui/demo/DemoWindows.h"

namespace {

using namespace ui;

// Ok and Cancel both just close the window; OnDestroyed then opens the main menu again, so the
// demo goes round in a loop until Quit.
class SampleWindow : public Window {
 public:
  SampleWindow()
      : Window(Metrics().centreColumn - 30, Metrics().centreRow - 9, 60, 18, "Sample Controls",
               kBorder | kSystemButton) {
    Add<Label>(1, 1, "~Name:");
    name = Add<InputLine>(8, 1, 20, 25, kUpperCase);
    Add<Label>(30, 1, "~Date:");
    Add<DateField>(37, 1, 9);
    list = Add<ListBox>(1, 3, 30, 8);
    // Column 31 is the first one right of the list (1 + 30), and the bar has the list's height of
    // 8 rows.
    Add<ScrollBar>(31, 3, 8, list);
    std::vector<std::string> items;
    for (int i = 1; i <= 40; ++i) items.push_back("Entry " + std::to_string(i));
    list->SetItems(items);
    auto* group = Add<GroupFrame>(34, 3, 22, 5, "[SPEED]");
    const char* speeds[3] = {"   2400 ", "   9600 ", "  19200 "};
    for (int i = 0; i < 3; ++i) group->Add<RadioButton>(2, 1 + i, 16, speeds[i], i);
    Add<CheckBox>(34, 9, 20, " Use CTS/~RTS?");
    Add<Button>(20, 13, 8, "~Ok", [this] { Close(); });
    Add<Button>(30, 13, 10, "~Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
    SetHelpTopic(10);
  }
  InputLine* name;
  ListBox* list;
  void OnDestroyed() override { Windows().Open<demo::MainMenuDemo>(Next); }
  static void Next(int choice);
};

class MenuSample : public Window {
 public:
  MenuSample()
      : Window(Metrics().centreColumn - 35, Metrics().centreRow - 5, 70, 10, "Configure System") {
    auto* bar = AddMenuBar();
    // The handlers read status through this when an item is chosen, so it may be assigned further
    // down.
    bar->AddMenu(" ~Port ", {{" ~Speed ", [this] { status->SetText("Speed chosen"); }},
                             {" ~Address ", [this] { status->SetText("Address chosen"); }}});
    bar->AddItem(" ~Abort and Quit ", [this] { Close(); });
    status = Add<StaticText>(1, 2, 60, "F10 opens the menu bar", Align::Centre);
    SetHelpTopic(8);
  }
  void OnDestroyed() override { Windows().Open<demo::MainMenuDemo>(SampleWindow::Next); }
  StaticText* status;
};

// Runs from the closing menu's OnDestroyed with the button's index. Quit (2) and a menu closed
// without a choice (-1) open nothing, which leaves no window and lets Dispatch report kNoWindows.
void SampleWindow::Next(int choice) {
  if (choice == 0) Windows().Open<SampleWindow>();
  if (choice == 1) Windows().Open<MenuSample>();
}

class DemoAbout : public demo::AboutDemo {
 public:
  void OnDestroyed() override { Windows().Open<demo::MainMenuDemo>(SampleWindow::Next); }
};

}  // namespace

int main() {
  std::string why;
  auto display = TerminalDisplay::Open(&why);
  if (!display) {
    std::cerr << "ui_demo: " << why << "\n";
    return 1;
  }
  EventManager events(*display);
  WindowManager windows(*display, events);
  HelpSystem help;
  const char* data = std::getenv("VANTREL_DATA");
  // Without VANTREL_DATA the help file is looked for in the current directory, as ./VANTREL.HLP.
  help.Load(std::string(data ? data : ".") + "/VANTREL.HLP");
  windows.SetHelp(&help);
  // The windows get their manager from Windows() rather than as a parameter, so this must come
  // before the first Open.
  KitInstall(display.get(), &events, &windows);
  const char* dump = std::getenv("UI_DEMO_DUMP");
  // Truncating on each write leaves just the latest screen in the file, one line per row, with the
  // code page 437 cells turned into UTF-8.
  auto writeDump = [&] {
    if (!dump) return;
    const CellBuffer& f = windows.Frame();
    std::string text;
    for (int r = 0; r < f.Rows(); ++r) {
      for (int c = 0; c < f.Columns(); ++c) AppendUtf8(text, Cp437ToUnicode(f.At(c, r).ch));
      text += '\n';
    }
    std::ofstream(dump, std::ios::trunc) << text;
  };
  windows.Open<DemoAbout>();
  // Frame() holds the new window only after a Refresh has composed it, so the first dump has to
  // follow this call.
  windows.Refresh();
  writeDump();
  int rc = RunMainLoop({}, writeDump);
  KitUninstall();
  // Running out of windows and an exit request are both normal endings and give status 0; any
  // other result gives 1.
  return rc == kNoWindows || rc == kExitRequest ? 0 : 1;
}
