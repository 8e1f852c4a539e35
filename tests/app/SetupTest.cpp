/*
 * Works the setup windows as a user would and checks what reaches the Config record, the window
 * registry, the modem line and the disk. A test fills Config, opens Configure, then alternates
 * input with ts_.Run(), which lets the windows handle that input before the next check. Hot keys
 * and the focused field belong to the front window, so Configure is brought forward before its
 * menu is used again over an open child window.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "app/ConfigureWindow.h"
#include "app/MainMenuWindow.h"
#include "app/SetupWindows.h"
#include "platform/ui/HotKeyClash.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Keys.h"
#include "support/LayoutCheck.h"

namespace {

class SetupTest : public ShellTest {
 protected:
  // Puts the defaults in memory only. No VANTREL.CFG is written here, and the abort test relies on
  // that when it checks that the file does not exist.
  void OpenConfigure() {
    ConfigDefaults();
    ConfigureWindowOpen();
    ts_.Run();
  }
  void Menu(char letter) {
    ts_.Alt(letter);
    ts_.Run();
  }
  // Needs an open window, since Front() is dereferenced. The cast yields null when the focus is on
  // something other than an input line, so callers assert the result first.
  ui::InputLine* FocusedField() {
    return dynamic_cast<ui::InputLine*>(ts_.Windows().Front()->Focused());
  }
};

}  // namespace

// FFF is refused where FFE passes, and the G in 3G8 is no hex digit. The conversion reads across a
// dash, so "3-E8" still gives 0x3E8.
TEST(SetupChecks, AlternateAddresses) {
  EXPECT_EQ(AlternateAddressFor(2), 0x2E8);
  EXPECT_EQ(AlternateAddressFor(4), 0x2F8);
  EXPECT_EQ(AlternateAddressFor(5), 0x3E8);
  EXPECT_EQ(AlternateAddressFor(7), 0x3F8);
  EXPECT_FALSE(AlternateAddressValid("FFF"));
  EXPECT_TRUE(AlternateAddressValid("FFE"));
  EXPECT_FALSE(AlternateAddressValid("0"));
  EXPECT_FALSE(AlternateAddressValid("3G8"));
  EXPECT_FALSE(AlternateAddressValid(""));
  EXPECT_EQ(AlternateAddressValue("3-E8"), 0x3E8);
}

TEST_F(SetupTest, SaveAndExitWritesTheRecordAndOpensTheMainMenu) {
  OpenConfigure();
  EXPECT_TRUE(Shows(" Save and Exit"));
  Menu('E');
  EXPECT_EQ(TempDir::Read("VANTREL.CFG").size(), 902u);
  EXPECT_EQ(modem_->Received(), "ATZ\r");
  EXPECT_EQ(WindowRegistry[kConfigureSlot], nullptr);
  EXPECT_NE(WindowRegistry[kMainMenuSlot], nullptr);
  EXPECT_TRUE(SerialIsOpen());
}

TEST_F(SetupTest, SaveWithoutModemAnswerKeepsConfigureOpen) {
  // With an empty reply the fake modem records the command but writes nothing back, so the wait
  // for an answer ends at its deadline, which the test clock reaches by itself.
  modem_->SetReply("");
  LocalMode = true;
  OpenConfigure();
  Menu('E');
  EXPECT_NE(WindowRegistry[kConfigureSlot], nullptr);
  EXPECT_TRUE(Shows("Error initializing modem!"));
  EXPECT_FALSE(SerialIsOpen());
}

// No two controls (or menu items) of a setup window share a highlighted letter.
TEST_F(SetupTest, HotKeysAreUniqueInEverySetupWindow) {
  OpenConfigure();
  for (const std::string& clash : ui::HotKeyClashes(*WindowRegistry[kConfigureSlot]))
    ADD_FAILURE() << clash;
  for (char item : {'P', 'M', 'S'}) {
    ts_.Windows().BringToFront(WindowRegistry[kConfigureSlot]);
    Menu(item);
    // A letter that opened nothing would leave Configure in front, and the loop would only check
    // that window again.
    ASSERT_NE(ts_.Windows().Front(), WindowRegistry[kConfigureSlot]) << item;
    for (const std::string& clash : ui::HotKeyClashes(*ts_.Windows().Front()))
      ADD_FAILURE() << clash;
  }
}

TEST_F(SetupTest, AbortAndQuitClosesEverything) {
  OpenConfigure();
  // The port window stays open underneath, so the final count of 0 shows that quitting closes
  // child windows as well as Configure.
  Menu('P');
  ASSERT_NE(WindowRegistry[kPortSlot], nullptr);
  ts_.Windows().BringToFront(WindowRegistry[kConfigureSlot]);
  // It ends the program and drops the changes: asked first, by the item and by Esc.
  for (bool esc : {false, true}) {
    if (esc) {
      ts_.Key(ui::key::kEsc);
      ts_.Run();
    } else {
      Menu('A');
    }
    ASSERT_TRUE(Shows("Are you sure?")) << esc;
    Menu('N');
    EXPECT_EQ(ts_.Windows().Front(), WindowRegistry[kConfigureSlot]);
  }
  Menu('A');
  Menu('Y');
  EXPECT_EQ(ts_.Windows().Count(), 0);
  EXPECT_FALSE(FileExists("VANTREL.CFG"));
}

TEST_F(SetupTest, Com3PresetsAndTheAddressCheck) {
  OpenConfigure();
  Menu('P');
  int col, row;
  ASSERT_TRUE(ts_.Find("COM 3", &col, &row));
  ts_.Click(col, row);
  ts_.Run();
  ASSERT_NE(WindowRegistry[kAlternatePortSlot], nullptr);
  EXPECT_TRUE(Shows("Alternate Port"));
  auto* irq = FocusedField();
  ASSERT_NE(irq, nullptr);
  EXPECT_EQ(irq->Text(), "5");
  EXPECT_TRUE(Shows("3E8"));
  ts_.Key(ui::key::kBackspace);
  ts_.Type("2");
  ts_.Key(ui::key::kTab);
  ts_.Run();
  auto* base = FocusedField();
  ASSERT_NE(base, nullptr);
  // The address followed the new IRQ: COM 3 came with 5 and 3E8, and IRQ 2 maps to 2E8, as
  // AlternateAddressFor(2) does.
  EXPECT_EQ(base->Text(), "2E8");
  for (int i = 0; i < 4; ++i) ts_.Key(ui::key::kBackspace);
  ts_.Type("fff");
  ts_.Key(ui::key::kTab);
  ts_.Run();
  EXPECT_TRUE(Shows("Invalid Address"));
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(FocusedField(), base);
  for (int i = 0; i < 4; ++i) ts_.Key(ui::key::kBackspace);
  // There is no Tab this time, so Ok itself has to take over the text of the field still being
  // edited.
  ts_.Type("FFE");
  ts_.Alt('O');
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kAlternatePortSlot], nullptr);
  ts_.Alt('O');  // the port window's "~Ok"
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kPortSlot], nullptr);
  EXPECT_EQ(Config.portNumber, 3);
  EXPECT_EQ(Config.portBase, 0xFFE);
  EXPECT_EQ(Config.portIrq, 2);
}

TEST_F(SetupTest, NewSpeedOnlyKeepsTheAlternatePort) {
  ConfigDefaults();
  Config.portNumber = 4;
  // Deliberately not the preset for IRQ 7, which is 0x3F8: if choosing a speed applied a preset
  // again, the base checked at the end would differ.
  Config.portBase = 0x2A8;
  Config.portIrq = 7;
  ConfigSave();
  ConfigureWindowOpen();
  ts_.Run();
  Menu('P');
  int col, row;
  ASSERT_TRUE(ts_.Find("19200", &col, &row));
  ts_.Click(col, row);
  ts_.Run();
  ts_.Alt('O');
  ts_.Run();
  EXPECT_EQ(Config.portSpeed, 19200u);
  EXPECT_STREQ(Config.defaultBaudText, "19200");
  EXPECT_EQ(Config.portNumber, 4);
  EXPECT_EQ(Config.portBase, 0x2A8);
  EXPECT_EQ(Config.portIrq, 7);
}

TEST_F(SetupTest, ModemFieldsAndCheckBoxes) {
  OpenConfigure();
  Menu('M');
  ASSERT_NE(WindowRegistry[kModemSlot], nullptr);
  ts_.Alt('H');  // "   ~Hangup String"
  ts_.Run();
  auto* hangup = FocusedField();
  ASSERT_NE(hangup, nullptr);
  EXPECT_EQ(hangup->Text(), "DTR");
  for (int i = 0; i < 3; ++i) ts_.Key(ui::key::kBackspace);
  ts_.Type("ath0");
  ts_.Alt('O');  // "~Ok" alone holds O
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kModemSlot], nullptr);
  EXPECT_STREQ(Config.hangupString, "ATH0");

  // "~Cancel" and Esc undo the check boxes; "~Ok" keeps them.
  int col, row;
  // The starting value is read afresh each round. Rounds 0 and 1 must leave it as it was, and
  // round 2 must flip it.
  for (int way : {0, 1, 2}) {
    SCOPED_TRACE(way);
    const uint8_t before = Config.useCtsRts;
    Menu('M');
    ASSERT_TRUE(ts_.Find("Use CTS/RTS?", &col, &row)) << ts_.Text();
    ts_.Click(col, row);
    ts_.Run();
    if (way == 0) ts_.Alt('C');
    if (way == 1) ts_.Key(ui::key::kEsc);
    if (way == 2) ts_.Alt('O');
    ts_.Run();
    EXPECT_EQ(WindowRegistry[kModemSlot], nullptr);
    EXPECT_EQ(Config.useCtsRts, way == 2 ? !before : before);
  }
}

TEST_F(SetupTest, DirectoriesGainTheirSlashAndMustExist) {
  std::filesystem::create_directory("dl");
  std::string typed = dir_.Path() + "/dl";
  std::string text = typed;
  // The text is corrected in place: an existing directory without a final slash gains one, and an
  // empty text becomes the root.
  EXPECT_TRUE(CheckPathText(&text));
  EXPECT_EQ(text, typed + "/");
  text = dir_.Path() + "/DL";
  EXPECT_FALSE(CheckPathText(&text));  // the file system tells the cases apart
  text = "";
  EXPECT_TRUE(CheckPathText(&text));
  EXPECT_EQ(text, "/");

  OpenConfigure();
  Menu('S');
  ASSERT_NE(WindowRegistry[kDirectorySlot], nullptr);
  ts_.Alt('D');
  ts_.Run();
  auto* field = FocusedField();
  ASSERT_NE(field, nullptr);
  field->SetText(typed);
  ts_.Key(ui::key::kTab);
  ts_.Run();
  EXPECT_EQ(field->Text(), typed + "/");
  auto* next = FocusedField();
  ASSERT_NE(next, field);
  next->SetText("/no/such/place");
  ts_.Key(ui::key::kTab);
  ts_.Run();
  EXPECT_TRUE(Shows("Invalid Path!"));
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(FocusedField(), next);
  // Typed without its slash and confirmed by Ok rather than Tab, so the stored uploadDir shows
  // that Ok runs the same correction.
  next->SetText(typed);
  ts_.Alt('O');
  ts_.Run();
  EXPECT_EQ(std::string(Config.downloadDir), typed + "/");
  EXPECT_EQ(std::string(Config.uploadDir), typed + "/");
}

// The shell's windows, opened on a large screen and left open, on a screen that shrinks
// to the smallest size, to one too small to draw on, and grows again: each stays whole.
TEST_F(SetupTest, EveryWindowFollowsAResizedScreen) {
  ts_.Windows().SetResizeHook([](const ui::ScreenMetrics&) { ScreenMetricsCompute(); });
  const struct {
    const char* title;
    std::function<void()> open;
  } cases[] = {
      {"Vantrel(tm) Main Menu", [] { MainMenuWindowOpen(); }},
      {"Configure System", [&] { OpenConfigure(); }},
      {"Serial Port Info", [] { PortWindowOpen(); }},
      {"Vantrel(tm) Modem Configuration", [] { ModemWindowOpen(); }},
      {"Vantrel(tm) Directory Specs", [] { DirectoryWindowOpen(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ts_.Display().Resize(132, 43);
    ts_.Run();
    c.open();
    ts_.Run();
    // ResizeFaults must see the window just opened. Earlier ones are still on the screen, so the
    // title proves that the new one came to the front.
    ASSERT_EQ(ts_.Windows().Front()->Title(), c.title);
    EXPECT_EQ(ResizeFaults(ts_), "") << ts_.Text();
  }
}
