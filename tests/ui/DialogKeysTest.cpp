// The keys every dialog shares: Esc presses the window's cancel, Enter in the last field
// presses its default button, plain letters are hot keys only where no text is typed,
// F10 reaches a menu bar behind; and the terminal's mouse reports split into clicks.
#include <gtest/gtest.h>

#include "platform/ui/MouseDecoder.h"
#include "platform/ui/Ui.h"

namespace ui {
namespace {

// A dialog with `fields` input lines and the buttons given; records what was pressed.
struct Dialog : Window {
  Dialog(int fields, std::vector<std::string> labels, unsigned flags = kBorder)
      : Window(10, 5, 50, 12, "Dialog", flags) {
    for (int i = 0; i < fields; ++i) this->fields.push_back(Add<InputLine>(2, 1 + i, 20, 20));
    int col = 2;
    for (const std::string& l : labels) {
      buttons.push_back(Add<Button>(col, 8, 10, l, [this, l] { pressed.push_back(l); }));
      col += 12;
    }
  }
  std::vector<InputLine*> fields;
  std::vector<Button*> buttons;
  std::vector<std::string> pressed;
};

struct EscCase {
  const char* name;
  std::vector<std::string> labels;
  int named;  // index of the button named as cancel, -1 for none, -2 for "no cancel"
  unsigned flags;
  std::string pressed;  // what Esc pressed ("" for nothing)
  bool closed;
};

TEST(DialogKeys, EscPressesTheWindowsCancel) {
  const EscCase cases[] = {
      {"named", {"~Abort", "~Send"}, 0, kBorder, "~Abort", false},
      {"labelled Cancel", {"~Ok", " ~Cancel "}, -1, kBorder, " ~Cancel ", false},
      {"labelled Quit", {"~Again", "~Quit"}, -1, kBorder, "~Quit", false},
      {"labelled Done", {"~Done"}, -1, kBorder, "~Done", false},
      {"nothing to press, closable", {"~Ok"}, -1, kBorder | kSystemButton, "", true},
      {"nothing to press", {"~Ok", "~Delete"}, -1, kBorder, "", false},
      {"no cancel on purpose", {"~Quit"}, -2, kBorder | kEscCloses, "", false},
  };
  for (const EscCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen ts;
    auto* w = ts.Windows().Open<Dialog>(1, c.labels, c.flags);
    if (c.named >= 0) w->SetCancelButton(w->buttons[c.named]);
    if (c.named == -2) w->SetNoCancel();
    ts.Run();
    ts.Type("ab");
    ts.Key(key::kEsc);
    ts.Run();
    const bool open = ts.Windows().Contains(w);
    EXPECT_EQ(open, !c.closed);
    if (!open) continue;
    EXPECT_EQ(w->pressed,
              c.pressed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pressed});
  }
}

// A notice: its lone button is its way out, and Esc presses it.
TEST(DialogKeys, EscPressesANoticesLoneButton) {
  TestScreen ts;
  auto* w = ts.Windows().Open<Dialog>(0, std::vector<std::string>{"~Ok"});
  ts.Run();
  ts.Key(key::kEsc);
  ts.Run();
  EXPECT_EQ(w->pressed, std::vector<std::string>{"~Ok"});
}

struct EnterCase {
  const char* name;
  int fields;
  std::vector<std::string> labels;
  int named;   // the default button named, -1 for none
  int enters;  // Enter pressed this often from the first field
  std::string pressed;
};

TEST(DialogKeys, EnterInTheLastFieldPressesTheDefault) {
  const EnterCase cases[] = {
      {"one field, Ok", 1, {" ~Ok ", "~Cancel"}, -1, 1, " ~Ok "},
      {"one field, named Find", 1, {"~Dial", "~Find"}, 1, 1, "~Find"},
      {"two fields: the first moves on", 2, {"~Ok"}, -1, 1, ""},
      {"two fields: the last confirms", 2, {"~Ok"}, -1, 2, "~Ok"},
      // Without a default, Enter moves to the next control and presses nothing.
      {"no default", 1, {"~Dial", "~Delete"}, -1, 1, ""},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen ts;
    auto* w = ts.Windows().Open<Dialog>(c.fields, c.labels);
    if (c.named >= 0) w->SetDefaultButton(w->buttons[c.named]);
    ts.Run();
    ASSERT_EQ(w->Focused(), w->fields[0]);
    for (int i = 0; i < c.enters; ++i) ts.Key(key::kEnter);
    ts.Run();
    EXPECT_EQ(w->pressed,
              c.pressed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pressed});
  }
}

// The lost message: Tab from the text to a button, then a word typed on.
TEST(DialogKeys, LettersAreNoHotKeysWhereTextIsTyped) {
  TestScreen ts;
  auto* w = ts.Windows().Open<Dialog>(1, std::vector<std::string>{"~Abort", "~Save"});
  ts.Run();
  for (Button* b : w->buttons) {
    w->Focus(b);
    ts.Type("a s");
    ts.Run();
    EXPECT_TRUE(w->pressed.empty()) << b->Text();
  }
  ts.Alt('S');  // Alt always works, and Enter on the focused button
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(w->pressed, (std::vector<std::string>{"~Save", "~Save"}));

  // Without a field, a plain letter is the button's hot key.
  TestScreen ts2;
  auto* plain = ts2.Windows().Open<Dialog>(0, std::vector<std::string>{"~Abort", "~Save"});
  ts2.Run();
  ts2.Type("s");
  ts2.Run();
  EXPECT_EQ(plain->pressed, std::vector<std::string>{"~Save"});
}

struct Menued : Window {
  Menued() : Window(0, 0, 80, 10, "Main", kBorder) {
    AddMenuBar()->AddItem(" ~Files ", [this] { ++chosen; });
  }
  int chosen = 0;
};

TEST(DialogKeys, F10ReachesTheMenuBarBehind) {
  TestScreen ts;
  auto* main = ts.Windows().Open<Menued>();
  auto* w = ts.Windows().Open<Dialog>(0, std::vector<std::string>{"~Ok"});
  ts.Run();
  ASSERT_EQ(ts.Windows().Front(), w);
  ts.Key(key::kF10);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), main);
  EXPECT_TRUE(main->GetMenuBar()->Active());
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(main->chosen, 1);
}

// The terminal's reports as they come: one read may carry a press with its release.
TEST(DialogKeys, MouseReportsSplitIntoClicks) {
  using A = MouseAction;
  auto report = [](bool press, bool release, bool clicked = false, bool dbl = false) {
    MouseReport r;
    r.col = 5, r.row = 3, r.button = MouseButton::Left;
    r.pressed = press, r.released = release, r.clicked = clicked, r.doubleClicked = dbl;
    return r;
  };
  struct Step {
    MouseReport r;
    uint64_t at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<A> want;
  };
  const Case cases[] = {
      {"apart", {{report(true, false), 0}, {report(false, true), 80}}, {A::Press, A::Release}},
      {"in one read", {{report(true, true), 0}}, {A::Press, A::Release}},
      {"folded click", {{report(false, false, true), 0}}, {A::Press, A::Release}},
      {"two quick clicks",
       {{report(true, true), 0}, {report(true, true), 200}},
       {A::Press, A::Release, A::DoubleClick, A::Release}},
      {"two slow clicks",
       {{report(true, true), 0}, {report(true, true), 900}},
       {A::Press, A::Release, A::Press, A::Release}},
      {"three quick clicks",
       {{report(true, true), 0}, {report(true, true), 100}, {report(true, true), 200}},
       {A::Press, A::Release, A::DoubleClick, A::Release, A::Press, A::Release}},
      {"folded double",
       {{report(false, false, false, true), 0}},
       {A::Press, A::Release, A::DoubleClick, A::Release}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseDecoder d;
    std::vector<Event> out;
    for (const Step& s : c.steps) d.Decode(s.r, s.at, out);
    std::vector<A> got;
    for (const Event& e : out) {
      got.push_back(e.action);
      EXPECT_EQ(e.col, 5);
      EXPECT_EQ(e.row, 3);
    }
    EXPECT_EQ(got, c.want);
  }
}

// A click whose press and release arrive together still presses the button.
TEST(DialogKeys, ClickInOneReadPressesAButton) {
  TestScreen ts;
  auto* w = ts.Windows().Open<Dialog>(0, std::vector<std::string>{"~Ok"});
  ts.Run();
  MouseDecoder d;
  std::vector<Event> out;
  MouseReport r;
  r.col = 10 + 1 + 2 + 3, r.row = 5 + 1 + 8, r.button = MouseButton::Left;
  r.pressed = r.released = true;
  d.Decode(r, 0, out);
  for (const Event& e : out) ts.Display().Inject(e);
  ts.Run();
  EXPECT_EQ(w->pressed, std::vector<std::string>{"~Ok"});
}

}  // namespace
}  // namespace ui
