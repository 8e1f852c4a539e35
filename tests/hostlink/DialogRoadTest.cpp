// Every window the host main menu opens, on the simulated host: Esc does what the
// window's Cancel (Close, Quit...) does, at once and without hanging up, or asks first
// where work would be lost.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "RoadFixture.h"
#include "platform/ui/Help.h"
#include "platform/ui/HotKeyClash.h"
#include "platform/ui/Keys.h"
#include "support/LayoutCheck.h"

namespace {

enum class Esc { Closes, Asks };

struct MenuCase {
  const char* name;
  char menu, item;
  Esc want;
  int escs = 1;  // a question that leads on to a viewer takes a second Esc
};

// The host main menu in front, no host step running; and the way back to it.
class MenuRoad : public RoadTest {
 protected:
  bool Settled() const { return Front() == Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }
  // A large screen, whose metrics the program's own copies follow, as in the program.
  void GrowScreen() {
    ui::Windows().SetResizeHook([](const ui::ScreenMetrics&) { ScreenMetricsCompute(); });
    screen->Display().Resize(132, 43);
    screen->Run();
  }
  // Through the sizes of ResizeFaults, ending at 80 x 25 as the fixture began.
  void ResizeThroughSizes() { EXPECT_EQ(ResizeFaults(*screen), "") << screen->Text(); }
  // Esc until the host main menu is back in front, Yes where leaving asks.
  void LeaveToMainMenu() {
    for (int i = 0; i < 6 && !Settled(); ++i) {
      RunUntil([] { return !ui::Windows().Busy(); }, 400);
      if (screen->Find("Are you sure?"))
        screen->Alt('Y');
      else
        screen->Key(ui::key::kEsc);
      RunUntil([&] { return Settled(); }, 200);
    }
    ASSERT_TRUE(Settled()) << screen->Text();
  }
};

class DialogRoad : public MenuRoad, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    Call();
    ToHostMainMenu();
  }
};

TEST_F(RoadTest, HostMainMenuHotKeysAreUnique) {
  Call();
  ToHostMainMenu();
  for (int slot : {kHostMainMenuSlot, kSystemInfoSlot})
    for (const std::string& clash : ui::HotKeyClashes(*Slot(slot))) ADD_FAILURE() << clash;
}

TEST_P(DialogRoad, EscIsTheWindowsCancel) {
  const MenuCase& c = GetParam();
  Choose(c.menu, c.item);
  ASSERT_TRUE(RunUntil([&] { return Front() != Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }))
      << screen->Text();
  screen->RunTicks(2);
  ASSERT_NE(Front(), Slot(kHostMainMenuSlot));
  const std::string title = Front()->Title();
  for (const std::string& clash : ui::HotKeyClashes(*Front())) ADD_FAILURE() << clash;
  // F1 shows the window's own topic, by number or by title.
  ui::HelpSystem help;
  const char* data = std::getenv("VANTREL_DATA");
  ASSERT_TRUE(help.Load(std::string(data ? data : "data") + "/VANTREL.HLP"));
  ui::Windows().SetHelp(&help);
  ui::Window* asked = Front();
  screen->Key(ui::key::kF1);
  screen->Run();
  ASSERT_EQ(Front()->HelpTopic(), -1) << title;
  EXPECT_FALSE(screen->Find("There is no help for this window.")) << title;
  screen->Key(ui::key::kEsc);
  screen->Run();
  ui::Windows().SetHelp(nullptr);
  ASSERT_EQ(Front(), asked) << title;
  for (int i = 0; i < c.escs; ++i) {
    screen->Key(ui::key::kEsc);
    screen->Run();
  }
  if (c.want == Esc::Asks) {
    ASSERT_TRUE(RunUntilShown("Are you sure?", 40)) << title << "\n" << screen->Text();
    screen->Alt('Y');
  }
  ASSERT_TRUE(RunUntil([&] { return Settled(); }, 600)) << title << "\n" << screen->Text();
  EXPECT_EQ(line->drops, 0) << title;
  EXPECT_TRUE(SerialCarrier()) << title;
}

const MenuCase kMenuCases[] = {
    {"FileListing", 'F', 'F', Esc::Closes},
    {"SearchForFilename", 'F', 'S', Esc::Closes},
    {"SearchForText", 'F', 'X', Esc::Closes},
    {"ListNewFiles", 'F', 'N', Esc::Closes},
    {"DownloadAFile", 'F', 'D', Esc::Closes},
    {"UploadFiles", 'F', 'U', Esc::Closes},
    {"ChooseUploadFiles", 'F', 'C', Esc::Closes},
    {"SelectTransferType", 'F', 'T', Esc::Closes},
    {"ReadMail", 'M', 'R', Esc::Closes},
    {"EnterMessage", 'M', 'E', Esc::Closes},
    {"CommentToSysop", 'M', 'C', Esc::Asks},
    {"JoinAConference", 'M', 'J', Esc::Closes},
    {"SelectConferences", 'M', 'S', Esc::Closes},
    {"OpenDoor", 'D', 'O', Esc::Closes},
    {"Bulletins", 'O', 'B', Esc::Closes},
    {"InternodeChat", 'O', 'I', Esc::Closes},
    {"ReadNews", 'O', 'R', Esc::Closes, 2},
    {"PageSysop", 'O', 'P', Esc::Closes},
    {"ScriptQuestionnaire", 'O', 'S', Esc::Closes},
    {"UsersList", 'O', 'U', Esc::Closes},
    {"ViewSettings", 'O', 'V', Esc::Closes},
    {"WriteUserInfo", 'O', 'W', Esc::Closes},
    {"OtherUsersOnline", 'O', 'O', Esc::Closes},
};

// Each window the host main menu opens, and what stays open behind it, on a screen that
// grows, shrinks to the smallest size, to one too small to draw on, and back: every
// frame stays on the screen with its controls inside, and the window still answers Esc.
TEST_P(DialogRoad, EveryWindowFollowsAResizedScreen) {
  const MenuCase& c = GetParam();
  // Opened on a large screen, so that shrinking shows a layout that does not follow.
  GrowScreen();
  Choose(c.menu, c.item);
  ASSERT_TRUE(RunUntil([&] { return Front() != Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }))
      << screen->Text();
  screen->RunTicks(2);
  ResizeThroughSizes();
  ASSERT_NO_FATAL_FAILURE(LeaveToMainMenu());
}

// Before the host main menu: the login window, then the news over the host main menu and
// the system information, and a refused password's notice across the screen.
TEST_F(MenuRoad, TheLoginsWindowsFollowAResizedScreen) {
  GrowScreen();
  std::strcpy(HostSession.password, "WRONG");
  Call();
  StartLogin();
  ASSERT_TRUE(RunUntilShown("Press LOGIN to log into this system."));
  EXPECT_EQ(ResizeFaults(*screen), "") << screen->Text();
  GrowScreen();
  screen->Alt('L');
  ASSERT_TRUE(RunUntilShown("Invalid Information!")) << screen->Text();
  EXPECT_EQ(ResizeFaults(*screen), "") << screen->Text();
}

TEST_F(MenuRoad, TheNewsFollowsAResizedScreen) {
  GrowScreen();
  Call();
  LogInToMainMenu();
  EXPECT_EQ(ResizeFaults(*screen), "") << screen->Text();
}

// One step further: the message reader's text and the terminal with its transfer menu.
TEST_F(DialogRoad, DeeperWindowsFollowAResizedScreen) {
  const struct {
    const char* name;
    char menu, item;
    std::function<void()> further;
    int slot;
  } cases[] = {
      {"Message Information", 'M', 'R', [&] { screen->Alt('R'); }, kMessageInfoSlot},
      {"Terminal", 'O', 'T', [] {}, kTerminalSlot},
      {"File listing", 'F', 'F',
       [&] {
         screen->Type("1");
         screen->Key(ui::key::kEnter);
       },
       kFileViewerSlot},
      {"Node Chat", 'O', 'I',
       [&] {
         screen->Alt('N');  // " Chat With Other ~Node"
         RunUntil([] { return !ui::Windows().Busy(); }, 200);
         screen->Type("2");
         screen->Key(ui::key::kEnter);
       },
       kChatSlot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GrowScreen();
    Choose(c.menu, c.item);
    ASSERT_TRUE(
        RunUntil([&] { return Front() != Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }));
    c.further();
    ASSERT_TRUE(RunUntil([&] { return Slot(c.slot) && !ui::Windows().Busy(); }, 600))
        << screen->Text();
    screen->RunTicks(2);
    ResizeThroughSizes();
    // The terminal gives its keys to the host: it closes as its "~Close" does.
    if (c.slot == kTerminalSlot) Slot(c.slot)->Close();
    ASSERT_NO_FATAL_FAILURE(LeaveToMainMenu());
  }
}

// The message reader, one step further: its buttons' letters are unique (Continue and
// Next Conference no longer share C), and Esc is its Quit.
TEST_F(DialogRoad, TheMessageReaderHasUniqueHotKeysAndEscQuits) {
  Choose('M', 'R');
  ASSERT_TRUE(
      RunUntil([&] { return Front() != Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }));
  screen->Alt('R');  // " ~Read Mail "
  ASSERT_TRUE(RunUntil([&] { return Slot(kMessageInfoSlot) && !ui::Windows().Busy(); }, 600))
      << screen->Text();
  for (const std::string& clash : ui::HotKeyClashes(*Slot(kMessageInfoSlot)))
    ADD_FAILURE() << clash;
  ASSERT_NO_FATAL_FAILURE(LeaveToMainMenu());
  EXPECT_EQ(Slot(kMessageInfoSlot), nullptr);
  EXPECT_EQ(line->drops, 0);
}

struct EnterCase {
  const char* name;
  char menu, item;
  const char* typed;  // into the window's first field
};

class EnterRoad : public DialogRoad {};

// Enter in a one-field dialog presses its default button at once: the window acts
// (another window comes to the front), no second Enter is needed.
TEST_F(EnterRoad, EnterInTheFieldPressesOk) {
  const EnterCase cases[] = {
      {"Users list: Enter alone finds all", 'O', 'U', ""},
      {"Open a door", 'D', 'O', "ORACLE"},  // its password is asked next
      {"Bulletins", 'O', 'B', "1"},
      {"File listing", 'F', 'F', "1"},
      {"Enter name", 'M', 'E', ""},
      {"Join a conference", 'M', 'J', "1"},  // last: the one it joins has no doors
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(c.menu, c.item);
    ASSERT_TRUE(
        RunUntil([&] { return Front() != Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }));
    ASSERT_TRUE(RunUntil([] {
      return Front()->Focused() && Front()->Focused()->IsTextInput() && !ui::Windows().Busy();
    })) << screen->Text();
    // By its title: the window that comes next may take the closed one's address.
    const std::string dialog = Front()->Title();
    screen->Type(c.typed);
    screen->Key(ui::key::kEnter);
    ASSERT_TRUE(RunUntil([&] { return Front()->Title() != dialog; }, 400)) << screen->Text();
    // Back to the main menu for the next case.
    ASSERT_NO_FATAL_FAILURE(LeaveToMainMenu());
  }
}

INSTANTIATE_TEST_SUITE_P(HostMainMenu, DialogRoad, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.name);
                         });

// A host gone silent after the command: Esc leaves the window that waits on it within a
// few seconds (never the minute of the "No answer" offer), and the line stays up.
class SilentRoad : public MenuRoad, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    Call("silentAt=command");
    ToHostMainMenu();
  }
};

TEST_P(SilentRoad, EscLeavesAWindowThatWaitsOnTheHost) {
  const MenuCase& c = GetParam();
  Choose(c.menu, c.item);
  screen->RunTicks(36);
  ASSERT_NE(Front(), Slot(kHostMainMenuSlot)) << screen->Text();
  const uint64_t from = vt::ClockMonoTicks();
  screen->Key(ui::key::kEsc);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }, 200)) << screen->Text();
  EXPECT_LT(vt::ClockMonoTicks() - from, 182u);
  EXPECT_EQ(line->drops, 0);
  EXPECT_TRUE(SerialCarrier());
}

const MenuCase kSilentCases[] = {
    {"OtherUsersOnline", 'O', 'O', Esc::Closes}, {"ViewSettings", 'O', 'V', Esc::Closes},
    {"OpenDoor", 'D', 'O', Esc::Closes},         {"Bulletins", 'O', 'B', Esc::Closes},
    {"FileListing", 'F', 'F', Esc::Closes},
};

INSTANTIATE_TEST_SUITE_P(HostMainMenu, SilentRoad, ::testing::ValuesIn(kSilentCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.name);
                         });

struct ScreenSize {
  int columns, rows;
};

// Each window the host main menu opens, at the smallest and a large terminal: its place
// and its picture, against the screens kept in tests/hostlink/golden (written afresh
// with VANTREL_GOLDEN_UPDATE=1).
class GoldenRoad : public MenuRoad, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    screenColumns = GetParam().columns;
    screenRows = GetParam().rows;
    RoadTest::SetUp();
    Call();
    ToHostMainMenu();
  }
  static std::string GoldenPath(const std::string& name) {
    const char* data = std::getenv("VANTREL_DATA");
    return std::string(data ? data : "data") + "/../tests/hostlink/golden/" + name;
  }
};

TEST_P(GoldenRoad, EveryWindowOfTheHostMainMenu) {
  // The system information's clocks run: its place only.
  std::string shots = "== host main menu " + Place(Slot(kHostMainMenuSlot)) + "\n" +
                      Shown(Slot(kHostMainMenuSlot)) + "== system information " +
                      Place(Slot(kSystemInfoSlot)) + "\n";
  for (const MenuCase& c : kMenuCases) {
    SCOPED_TRACE(c.name);
    Choose(c.menu, c.item);
    ASSERT_TRUE(
        RunUntil([&] { return Front() != Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }));
    screen->RunTicks(2);
    ui::Window* w = Front();
    const ui::Rect b = w->Bounds();
    EXPECT_TRUE(b.col >= 0 && b.row >= 0 && b.col + b.width <= screenColumns &&
                b.row + b.height <= screenRows)
        << Place(w);
    shots += "== " + std::string(c.name) + " " + Place(w) + "\n" + Shown(w);
    ASSERT_NO_FATAL_FAILURE(LeaveToMainMenu());
  }
  const std::string name =
      std::to_string(screenColumns) + "x" + std::to_string(screenRows) + ".txt";
  if (std::getenv("VANTREL_GOLDEN_UPDATE")) {
    std::ofstream(GoldenPath(name), std::ios::binary) << shots;
    GTEST_SKIP() << "written " << GoldenPath(name);
  }
  std::ifstream in(GoldenPath(name), std::ios::binary);
  ASSERT_TRUE(in) << GoldenPath(name);
  // Line by line, so that a difference names its window.
  std::istringstream got(shots);
  std::string want, line, section;
  for (int n = 1; std::getline(in, want); ++n) {
    if (want.rfind("== ", 0) == 0) section = want;
    ASSERT_TRUE(std::getline(got, line)) << "ends before line " << n << " (" << section << ")";
    ASSERT_EQ(line, want) << "line " << n << " (" << section << ")";
  }
  EXPECT_FALSE(std::getline(got, line)) << "more than the golden screens: " << line;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GoldenRoad,
                         ::testing::Values(ScreenSize{80, 24}, ScreenSize{132, 43}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

// From 80 x 24 to 132 x 43 while running: the windows lay themselves out as they would
// open at the new size.
TEST_F(RoadTest24, ResizedWindowsLayThemselvesOutAgain) {
  Call();
  ToHostMainMenu();
  Choose('M', 'C');  // the comment's editor, the whole screen
  ASSERT_TRUE(RunUntil([&] { return Slot(kMessageEnterSlot) && !ui::Windows().Busy(); }));
  screen->Display().Resize(132, 43);
  screen->Run();
  EXPECT_EQ(Place(Slot(kHostMainMenuSlot)), "0,0 74x14");
  EXPECT_EQ(Place(Slot(kSystemInfoSlot)), "0,14 74x12");
  EXPECT_EQ(Place(Slot(kMessageEnterSlot)), "0,0 132x43");
  int col, row;
  ASSERT_TRUE(screen->Find("Load Text File", &col, &row)) << screen->Text();
  EXPECT_EQ(row, 1 + 43 - 5);  // below the border, on the client row rows - 5
  ASSERT_TRUE(screen->Find("characters left", &col, &row));
  EXPECT_GT(col, 100);
}

}  // namespace
