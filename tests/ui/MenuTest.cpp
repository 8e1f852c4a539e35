// The menu bar: F10, arrows, hot keys, Esc and the mouse.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

// The bar is on screen row 1 (inside the border), columns from 1.
struct MenuWindow : Window {
  MenuWindow()
      : Window(0, 0, 48, 14, "Orvalis Main Menu", kBorder | kMinimizeButton | kMaximizeButton) {
    bar = AddMenuBar();
    // The "~" marks the next letter as the hot key and takes no cell, so " ~Files " fills 7
    // columns, 1 to 7. " Mail " then covers 8 to 13 and the direct item 14 to 27; the mouse tests
    // click by these columns.
    bar->AddMenu(" ~Files ", {{" ~File Listing ", [this] { log.push_back("listing"); }},
                              {" Search for te~Xt ", [this] { log.push_back("text"); }},
                              {" ~Download a file ", [this] { log.push_back("download"); }}});
    bar->AddMenu(" ~Mail ", {{" ~Read mail ", [this] { log.push_back("read"); }},
                             {" ~Enter message ", [this] { log.push_back("enter"); }}});
    bar->AddItem(" Save and ~Exit", [this] { log.push_back("save"); });
    // The only control that takes text, so plain letters reach it while the bar is idle.
    field = Add<InputLine>(1, 2, 10, 10);
  }
  MenuBar* bar;
  InputLine* field;
  std::vector<std::string> log;
};

TEST(Menus, BarAndPullDownPicture) {
  TestScreen ts;
  auto* w = ts.Windows().Open<MenuWindow>();
  ts.Run();
  EXPECT_EQ(ts.Text({1, 1, 30, 1}), " Files  Mail  Save and Exit   \n");
  EXPECT_EQ(ts.Attr(2, 1), palette::kMenuHot);
  ts.Key(key::kF10);
  ts.Run();
  EXPECT_TRUE(w->bar->IsOpen());
  // The longest label, " Search for teXt ", has 17 cells; two borders make the box 19 wide, and
  // three items plus borders make it 5 high.
  EXPECT_EQ(ts.Text({1, 2, 19, 5}),
            "┌─────────────────┐\n"
            "│ File Listing    │\n"
            "│ Search for teXt │\n"
            "│ Download a file │\n"
            "└─────────────────┘\n");
  // F10 opens the first menu with its first item already selected. Column 2 is the label's leading
  // space, column 3 its hot letter.
  EXPECT_EQ(ts.Attr(2, 3), palette::kMenuSelected);
  EXPECT_EQ(ts.Attr(3, 3), palette::kMenuSelectedHot);
  // Minimize covers columns 41 to 43 and maximize 44 to 46, with the frame corner at 47.
  EXPECT_EQ(ts.Text({41, 0, 7, 1}), "[↓][↑]╗\n");
}

TEST(Menus, KeyboardNavigation) {
  struct Case {
    const char* name;
    // Plain letters, special keys and Alt combinations share one int code, so a case can mix them.
    std::vector<int> keys;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"F10, Down, Enter", {key::kF10, key::kDown, key::kEnter}, {"text"}},
      {"F10, Up wraps", {key::kF10, key::kUp, key::kEnter}, {"download"}},
      {"Right moves to the next menu",
       {key::kF10, key::kRight, key::kDown, key::kEnter},
       {"enter"}},
      {"Left wraps to a direct item", {key::kF10, key::kLeft, key::kEnter}, {"save"}},
      {"Alt+M then a letter", {KeyAlt('M'), 'r'}, {"read"}},
      {"Alt+X of a pull-down item is not a bar title", {KeyAlt('F'), 'x'}, {"text"}},
      {"Alt on a direct item acts", {KeyAlt('E')}, {"save"}},
      {"Esc closes the pull-down, then the bar", {key::kF10, key::kEsc, key::kEsc, 'q'}, {}},
  };
  for (auto& c : cases) {
    TestScreen ts;
    auto* w = ts.Windows().Open<MenuWindow>();
    ts.Run();
    for (int k : c.keys) ts.Key(k);
    ts.Run();
    EXPECT_EQ(w->log, c.log) << c.name;
    // Acting on an item must also leave the bar idle, as must the second Esc.
    EXPECT_FALSE(w->bar->Active()) << c.name;
  }
}

TEST(Menus, LettersGoToTheFieldWhileTheBarIsIdle) {
  TestScreen ts;
  auto* w = ts.Windows().Open<MenuWindow>();
  ts.Run();
  // Starts with "m", the hot letter of Mail: without Alt it must be typed, not open the menu.
  ts.Type("mail");
  ts.Run();
  EXPECT_EQ(w->field->Text(), "mail");
  EXPECT_TRUE(w->log.empty());
}

TEST(Menus, MouseOpensAndChooses) {
  TestScreen ts;
  auto* w = ts.Windows().Open<MenuWindow>();
  ts.Run();
  ts.Click(9, 1);  // " Mail "
  ts.Run();
  EXPECT_TRUE(w->bar->IsOpen());
  EXPECT_EQ(w->bar->CurrentMenu(), 1);
  // The pull-down's top border is on row 2, so its items start at row 3 and row 4 is the second
  // one.
  ts.Click(10, 4);  // " Enter message "
  ts.Run();
  EXPECT_EQ(w->log, (std::vector<std::string>{"enter"}));
  EXPECT_FALSE(w->bar->Active());
  ts.Click(3, 1);
  ts.Click(30, 10);  // elsewhere: closes without choosing
  ts.Run();
  EXPECT_FALSE(w->bar->Active());
  ts.Click(20, 1);  // the direct item
  ts.Run();
  // The log runs on through the whole test, so this also proves that the click elsewhere added
  // nothing.
  EXPECT_EQ(w->log, (std::vector<std::string>{"enter", "save"}));
}

TEST(Menus, TitleButtonsMaximizeAndMinimize) {
  TestScreen ts;
  auto* w = ts.Windows().Open<MenuWindow>();
  ts.Run();
  ts.Click(45, 0);  // maximize
  ts.Run();
  EXPECT_TRUE(w->Maximized());
  EXPECT_EQ(w->Bounds(), (Rect{0, 0, 80, 25}));
  // The title buttons follow the right edge: at 80 columns the corner is at 79 and this button
  // covers 76 to 78.
  ts.Click(77, 0);  // restore
  ts.Run();
  EXPECT_EQ(w->Bounds(), (Rect{0, 0, 48, 14}));
  ts.Click(42, 0);  // minimize
  ts.Run();
  EXPECT_TRUE(w->Minimized());
  // Row 5 was inside the 14-row window before, so the desktop pattern here shows that its body is
  // no longer drawn.
  EXPECT_EQ(ts.Display().At(5, 5).ch, 0xB0);  // the desktop shows below the title strip
}

}  // namespace
}  // namespace ui
