// The opening window and the main menu built with the kit, as golden pictures, and
// driven with keys and the mouse.
#include <gtest/gtest.h>

#include "platform/ui/demo/DemoWindows.h"

namespace ui {
namespace {

// Opens the demo windows on a test screen and compares bounds, text and colours with fixed
// pictures, then works them by keys, clicks and posted events. Input is queued and takes effect in
// Run, which returns kNoWindows once the last window has closed and 0 while one is still open. The
// menu reports the pressed button's index through the callback given to Open, so the tests check
// both that index and the result of Run.
TEST(Layout, AboutWindowGoldenPicture) {
  TestScreen ts;
  auto* about = ts.Windows().Open<demo::AboutDemo>();
  ts.Run();
  EXPECT_EQ(about->Bounds(), (Rect{10, 7, 60, 10}));
  EXPECT_EQ(ts.Text(about->Bounds()),
            "╔════════════════ Vantrel Version 1.0 BETA ════════════════╗\n"
            "║                                                          ║\n"
            "║Vantrel BBS communications program                        ║\n"
            "║                                                          ║\n"
            "║Built on its own text-mode user-interface kit             ║\n"
            "║                                                          ║\n"
            "║                                                          ║\n"
            "║                          ► Ok ◄                          ║\n"
            "║                                                          ║\n"
            "╚══════════════════════════════════════════════════════════╝\n");
  // The button's cells: client (26, 6) is screen (37, 14); "O" is highlighted as hot key.
  EXPECT_EQ(ts.Attr(37, 14), palette::kButtonFocused);
  // The button covers columns 37 to 42: the arrow is at 37, a space at 38 and the "O" at 39.
  // Columns 36 and 43, checked below, are the cells just outside it and must keep the window
  // colour.
  EXPECT_EQ(ts.Attr(39, 14), palette::kButtonHot);
  EXPECT_EQ(ts.Attr(36, 14), palette::kWindow);
  EXPECT_EQ(ts.Attr(10, 14), palette::kFrameActive);
  EXPECT_EQ(ts.Attr(43, 14), palette::kWindow);
  EXPECT_EQ(ts.Display().Cursor().visible, false);
}

TEST(Layout, MainMenuGoldenPicture) {
  TestScreen ts;
  auto* menu = ts.Windows().Open<demo::MainMenuDemo>();
  ts.Run();
  EXPECT_EQ(menu->Bounds(), (Rect{26, 6, 28, 11}));
  EXPECT_EQ(ts.Text(menu->Bounds()),
            "╔═ Vantrel(tm) Main Menu ══╗\n"
            "║                          ║\n"
            "║     ►  Phone Book  ◄     ║\n"
            "║                          ║\n"
            "║                          ║\n"
            "║      Configuration       ║\n"
            "║                          ║\n"
            "║                          ║\n"
            "║           Quit           ║\n"
            "║                          ║\n"
            "╚══════════════════════════╝\n");
  // Screen column 32 is the window's 26, plus 1 for the border, plus 5. The mask keeps only the
  // background half of the attribute, so the focused button passes as well. Sixteen cells end at
  // 47, which makes 31 and 48 the outside neighbours.
  for (int row : {8, 11, 14})  // buttons at client column 5, 16 wide
    EXPECT_EQ(ts.Display().At(32, row).attr & 0xF0, palette::kButton & 0xF0) << row;
  EXPECT_NE(ts.Display().At(31, 8).attr & 0xF0, palette::kButton & 0xF0);
  EXPECT_NE(ts.Display().At(48, 8).attr & 0xF0, palette::kButton & 0xF0);
}

// About's "~Ok" opens the main menu from the destruction hook; the menu is then driven
// by keys: Down moves between buttons, Enter presses, and Quit leaves no window.
TEST(Layout, KeyboardDrivesAboutThenMenu) {
  // Declared before the screen and so destroyed after it: the windows keep a pointer to this
  // variable.
  int choice = -2;
  TestScreen ts;
  ts.Windows().Open<demo::AboutDemo>([&] {});
  struct Chain : demo::AboutDemo {
    explicit Chain(int* choice) : choice_(choice) {}
    void OnDestroyed() override {
      // The lambda copies the pointer instead of capturing this, because it runs when a menu
      // button is pressed, after the Chain window has gone.
      Windows().Open<demo::MainMenuDemo>([c = choice_](int i) { *c = i; });
    }
    int* choice_;
  };
  // The plain About window must go first, or the count of 1 checked after Enter would be 2.
  ts.Windows().Close(ts.Windows().Front());
  ts.Windows().Open<Chain>(&choice);
  ts.Run();
  ts.Key(key::kEnter);
  ts.Run();
  ASSERT_EQ(ts.Windows().Count(), 1);
  auto* menu = dynamic_cast<demo::MainMenuDemo*>(ts.Windows().Front());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Focused(), menu->buttons[0]);
  ts.Key(key::kDown);
  ts.Key(key::kDown);
  ts.Run();
  EXPECT_EQ(menu->Focused(), menu->buttons[2]);
  ts.Key(key::kUp);
  ts.Run();
  EXPECT_EQ(menu->Focused(), menu->buttons[1]);
  // Both keys are handled in order by one Run: Down moves from button 1 to button 2, then Enter
  // presses Quit.
  ts.Key(key::kDown);
  ts.Key(key::kEnter);
  EXPECT_EQ(ts.Run(), kNoWindows);
  EXPECT_EQ(choice, 2);
}

TEST(Layout, MouseClickAndHotKeys) {
  struct Case {
    const char* name;
    std::function<void(TestScreen&)> act;
    int choice;
  };
  // The click at (35, 11) lands on Configuration, whose cells are columns 32 to 47 of row 11. Tab
  // moves the focus from button 0 to button 1 before Space presses it.
  std::vector<Case> cases = {
      {"click on Configuration", [](TestScreen& ts) { ts.Click(35, 11); }, 1},
      {"Alt+Q", [](TestScreen& ts) { ts.Alt('q'); }, 2},
      {"plain C outside text fields", [](TestScreen& ts) { ts.Type("c"); }, 1},
      {"SelectEvent presses the focused control",
       [](TestScreen& ts) { ts.Events().Post(SelectEvent); }, 0},
      {"Tab then Space",
       [](TestScreen& ts) {
         ts.Key(key::kTab);
         ts.Key(key::kSpace);
       },
       1},
  };
  // A choice closes the menu, so each case needs a new screen and window.
  for (auto& c : cases) {
    int choice = -1;
    TestScreen ts;
    ts.Windows().Open<demo::MainMenuDemo>([&](int i) { choice = i; });
    ts.Run();
    c.act(ts);
    EXPECT_EQ(ts.Run(), kNoWindows) << c.name;
    EXPECT_EQ(choice, c.choice) << c.name;
  }
}

TEST(Layout, ClickOutsideButtonsDoesNothing) {
  int choice = -1;
  TestScreen ts;
  ts.Windows().Open<demo::MainMenuDemo>([&](int i) { choice = i; });
  ts.Run();
  // Row 9 lies between the button rows 8 and 11, and column 28 is also left of their first column,
  // 32.
  ts.Click(28, 9);    // inside the window, between buttons
  ts.Click(2, 2);     // the desktop
  ts.Key(key::kEsc);  // no system button: Esc does not close
  EXPECT_EQ(ts.Run(), 0);
  EXPECT_EQ(choice, -1);
  EXPECT_EQ(ts.Windows().Count(), 1);
}

}  // namespace
}  // namespace ui
