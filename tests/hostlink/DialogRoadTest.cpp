// Every window the host main menu opens, on the simulated host: Esc does what the
// window's Cancel (Close, Quit...) does, at once and without hanging up, or asks first
// where work would be lost.
#include <cstdlib>

#include "RoadFixture.h"
#include "platform/ui/Help.h"
#include "platform/ui/HotKeyClash.h"
#include "platform/ui/Keys.h"

namespace {

enum class Esc { Closes, Asks };

struct MenuCase {
  const char* name;
  char menu, item;
  Esc want;
  int escs = 1;  // a question that leads on to a viewer takes a second Esc
};

class DialogRoad : public RoadTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    Call();
    ToHostMainMenu();
  }
  // The host main menu in front, no host step running.
  bool Settled() const { return Front() == Slot(kHostMainMenuSlot) && !ui::Windows().Busy(); }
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
    ui::Window* dialog = Front();
    screen->Type(c.typed);
    screen->Key(ui::key::kEnter);
    ASSERT_TRUE(RunUntil([&] { return Front() != dialog; }, 400)) << screen->Text();
    // Back to the main menu for the next case.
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
}

INSTANTIATE_TEST_SUITE_P(HostMainMenu, DialogRoad, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
