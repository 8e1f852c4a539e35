/*
 * Runs the program's start and end against a fake modem and checks which way start-up goes: phone
 * book, local login, main menu, Configure or a resumed session. The usual path is to save a
 * configuration, parse arguments if there are any, call StartupOpenFirstWindow with whether a
 * mouse is present, and let ts_.Run() work through the windows. Without a dial argument the About
 * window waits for Enter before start-up goes on. The outcome is read from LinkRecord::opened, the
 * bytes the modem received, WindowRegistry and the files left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "platform/ui/Keys.h"
#include "session/HostSession.h"

// This test has no fixture to reset the program's globals, so it clears them itself before and
// after. "/DIALX" has no colon and must not count as a dial option, or the argument would no
// longer be "5".
TEST(CommandLine, OptionsAreUpperCasedAndUnknownOnesIgnored) {
  LocalMode = ForceTextMode = false;
  DialArgument = nullptr;
  std::string a[] = {"/local", "readme.txt", "/dial:board one", "/Dial:5", "/text", "/DIALX"};
  char* argv[] = {const_cast<char*>("vantrel"),
                  a[0].data(),
                  a[1].data(),
                  a[2].data(),
                  a[3].data(),
                  a[4].data(),
                  a[5].data()};
  CommandLineParse(7, argv);
  EXPECT_TRUE(LocalMode);
  EXPECT_TRUE(ForceTextMode);
  ASSERT_NE(DialArgument, nullptr);
  EXPECT_STREQ(DialArgument, "5");  // a later "/DIAL:" replaces an earlier one
  EXPECT_EQ(a[1], "README.TXT");    // converted in place, otherwise ignored
  LocalMode = ForceTextMode = false;
  DialArgument = nullptr;
}

// No key is sent: the argument alone closes About and presses Phone Book, the menu's first button.
// The opener replaced by the fixture records the "5" it was handed, after the modem has been
// initialised.
TEST_F(ShellTest, DialArgumentClosesAboutAndPressesTheFirstButton) {
  SaveConfig();
  Parse({"/dial:5"});
  StartupOpenFirstWindow(true);
  ts_.Run();
  EXPECT_EQ(modem_->Received(), "ATZ\r");
  ASSERT_EQ(LinkRecord::opened, (std::vector<std::string>{"phonebook:5"}));
  EXPECT_EQ(WindowRegistry[kAboutSlot], nullptr);
  EXPECT_EQ(WindowRegistry[kMainMenuSlot], nullptr);
  EXPECT_TRUE(SerialIsOpen());
}

// An empty argument still counts as given, so About closes without a key, but no menu button is
// pressed for the user.
TEST_F(ShellTest, EmptyDialArgumentLeavesTheMainMenuWaiting) {
  SaveConfig();
  Parse({"/DIAL:"});
  StartupOpenFirstWindow(true);
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kAboutSlot], nullptr);
  ASSERT_NE(WindowRegistry[kMainMenuSlot], nullptr);
  EXPECT_TRUE(LinkRecord::opened.empty());
  EXPECT_TRUE(Shows("Vantrel(tm) Main Menu"));
  EXPECT_TRUE(Shows("Phone Book"));
}

// In local mode the button pressed is the local login, so the "x" does not reach the phone book.
// The serial port is opened, yet not a byte is sent to the modem.
TEST_F(ShellTest, LocalWithDialPressesLocalLoginWithoutTalkingToTheModem) {
  SaveConfig();
  Parse({"/LOCAL", "/dial:x"});
  StartupOpenFirstWindow(true);
  ts_.Run();
  EXPECT_EQ(modem_->Received(), "");
  EXPECT_TRUE(SerialIsOpen());
  EXPECT_EQ(LinkRecord::opened, (std::vector<std::string>{"login:local"}));
  EXPECT_EQ(Config.transferType, 0);
}

TEST_F(ShellTest, WithoutMouseTheNoticeWaitsEvenWithDial) {
  SaveConfig();
  Parse({"/dial:5"});
  // False stands for no mouse found. The notice holds back the rest of start-up, so nothing is
  // recorded until Enter closes it, and then the dial argument takes effect as usual.
  StartupOpenFirstWindow(false);
  ts_.Run();
  ASSERT_NE(WindowRegistry[kNoMouseSlot], nullptr);
  EXPECT_TRUE(Shows("NOTICE!"));
  EXPECT_TRUE(Shows("No mouse has been detected on your system."));
  EXPECT_TRUE(LinkRecord::opened.empty());
  ts_.Key(ui::key::kEnter);  // "~Ok" has the focus
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kNoMouseSlot], nullptr);
  EXPECT_EQ(LinkRecord::opened, (std::vector<std::string>{"phonebook:5"}));
}

// SaveConfig is left out on purpose, so the temporary directory holds no VANTREL.CFG. With no
// saved settings, neither the port nor the modem is touched.
TEST_F(ShellTest, MissingConfigurationLeadsToTheConfigureWindowWithDefaults) {
  StartupOpenFirstWindow(true);
  ts_.Run();
  EXPECT_TRUE(Shows("Vantrel Version 1.0 BETA"));
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  ASSERT_NE(WindowRegistry[kConfigureSlot], nullptr);
  EXPECT_TRUE(Shows("Configure System"));
  EXPECT_STREQ(Config.initString, "ATZ");
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_EQ(modem_->Received(), "");
}

// Settings no setup window would accept are not run on: the user is told and sent to
// the Configure window with the defaults, the file kept aside for a look.
TEST_F(ShellTest, DamagedConfigurationOpensConfigureWithTheNoticeOnTop) {
  // As long as a properly saved record, which is also 902 bytes, so the file has to be rejected
  // for its contents and not for its size.
  const std::string garbage(902, '\xEE');
  TempDir::Write("VANTREL.CFG", garbage);
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  ASSERT_NE(WindowRegistry[kConfigureSlot], nullptr);
  EXPECT_NE(ts_.Windows().Front(), WindowRegistry[kConfigureSlot]);
  EXPECT_TRUE(Shows("Damaged Settings"));
  EXPECT_TRUE(Shows("VANTREL.CFG is damaged"));
  EXPECT_TRUE(Shows("kept as VANTREL.CFG.damaged."));
  EXPECT_STREQ(Config.initString, "ATZ");
  EXPECT_EQ(Config.portBase, 0x3F8);
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_EQ(modem_->Received(), "");
  // The damaged file is moved, not copied: the old name is free for a new save, and the bytes
  // under the new name are unchanged.
  EXPECT_FALSE(std::filesystem::exists("VANTREL.CFG"));
  EXPECT_EQ(TempDir::Read("VANTREL.CFG.damaged"), garbage);
  ts_.Key(ui::key::kEnter);  // the notice's "~Ok"
  ts_.Run();
  EXPECT_EQ(ts_.Windows().Front(), WindowRegistry[kConfigureSlot]);
}

TEST_F(ShellTest, ModemErrorOpensConfigureWithTheMessageOnTop) {
  SaveConfig();
  // Set before start-up, because the fake modem answers with whatever reply it holds when the
  // carriage return of the command arrives.
  modem_->SetReply("\r\nERROR\r\n");
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_NE(WindowRegistry[kConfigureSlot], nullptr);
  ASSERT_NE(WindowRegistry[kErrorSlot], nullptr);
  EXPECT_EQ(ts_.Windows().Front(), WindowRegistry[kErrorSlot]);
  EXPECT_TRUE(Shows("Error initializing modem!"));
  EXPECT_FALSE(SerialIsOpen());
}

// What a run killed in a session leaves: its record, and listings in the work directory.
void LeaveKilledSessionFiles(const std::string& info) {
  TempDir::Write(kSessionInfoFile, info);
  TempDir::Write(kSessionInfoTemporary, info);
  for (const char* name : {"NEWS.$$$", "FILEDIR.$$$", "USERS.$$$", "WHO.$$$", "SYSINFO.$$$"}) {
    TempDir::Write(std::string(Config.workDir) + name, "left over");
  }
}
// The temporary copy of the session record must be gone too. The record itself is not looked at,
// because a resumed session keeps it while a fresh start deletes it, so each test checks that on
// its own.
bool ListingsGone() {
  for (const char* name : {"NEWS.$$$", "FILEDIR.$$$", "USERS.$$$", "WHO.$$$", "SYSINFO.$$$"}) {
    if (TempDir::Exists(std::string(Config.workDir) + name)) return false;
  }
  return !TempDir::Exists(kSessionInfoTemporary);
}

TEST_F(ShellTest, CarrierWithSessionFileResumesWithoutTheModem) {
  SaveConfig();
  std::string info(101, '\0');
  memcpy(info.data(), "Ada", 3);
  // The connection block starts at byte 94, after 26 + 26 + 13 + 27 bytes of names and a two-byte
  // index. Its sixth byte, at 99, is errorFreeModem.
  info[94 + 5] = 1;
  LeaveKilledSessionFiles(info);
  // Carrier has to be up before start-up looks at the line. Together with the session file it
  // selects the resume, where an ATZ would disturb a live call.
  pair_.far->SetDcd(true);
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(LinkRecord::opened, (std::vector<std::string>{"resync"}));
  EXPECT_EQ(modem_->Received(), "");
  EXPECT_STREQ(HostSession.firstName, "Ada");
  EXPECT_EQ(HostSession.connectionBlock.errorFreeModem, 1);
  // The session goes on: its record stays, owner-only, and the old listings are gone.
  EXPECT_EQ(TempDir::Read(kSessionInfoFile), info);
  EXPECT_EQ(
      std::filesystem::status(kSessionInfoFile).permissions() & std::filesystem::perms::group_all,
      std::filesystem::perms::none);
  EXPECT_TRUE(ListingsGone());
}

TEST_F(ShellTest, StartUpAfterAKilledSessionDeletesItsWorkFilesFirst) {
  SaveConfig();
  // The same leftovers as in the resume test, but without carrier: there is no call to go on with,
  // so the record is deleted as well and the modem is initialised normally.
  LeaveKilledSessionFiles(std::string(101, 'P'));  // the password among them
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(modem_->Received(), "ATZ\r");
  EXPECT_FALSE(TempDir::Exists(kSessionInfoFile));
  EXPECT_TRUE(ListingsGone());
}

// A stored session whose names fill their fields has no terminator inside them: each
// name ends in the last byte of its field, and what follows is read from its own place.
TEST_F(ShellTest, ResumeEndsNamesThatFillTheirFields) {
  SaveConfig();
  std::string info;
  // Each name fills its field to the last byte, 92 bytes in all. The index brings that to 94 and
  // the connection block to 101, the size asserted below.
  info += std::string(26, 'F') + std::string(26, 'L') + std::string(13, 'P') + std::string(27, 'B');
  // The length is given because the text contains a zero byte, where a plain C string would end.
  // The low byte comes first, so 07 00 reads as 7.
  info += std::string("\x07\x00", 2);                      // entryIndex 7
  info += std::string("\x01\x02\x03\x04\x05\x01\x09", 7);  // connection block
  ASSERT_EQ(info.size(), kSessionInfoSize);
  TempDir::Write(kSessionInfoFile, info);
  pair_.far->SetDcd(true);
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(LinkRecord::opened, (std::vector<std::string>{"resync"}));
  // The last byte of each field gives way to the terminator: 25 of 26 characters remain here, 12
  // of 13 in the password and 26 of 27 in the BBS name. The values after them prove that no
  // terminator spilled into the next field.
  EXPECT_EQ(std::string(HostSession.firstName), std::string(25, 'F'));
  EXPECT_EQ(std::string(HostSession.lastName), std::string(25, 'L'));
  EXPECT_EQ(std::string(HostSession.password), std::string(12, 'P'));
  EXPECT_EQ(std::string(HostSession.bbsName), std::string(26, 'B'));
  EXPECT_EQ(HostSession.entryIndex, 7);
  EXPECT_EQ(HostSession.connectionBlock.errorFreeModem, 1);
  EXPECT_EQ(HostSession.connectionBlock.carriedLast, 9);
}

// A cut file is not half taken: the session keeps what it held, and the host is asked
// to synchronise all the same.
TEST_F(ShellTest, ResumeFromAShortFileKeepsTheSession) {
  SaveConfig();
  memset(&HostSession, 0, sizeof HostSession);
  strcpy(HostSession.firstName, "Kept");
  // Sixty bytes would cover both 26-byte name fields, so a partial load would replace "Kept" with
  // X characters.
  TempDir::Write(kSessionInfoFile, std::string(60, 'X'));
  pair_.far->SetDcd(true);
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(LinkRecord::opened, (std::vector<std::string>{"resync"}));
  EXPECT_STREQ(HostSession.firstName, "Kept");
  EXPECT_EQ(modem_->Received(), "");
}

// Carrier alone does not make a session: without the stored record there is nothing to resume, so
// start-up goes through the modem to the main menu.
TEST_F(ShellTest, CarrierWithoutSessionFileInitialisesTheModem) {
  SaveConfig();
  pair_.far->SetDcd(true);
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(modem_->Received(), "ATZ\r");
  EXPECT_NE(WindowRegistry[kMainMenuSlot], nullptr);
}

TEST_F(ShellTest, QuitEndsWithDtrLowAndTheDialQueueDeleted) {
  SaveConfig();
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  ASSERT_NE(WindowRegistry[kMainMenuSlot], nullptr);
  EXPECT_TRUE(pair_.far->Dtr());
  // Written only once start-up is over, since start-up clears leftover session files itself and
  // the checks below would then prove nothing about quitting.
  TempDir::Write(std::string(Config.workDir) + "DIALQUE.$$$", std::string(100, '\0'));
  // Work files a session left: the hang-up ends it, so they go.
  TempDir::Write("INFO.$$$", std::string(101, '\0'));
  TempDir::Write(std::string(Config.workDir) + "NEWS.$$$", "news");
  int col = 0, row = 0;
  ASSERT_TRUE(ts_.Find("Quit", &col, &row));
  ts_.Click(col, row);
  // Quit closes the last window, which ends the loop with kNoWindows. Dropping DTR and deleting
  // the files are checked after ProgramShutdown, so the test has to call it itself.
  EXPECT_EQ(ts_.Run(), ui::kNoWindows);
  ProgramShutdown(nullptr);
  EXPECT_FALSE(pair_.far->Dtr());
  EXPECT_FALSE(FileExists((std::string(Config.workDir) + "DIALQUE.$$$").c_str()));
  EXPECT_FALSE(FileExists("INFO.$$$"));
  EXPECT_FALSE(FileExists((std::string(Config.workDir) + "NEWS.$$$").c_str()));
  EXPECT_TRUE(LinkRecord::opened.empty());
}

TEST_F(ShellTest, MainMenuConfigurationOpensTheConfigureWindow) {
  SaveConfig();
  StartupOpenFirstWindow(true);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  ts_.Alt('C');
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kMainMenuSlot], nullptr);
  EXPECT_NE(WindowRegistry[kConfigureSlot], nullptr);
}

TEST_F(ShellTest, HelpFileIsFoundHereThenInTheDataFolder) {
  // The variable belongs to the whole process: one inherited from the environment would spoil the
  // first lookup, and one left set would reach later tests.
  unsetenv("VANTREL_DATA");
  EXPECT_EQ(HelpFileFind(nullptr), "");
  std::filesystem::create_directory("data");
  TempDir::Write("data/VANTREL.HLP", "@1 About\n");
  EXPECT_EQ(HelpFileFind((dir_.Path() + "/data").c_str()), dir_.Path() + "/data/VANTREL.HLP");
  // The folder passed in the next call does not exist, so the hit must come from the variable. Its
  // trailing slash must not be doubled in the result. A copy in the current directory then wins
  // over it and is returned without a path.
  setenv("VANTREL_DATA", (dir_.Path() + "/data/").c_str(), 1);
  EXPECT_EQ(HelpFileFind("/nowhere"), dir_.Path() + "/data/VANTREL.HLP");
  TempDir::Write("VANTREL.HLP", "@1 About\n");
  EXPECT_EQ(HelpFileFind("/nowhere"), "VANTREL.HLP");
  unsetenv("VANTREL_DATA");
}

// What a kill during a save leaves goes at the next start; nothing else is touched.
TEST(StaleTemporaries, OnlyTheProgramsOwnAreRemoved) {
  TempDir dir;
  // A leftover is one of the program's file names, a dot and exactly six letters or digits.
  // INFO.$$$ differs: its leftover ends in ".tmp", so "INFO.$$$.abcdef" stays.
  const char* const stale[] = {"VANTREL.CFG.a1B2c3", "VANTREL.DIR.Zz0099", "VANTREL.PRE.xxxxxx",
                               "DIALQUE.$$$.abcDEF", "SYSINFO.$$$.q1w2e3", "INFO.$$$.tmp"};
  // Near misses, one rule each: five or seven characters, a dash among the six, no dot before
  // them, a lower-case name, a foreign name, and a prefix in front of a known one.
  const char* const kept[] = {"VANTREL.CFG",        "VANTREL.DIR",          "VANTREL.CFG.damaged",
                              "VANTREL.CFG.abc12",  "VANTREL.CFG.abc1234",  "VANTREL.CFG.ab-c12",
                              "VANTREL.CFGxabcdef", "vantrel.cfg.abcdef",   "NOTES.TXT.abcdef",
                              "INFO.$$$.abcdef",    "MY.VANTREL.DIR.abcdef"};
  for (const char* name : stale) TempDir::Write(name, "x");
  for (const char* name : kept) TempDir::Write(name, "x");
  // This name and the link's both fit the pattern, "linked" being six letters, so it is their kind
  // that must save them: directories and symbolic links are left alone.
  std::filesystem::create_directory("VANTREL.DIR.abcdef");
  std::filesystem::create_symlink("NOTES.TXT.abcdef", "VANTREL.PRE.linked");
  StaleTemporariesRemove();
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory("VANTREL.DIR.abcdef"));
  EXPECT_TRUE(std::filesystem::is_symlink("VANTREL.PRE.linked"));
}

// On a terminal of 80 x 24 the main menu stands whole in the middle of the screen.
TEST_F(ShellTest, MainMenuGoldenScreenAt80x24) {
  ts_.Display().Resize(80, 24);
  ts_.Run();
  // No resize hook is installed here, so the metrics must be recomputed by hand before a window is
  // placed by them.
  ScreenMetricsCompute();
  SaveConfig();
  Parse({"/DIAL:"});
  StartupOpenFirstWindow(true);
  ts_.Run();
  ASSERT_NE(WindowRegistry[kMainMenuSlot], nullptr);
  // The box is 28 x 11. That leaves 26 columns on either side, and of the 13 spare rows 6 lie
  // above and 7 below. The arrows mark Phone Book as the button in focus.
  EXPECT_EQ(ts_.Text(),
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░╔═ Vantrel(tm) Main Menu ══╗░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║                          ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║     ►  Phone Book  ◄     ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║                          ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║                          ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║      Configuration       ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║                          ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║                          ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║           Quit           ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░║                          ║░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░╚══════════════════════════╝░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n");
}
