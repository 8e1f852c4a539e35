#include <filesystem>
#include <fstream>
#include <sstream>

#include "TerminalFixture.h"
#include "app/AppOpeners.h"
#include "platform/line/LineDialAgent.h"
#include "platform/ui/Keys.h"
#include "services/Openers.h"
#include "support/TempDir.h"
#include "terminal/TerminalTransferMenu.h"

namespace {

// Both ends are included. The last CR LF leaves the cursor on an empty row, so n lines take n + 1
// rows: 60 lines on 25 rows push out 61 - 25 = 36.
std::string Numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

std::string RowText(const uint8_t* row) {
  return CaptureRowText(row);
}

TEST(ScreenWriterLineHook, ReportsRowsScrolledOffAndRowsAClearWipes) {
  ScreenWriter w;
  w.Init(3);
  std::vector<std::string> left;
  w.SetLineLeavesHook([&](const uint8_t* row) { left.push_back(RowText(row)); });
  w.WriteText("a\r\nb\r\nc\r\nd");
  EXPECT_EQ(left, (std::vector<std::string>{"a"}));
  // A clear reports the rows up to the last one holding text, blank ones between included.
  w.WriteText("\x1b[2J\x1b[3;1Hz\x1b[2J\x1b[2J");
  // The first clear hands over b, c and d. With z on row 3 the second gives two blanks and z, and
  // the third finds no text and reports nothing.
  EXPECT_EQ(left, (std::vector<std::string>{"a", "b", "c", "d", "", "", "z"}));
  w.SetLineLeavesHook(nullptr);
  w.WriteText("1\r\n2\r\n3\r\n4");
  EXPECT_EQ(left.size(), 7u);
}

TEST(TerminalScrollbackRing, KeepsTheNewestLinesWhenFull) {
  TerminalScrollback back(3);
  uint8_t row[kScreenRowBytes] = {};
  for (char c : std::string("abcde")) {
    row[0] = static_cast<uint8_t>(c);
    back.Add(row);
  }
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Line(1)[0], 'e');
  EXPECT_EQ(back.Line(3)[0], 'c');
  EXPECT_EQ(back.Line(4), nullptr);
  EXPECT_EQ(back.Line(0), nullptr);
  EXPECT_GE(TerminalScrollback().Capacity(), 2000);
}

TEST_F(TerminalWindowTest, ScrollbackByKeysAndWheelLeavesOnKeyAndOutput) {
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  HostSends(Numbered(1, 60));  // lines 1..36 leave the 25 rows
  Tick();
  Tick();
  ASSERT_EQ(w->Scrollback().Count(), 36);
  EXPECT_EQ(AreaRow(0), "line 37");

  screen->Key(ui::key::kShiftPageUp);
  screen->Run();
  EXPECT_EQ(w->ViewBack(), 24);
  EXPECT_EQ(AreaRow(0), "line 13");
  // The status row tells it, below the host's 25 rows.
  EXPECT_EQ(AreaRow(25).rfind(" Scrollback: 24 of 36 lines back.", 0), 0u);
  EXPECT_EQ(AreaRow(24), "line 37");
  screen->Wheel(40, 10, -30);  // up: stops at the oldest line
  screen->Run();
  EXPECT_EQ(w->ViewBack(), 36);
  EXPECT_EQ(AreaRow(0), "line 1");
  screen->Key(ui::key::kShiftPageDown);
  screen->Wheel(40, 10, 1);
  screen->Run();
  EXPECT_EQ(w->ViewBack(), 36 - 24 - 3);
  EXPECT_EQ(AreaRow(0), "line 28");    // 9 lines back of 36
  EXPECT_EQ(pair.far->ReadAll(), "");  // none of this went to the host

  // Esc returns and is not sent; a letter returns and is sent.
  screen->Key(ui::key::kEsc);
  screen->Run();
  EXPECT_EQ(w->ViewBack(), 0);
  EXPECT_EQ(AreaRow(0), "line 37");
  screen->Key(ui::key::kShiftPageUp);
  screen->Type("x");
  screen->Run();
  EXPECT_EQ(w->ViewBack(), 0);
  EXPECT_EQ(FarReceives(1), "x");

  // New output returns too, and shows what arrived while looking back.
  screen->Key(ui::key::kShiftPageUp);
  screen->Run();
  ASSERT_GT(w->ViewBack(), 0);
  HostSends("\x1b[1;1Hnew top");
  Tick();
  EXPECT_EQ(w->ViewBack(), 0);
  EXPECT_EQ(AreaRow(0), "new top");
  EXPECT_EQ(AreaRow(23), "line 60");
}

TEST_F(TerminalWindowTest, CaptureWritesLinesAsTheyLeaveAndTheScreenAtTheEnd) {
  TempDir dir;
  Open(TerminalMode::HostTerminalMode);
  HostSends("before the capture\r\n");
  Tick();
  screen->Alt('P');
  screen->Run();
  TerminalWindow* w = static_cast<TerminalWindow*>(WindowRegistry[kTerminalSlot]);
  ASSERT_TRUE(w->Capture().Active());
  // A menu that clears the screen, colours, a CP437 box character, then scrolling.
  HostSends("\x1b[2J\x1b[1;31mMain menu\x1b[0m  \r\n\xC4\xC4 [Q]uit\r\n\x1b[2J");
  HostSends(Numbered(1, 26) + "Command? ");
  Tick();
  Tick();
  screen->Alt('P');
  screen->Run();
  EXPECT_FALSE(w->Capture().Active());
  HostSends("after the capture\r\n");
  Tick();

  std::ifstream in(kCaptureFileName, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  // Text already on the screen when the capture starts is included, since the first clear pushes
  // it out. Colour sequences and trailing blanks are dropped, and the two 0xC4 bytes become UTF-8
  // box characters. Text sent after the stop must not appear.
  std::string want = "before the capture\nMain menu\n── [Q]uit\n";
  for (int i = 1; i <= 26; ++i) want += "line " + std::to_string(i) + "\n";
  want += "Command?\n";
  // Line 1 scrolled off; the screen held lines 2..26 and the prompt when it stopped.
  EXPECT_EQ(got.str(), want);
}

TEST_F(TerminalWindowTest, CaptureThatCannotOpenItsFileSaysSo) {
  TempDir dir;
  std::filesystem::create_directory(kCaptureFileName);  // in the way of the file
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  screen->Alt('P');
  screen->Run();
  EXPECT_FALSE(w->Capture().Active());
  // Only the start of the hint is compared; what follows the colon is left open.
  EXPECT_EQ(w->Hint().rfind("Cannot capture to CAPTURE.TXT:", 0), 0u);
}

class SmallTerminalViewTest : public TerminalWindowTest {
 protected:
  void SetUp() override {
    TerminalWindowTest::SetUp();
    // The base class has already made a screen, and only one may exist at a time, so it goes
    // before the new one is built. The metrics are computed again afterwards to fit the new size.
    screen.reset();
    screen = std::make_unique<ui::TestScreen>(80, 25);
    ScreenMetricsCompute();
  }
  void TearDown() override {
    // Puts the openers table back, because a test here replaces entries in it.
    OpenersInstall();
    TerminalWindowTest::TearDown();
  }
  // No frame here: the screen area is the whole screen.
  std::string ScreenRow(int row) const {
    std::string s = screen->Line(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

// 80 x 25: the host has all 25 rows and no hint covers any of them; Alt+S gives the
// status row one of them, and the host is told.
TEST_F(SmallTerminalViewTest, HintsStandOnTheStatusRowNeverOnAHostRow) {
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  const std::string hint = w->KeysHint();
  EXPECT_LE(hint.size() + 1, 80u);
  for (const char* key : {"U:Upload", "D:Download", "H:Hangup", "C:Close", "P:Capture"})
    EXPECT_NE(hint.find(key), std::string::npos) << key;
  EXPECT_EQ(TheScreenWriter().Rows(), 25);
  EXPECT_EQ(HostRowsTold(), 25);
  HostSends("\x1b[25;1Hrow 25\x1b[1;1Htop");
  Tick();
  EXPECT_EQ(ScreenRow(24), "row 25");
  TempDir dir;
  screen->Alt('P');
  screen->Run();
  EXPECT_NE(w->Hint(), "");
  EXPECT_EQ(ScreenRow(24), "row 25");

  screen->Alt('S');
  screen->Run();
  EXPECT_EQ(TheScreenWriter().Rows(), 24);
  EXPECT_EQ(HostRowsTold(), 24);
  EXPECT_EQ(ScreenRow(24).rfind(" Capturing to CAPTURE.TXT", 0), 0u) << ScreenRow(24);
  EXPECT_EQ(ScreenRow(0), "top");  // the cursor's row stays; the 25th is gone
  EXPECT_EQ(ScreenRow(23), "");
  screen->RunTicks(100);
  EXPECT_EQ(w->Hint(), "");
  EXPECT_EQ(ScreenRow(24).rfind(" No system  ", 0), 0u) << ScreenRow(24);
  EXPECT_NE(ScreenRow(24).find("Capture on"), std::string::npos);
  EXPECT_NE(ScreenRow(24).find("Alt+S:Hide"), std::string::npos);
  HostSends("\x1b[99;1Hbottom");
  Tick();
  EXPECT_EQ(ScreenRow(23), "bottom");

  screen->Alt('S');
  screen->Run();
  EXPECT_EQ(HostRowsTold(), 25);
  EXPECT_EQ(ScreenRow(23), "bottom");
  screen->Alt('P');
  screen->Run();
}

TEST_F(SmallTerminalViewTest, AltLettersPressTheTransferMenusButtons) {
  // Static so that the lambdas can count without capturing. They outlive the test, hence the reset
  // before use.
  static int uploads, downloads;
  uploads = downloads = 0;
  Openers.transferUploadOpen = [] { ++uploads; };
  Openers.transferDownloadOpen = [] { ++downloads; };
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  screen->Alt('U');
  screen->Alt('D');
  screen->Alt('D');
  screen->Alt('X');  // no button: the host gets its 0 as before
  screen->Run();
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(FarReceives(1), std::string(1, '\0'));
  EXPECT_TRUE(w->IsFront());

  vt::ClockSetAutoAdvance(true);
  screen->Alt('H');  // drops DTR for the hang-up
  screen->Run();
  // Checks only that DTR is up again afterwards; the drop itself is not observed here.
  EXPECT_TRUE(Eventually([&] { return pair.far->Dtr(); }));
  EXPECT_TRUE(w->IsFront());

  pair.far->SetDcd(false);  // no host talk on closing
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
  // Marks the loss as already reported, so that no carrier notice comes up before Alt+C is
  // handled.
  HostSession.carrierLostSeen = true;
  HostSession.carrierNoticeOpen = true;
  screen->Alt('C');
  screen->Run();
  EXPECT_EQ(WindowRegistry[kTerminalSlot], nullptr);
}

TEST_F(SmallTerminalViewTest, FirstF6ReachesTheMenuPastTheWindowsBehind) {
  // These two open before the terminal and so lie behind it. F6 must bring up the menu and not one
  // of them, and the second must stay covered.
  screen->Windows().Open<ui::Window>(0, 0, 40, 10, "Host Main Menu", ui::kBorder);
  screen->Windows().Open<ui::Window>(0, 12, 40, 10, "System Information", ui::kBorder);
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  screen->Key(ui::key::kF6);
  screen->Run();
  EXPECT_NE(screen->Windows().Front(), w);
  EXPECT_TRUE(screen->Find("Scroll back"));
  EXPECT_FALSE(screen->Find("System Information"));
}

TEST_F(SmallTerminalViewTest, DoorHasNoCloseSoAltCGoesToTheHost) {
  Open(TerminalMode::DoorwayMode);
  screen->Alt('C');
  screen->Run();
  // Alt+C has a low byte of 0, and that is what the host gets when no button claims the key.
  EXPECT_EQ(FarReceives(1), std::string(1, '\0'));
  EXPECT_NE(WindowRegistry[kTerminalSlot], nullptr);
}

TEST_F(SmallTerminalViewTest, MenuButtonsReachCaptureAndScrollback) {
  TempDir dir;
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  // 30 lines and the empty cursor row need 31 rows, so 6 leave the screen. That is less than a
  // page, and the look back below stops at 6.
  HostSends(Numbered(1, 30));
  Tick();
  screen->Key(ui::key::kF6);
  screen->Run();
  ASSERT_NE(screen->Windows().Front(), w);
  screen->Alt('P');
  screen->Run();
  EXPECT_TRUE(w->IsFront());
  EXPECT_TRUE(w->Capture().Active());
  screen->Key(ui::key::kF6);
  screen->Alt('B');
  screen->Run();
  EXPECT_TRUE(w->IsFront());
  EXPECT_EQ(w->ViewBack(), 6);  // all there is: lines 1..6 left the screen
  EXPECT_EQ(ScreenRow(0), "line 1");
}

}  // namespace
