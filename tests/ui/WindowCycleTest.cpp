// Reaching the windows behind the front one: F6 / Shift-F6 and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

// A window with a menu bar and two buttons; it logs activations and presses.
class Panel : public Window {
 public:
  Panel(std::string name, int col, int row, std::vector<std::string>* log, unsigned flags = kBorder)
      : Window(col, row, 24, 8, name, flags), name_(name), log_(log) {
    AddMenuBar()->AddMenu(" ~File ", {{" ~New ", [this] { log_->push_back(name_ + ":new"); }}});
    first_ = Add<Button>(1, 1, 10, "~One", [this] { log_->push_back(name_ + ":one"); });
    second_ = Add<Button>(1, 3, 10, "~Two", [this] { log_->push_back(name_ + ":two"); });
  }
  void OnActivated(bool first) override {
    Window::OnActivated(first);
    log_->push_back(name_ + (first ? ":first" : ":active"));
  }
  Button* first_;
  Button* second_;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Display-only, like an information window in front of a menu window.
class InfoOnly : public Window {
 public:
  InfoOnly() : Window(40, 12, 30, 6, "Information") {
    Add<StaticText>(1, 1, 26, "Nothing to press here");
  }
};

std::vector<std::string> FrontNames(WindowManager& wm, int steps, int key, TestScreen& ts) {
  std::vector<std::string> seen;
  for (int i = 0; i < steps; ++i) {
    ts.Key(key);
    ts.Run();
    seen.push_back(wm.Front()->Title());
  }
  return seen;
}

TEST(WindowCycle, F6VisitsEveryWindowBothWays) {
  std::vector<std::string> log;
  TestScreen ts;
  auto& wm = ts.Windows();
  wm.Open<Panel>("A", 0, 0, &log);
  wm.Open<Panel>("B", 26, 0, &log);
  wm.Open<Panel>("C", 52, 0, &log);
  ts.Run();
  EXPECT_EQ(FrontNames(wm, 3, key::kF6, ts), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(FrontNames(wm, 3, KeyShiftF(6), ts), (std::vector<std::string>{"B", "A", "C"}));
  // The window that came forward got the activation (not a first one) and the keys.
  log.clear();
  ts.Key(key::kF6);
  ts.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"A:active"}));
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(log.back(), "A:one");
  // F6 is not handed to the window: with one window left it does nothing at all.
  while (wm.Count() > 1) wm.Close(wm.Front());
  log.clear();
  ts.Key(key::kF6);
  ts.Run();
  EXPECT_TRUE(log.empty());
}

// A minimized window shows only its title strip, with a restore button near the strip's
// end: F6 reaches it, Enter restores it (its hidden controls take no keys meanwhile), and
// a click restores it on the button that shows, while the rest of its row is desktop.
TEST(WindowCycle, MinimizedWindowIsRestoredByKeyAndByClick) {
  std::vector<std::string> log;
  TestScreen ts;
  auto& wm = ts.Windows();
  wm.Open<Panel>("A", 0, 0, &log);
  auto* b = wm.Open<Panel>("B", 26, 0, &log, kBorder | kMinimizeButton | kMaximizeButton);
  auto* c = wm.Open<Panel>("C", 52, 0, &log);
  ts.Run();
  b->SetMinimized(true);
  EXPECT_EQ(FrontNames(wm, 3, key::kF6, ts), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(FrontNames(wm, 2, KeyShiftF(6), ts), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(FrontNames(wm, 1, key::kF6, ts), (std::vector<std::string>{"B"}));
  ASSERT_TRUE(b->Minimized());
  log.clear();
  for (int k : {int('o'), key::kTab, key::kEsc}) ts.Key(k);
  ts.Run();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(wm.Contains(b));
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_FALSE(b->Minimized());
  EXPECT_TRUE(log.empty());  // the restoring Enter pressed nothing
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"B:one"}));

  // The strip is " B " between rules, 11 wide, its button "[\x12]" at 33 to 35.
  ts.Click(26 + 18, 0);  // the minimize button
  ts.Run();
  ASSERT_TRUE(b->Minimized());
  EXPECT_EQ(ts.Display().At(34, 0).ch, 0x12);
  wm.BringToFront(c);
  ts.Click(46, 0);  // where the whole window's restore button was: desktop now
  ts.Run();
  EXPECT_TRUE(b->Minimized());
  EXPECT_EQ(wm.Front(), c);
  ts.Click(34, 0);
  ts.Run();
  EXPECT_FALSE(b->Minimized());
  EXPECT_EQ(wm.Front(), b);
}

// The front window's focus and an open menu: the focus stays where it was, the menu of
// the window that loses the front closes.
TEST(WindowCycle, KeepsFocusAndClosesTheMenu) {
  std::vector<std::string> log;
  TestScreen ts;
  auto* a = ts.Windows().Open<Panel>("A", 0, 0, &log);
  auto* b = ts.Windows().Open<Panel>("B", 30, 0, &log);
  ts.Key(key::kTab);  // A keeps One focused, B moves to Two
  ts.Key(key::kF10);
  ts.Run();
  ASSERT_TRUE(b->GetMenuBar()->IsOpen());
  ts.Key(key::kF6);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), a);
  EXPECT_FALSE(b->GetMenuBar()->Active());
  EXPECT_EQ(a->Focused(), a->first_);
  ts.Key(key::kF6);
  ts.Run();
  EXPECT_EQ(b->Focused(), b->second_);
}

// As on the host main menu: a display-only window in front of a window with a menu
// bar; F6 reaches the menu and F10 opens it.
TEST(WindowCycle, ReachesTheMenuBehindAnInformationWindow) {
  std::vector<std::string> log;
  TestScreen ts;
  auto* menu = ts.Windows().Open<Panel>("Menu", 0, 0, &log);
  ts.Windows().Open<InfoOnly>();
  ts.Key(key::kF6);
  ts.Key(key::kF10);
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), menu);
  EXPECT_EQ(log.back(), "Menu:new");
}

TEST(WindowCycle, ModalInFrontKeepsTheFront) {
  std::vector<std::string> log;
  TestScreen ts;
  ts.Windows().Open<Panel>("A", 0, 0, &log);
  ts.Windows().Open<Panel>("B", 26, 0, &log);
  auto* modal = ts.Windows().Open<Panel>("Notice", 30, 10, &log, kBorder | kModal);
  for (int k : {key::kF6, KeyShiftF(6)}) {
    ts.Key(k);
    ts.Run();
    EXPECT_EQ(ts.Windows().Front(), modal);
  }
  EXPECT_FALSE(ts.Windows().CycleWindows(false));
  ts.Windows().SendToBack(modal);
  EXPECT_EQ(ts.Windows().Front(), modal);
  ts.Windows().Close(modal);
  ts.Key(key::kF6);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front()->Title(), "A");
}

// A click on a window behind brings it forward and the same click acts there: a
// button is pressed, a menu title opens its menu. Busy holds the click off.
TEST(WindowCycle, ClickBehindActsOnTheClickedControl) {
  std::vector<std::string> log;
  TestScreen ts;
  auto* back = ts.Windows().Open<Panel>("Back", 0, 0, &log);
  ts.Windows().Open<Panel>("Front", 10, 4, &log);  // covers part of Back
  ts.Run();
  Rect two = back->second_->ClientRect();
  Rect cr = back->ClientRect();
  int col = cr.col + two.col + 2, row = cr.row + two.row;
  ASSERT_LT(col, 10);  // not covered by the front window
  log.clear();
  ts.Click(col, row);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), back);
  EXPECT_EQ(back->Focused(), back->second_);
  EXPECT_EQ(log, (std::vector<std::string>{"Back:active", "Back:two"}));

  ts.Windows().CycleWindows(false);  // Front forward again
  ts.Click(cr.col + 2, cr.row - 1);  // Back's "File" title
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), back);
  EXPECT_TRUE(back->GetMenuBar()->IsOpen());

  ts.Windows().CycleWindows(false);
  SetBusy(true);
  ts.Click(col, row);
  ts.Run();
  SetBusy(false);
  EXPECT_NE(ts.Windows().Front(), back);
}

// A double click on a notice's button: the first click closes the notice, and the
// second half must not press the button of the window under it. A double click on a
// list item of the front window still chooses it.
TEST(WindowCycle, DoubleClickDoesNotFallThroughAClosedNotice) {
  std::vector<std::string> log;
  TestScreen ts;
  auto* under = ts.Windows().Open<Panel>("Under", 0, 0, &log);
  struct Notice : Window {
    Notice() : Window(0, 4, 24, 4, "Notice", kBorder | kModal) {
      Add<Button>(1, 0, 10, "~Ok", [this] { Close(); });
    }
  };
  ts.Windows().Open<Notice>();
  ts.Run();
  Rect two = under->second_->ClientRect();
  Rect cr = under->ClientRect();
  int col = cr.col + two.col + 2, row = cr.row + two.row;
  ASSERT_EQ(row, 5);  // the notice's button lies on the same cell
  log.clear();
  ts.DoubleClick(col, row);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), under);
  EXPECT_EQ(log, (std::vector<std::string>{"Under:active"}));
  ts.DoubleClick(col, row);  // now a real double click on Under's button
  ts.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"Under:active", "Under:two", "Under:two"}));

  int chosen = -1;
  struct Lister : Window {
    explicit Lister(int* chosen) : Window(30, 10, 30, 10, "Lister") {
      auto* list = Add<ListBox>(1, 1, 20, 5);
      list->SetItems({"zero", "one", "two"});
      list->onChoose = [chosen](int i) { *chosen = i; };
    }
  };
  ts.Windows().Open<Lister>(&chosen);
  ts.DoubleClick(33, 14);  // "two": client (1, 1) is screen (32, 12)
  ts.Run();
  EXPECT_EQ(chosen, 2);
}

}  // namespace
}  // namespace ui
