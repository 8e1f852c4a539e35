#include <algorithm>
#include <mutex>
#include <vector>

#include "TerminalFixture.h"
#include "platform/line/LineDialAgent.h"
#include "platform/ui/Keys.h"
#include "services/Broadcast.h"
#include "session/HostLink.h"

namespace {

TEST_F(TerminalWindowTest, BurstOfThirtyLinesIsOneFullRedrawThenCellByCell) {
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  ASSERT_NE(w, nullptr);
  HostSends("\x1b[25;1H");
  Tick();
  const TerminalDrawStats before = w->Stats();

  std::string burst;
  for (int i = 0; i < 30; ++i) burst += std::string(1, static_cast<char>('A' + i % 26)) + "\r\n";
  HostSends(burst);
  Tick();
  EXPECT_EQ(w->Stats().rowsDrawn - before.rowsDrawn, 25);  // each row drawn once
  EXPECT_LE(w->Stats().viewScrolls - before.viewScrolls, 1);
  EXPECT_EQ(AreaRow(23), "D");  // the 30th line, above the empty cursor row
  EXPECT_EQ(AreaRow(0), "G");   // the 7th line at the top; the first six scrolled away
  EXPECT_EQ(AreaRow(24), "");

  const TerminalDrawStats mid = w->Stats();
  HostSends("\x1b[5;10HZ");
  Tick();
  EXPECT_EQ(w->Stats().rowsDrawn, mid.rowsDrawn);
  EXPECT_EQ(w->Stats().cellsDrawn - mid.cellsDrawn, 1);
  EXPECT_EQ(AreaCell(9, 4).ch, 'Z');
  EXPECT_EQ(screen->Display().Cursor().col, 1 + 10);  // the writer's cursor is shown
  EXPECT_EQ(screen->Display().Cursor().row, 1 + 4);
}

TEST_F(TerminalWindowTest, HostBytesAreDrawnAtMostOnceATick) {
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  Tick();
  HostSends("\x1b[1;1Hfirst");
  screen->Run();  // the poll takes the bytes as they arrive, and draws them
  ASSERT_EQ(AreaRow(0), "first");
  const TerminalDrawStats drawn = w->Stats();
  HostSends("\x1b[2;1Hsecond");
  screen->Run();  // taken at once too, but in the same tick
  EXPECT_EQ(SerialRxPending(), 0);
  EXPECT_EQ(w->Stats().rowsDrawn, drawn.rowsDrawn);
  EXPECT_EQ(w->Stats().cellsDrawn, drawn.cellsDrawn);
  EXPECT_EQ(AreaRow(1), "");
  Tick();  // the next tick's poll draws what was owed, though nothing more came
  EXPECT_EQ(AreaRow(1), "second");
}

TEST_F(TerminalWindowTest, ClearedScreenShowsLaterTextAndKeepsItsBackground) {
  Open(TerminalMode::HostTerminalMode);
  HostSends("old text\x1b[0;44m\x1b[2J\x1b[10;20HX");
  Tick();
  EXPECT_EQ(AreaCell(19, 9).ch, 'X');
  EXPECT_EQ(AreaCell(19, 9).attr, 0x17);
  EXPECT_EQ(AreaRow(0), "");
  EXPECT_EQ(AreaCell(0, 0).attr, 0x17);  // blue background, not black
  EXPECT_EQ(AreaCell(79, 24).attr, 0x17);
  EXPECT_EQ(AreaCell(40, 9).attr, 0x17);  // the rest of X's row too
}

TEST_F(TerminalWindowTest, TextPlacedAfterAScrollInTheSameBatchShows) {
  Open(TerminalMode::HostTerminalMode);
  HostSends("\x1b[25;1Hbottom\r\n\x1b[11;6HX");
  Tick();
  EXPECT_EQ(AreaCell(5, 10).ch, 'X');
  EXPECT_EQ(AreaRow(23), "bottom");
}

TEST_F(TerminalWindowTest, NulFromTheHostIsABlankAndHidesNothingOfItsRead) {
  Open(TerminalMode::HostTerminalMode);
  // Longer than one read of the port, with NULs early in the first read and on the seam.
  std::string art = std::string("ab\0cd\r\n", 7) + std::string(70, '=');
  art += std::string("\0\0", 2) + "\x1b[1;3" + std::string("\0", 1) + "xy\r\nlast";
  HostSends(art);
  Tick();
  EXPECT_EQ(AreaRow(0), "ab cd");
  EXPECT_EQ(AreaRow(1), std::string(70, '=') + "  1;3 xy");
  EXPECT_EQ(AreaRow(2), "last");
}

TEST_F(TerminalWindowTest, ColoursAndBlinkReachTheDisplay) {
  Open(TerminalMode::HostTerminalMode);
  HostSends("\x1b[1;33;41mA\x1b[0;5;34;47mB");
  Tick();
  EXPECT_EQ(AreaCell(0, 0).attr, 0x4E);  // yellow on red
  EXPECT_EQ(AreaCell(1, 0).attr, 0xF1);  // blue on white, blink: bright background
  EXPECT_EQ(ui::AttrBg(AreaCell(1, 0).attr), ui::kWhite);
}

TEST_F(TerminalWindowTest, DoorEndsOnSequenceEndingInT) {
  Open(TerminalMode::DoorwayMode);
  EXPECT_TRUE(TheScreenWriter().DoorwayActive());
  HostSends("Door screen");
  Tick();
  EXPECT_FALSE(screen->Find("Press OK to continue."));
  HostSends("\x1b[2t");
  Tick();
  EXPECT_FALSE(TheScreenWriter().DoorwayActive());
  EXPECT_TRUE(screen->Find("Press OK to continue."));
  EXPECT_EQ(AreaRow(0), "Door screen");
}

// The news the terminal subscribes to reaches it while it is open, and only then.
TEST_F(TerminalWindowTest, HearsTheHostsTextAfterATransferAndTheMainMenuOnlyWhileOpen) {
  TerminalWindow* w = Open(TerminalMode::DoorwayMode);
  Publish(HostTextAfterTransfer{"after the session"});
  Tick();
  EXPECT_EQ(AreaRow(0), "after the session");
  // The host main menu opened: the door is over, which the next bytes show.
  Publish(HostMainMenuOpened{});
  EXPECT_FALSE(TheScreenWriter().DoorwayActive());
  HostSends("x");
  Tick();
  EXPECT_TRUE(w->Ended());

  pair.far->SetDcd(false);
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
  screen->Windows().Close(w);
  EXPECT_EQ(SubscriberCount<HostTextAfterTransfer>() + SubscriberCount<HostMainMenuOpened>(), 0u);
  TheScreenWriter().SetDoorwayActive(true);
  Publish(HostMainMenuOpened{});
  EXPECT_TRUE(TheScreenWriter().DoorwayActive());
}

// What the host sends after the door's end in the same read is its dialogue again.
TEST_F(TerminalWindowTest, DoorsEndShowsNothingThatFollowsIt) {
  TerminalWindow* w = Open(TerminalMode::DoorwayMode);
  HostSends("Door screen\r\nReturning to the board...\r\n\x1b[2t\x01TXT396\x02tail");
  Tick();
  EXPECT_TRUE(w->Ended());
  EXPECT_TRUE(screen->Find("Press OK to continue."));
  EXPECT_EQ(AreaRow(1), "Returning to the board...");
  EXPECT_FALSE(screen->Find("TXT396"));
  EXPECT_FALSE(screen->Find("tail"));
}

TEST_F(TerminalWindowTest, SequenceEndingInTIsAbsorbedOutsideADoor) {
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  HostSends("Menu\x1b[2t");
  Tick();
  EXPECT_FALSE(w->Ended());
  EXPECT_FALSE(screen->Find("Press OK to continue."));
  EXPECT_EQ(AreaRow(0), "Menu");
}

TEST_F(TerminalWindowTest, ChatEndsOnTheHostsMarkerNotOnScrollingText) {
  TerminalWindow* w = Open(TerminalMode::ChatMode);
  std::string chat;
  for (int i = 0; i < 40; ++i) chat += "Sysop: TXT219 is only text here\r\n";
  HostSends(chat);
  Tick();
  Tick();
  EXPECT_FALSE(w->Ended());
  HostSends("\x01TXT219\x02");
  Tick();
  EXPECT_TRUE(w->Ended());
  EXPECT_TRUE(screen->Find("Press OK to continue."));
  EXPECT_FALSE(screen->Find("\x01TXT219"));  // the marker is not drawn

  // OK closes the window; the host is asked for its main prompt.
  vt::ClockSetAutoAdvance(true);
  host = std::make_unique<PlayedHost>(pair.far);
  host->Start([](const std::string& all) {
    return all.size() >= 1 && all.back() == '\r' ? std::string("\x01TXT396\x02") : std::string();
  });
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_EQ(WindowRegistry[kTerminalSlot], nullptr);
  EXPECT_FALSE(TerminalModeActive);
  EXPECT_EQ(host->Received().substr(0, 1), "\r");
}

// The marker's row is not drawn, nor what followed it, however the reads fell: even a
// marker drawn in part by an earlier read goes.
struct ChatEndCase {
  const char* name;
  std::vector<std::string> reads;
};

class ChatEndTest : public TerminalWindowTest, public ::testing::WithParamInterface<ChatEndCase> {};

TEST_P(ChatEndTest, DrawsNeitherTheMarkerNorTheDialogueAfterIt) {
  TerminalWindow* w = Open(TerminalMode::ChatMode);
  for (const std::string& read : GetParam().reads) {
    HostSends(read);
    Tick();
  }
  ASSERT_TRUE(w->Ended());
  screen->Run();
  EXPECT_TRUE(screen->Find("Press OK to continue."));
  EXPECT_TRUE(screen->Find("bye now"));
  EXPECT_FALSE(screen->Find("TX"));
  EXPECT_FALSE(screen->Find("\x01"));
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ChatEndTest,
    ::testing::Values(
        ChatEndCase{"OneRead", {"bye now\r\n\x01TXT219\x02\r\n\x01TXT396\x02"}},
        ChatEndCase{"CutInTheMarker", {"bye now\r\n\x01TX", "T219\x02\r\n\x01TXT396\x02"}},
        ChatEndCase{"AfterTextOnItsRow", {"bye now \x01TXT219\x02"}},
        ChatEndCase{"AfterAScroll", {"\x1b[25;1Hbye now\r\n\x01TXT219\x02\r\n\x01TXT396\x02\r\n"}}),
    [](const ::testing::TestParamInfo<ChatEndCase>& info) { return info.param.name; });

// The host is told the rows it sees, and its bottom row is never covered: the status row
// stands below it only where the screen has a row to spare.
TEST_F(TerminalWindowTest, HostHasTheRowsItSeesAtEverySize) {
  struct SizeCase {
    int columns, rows;
    int hostRows;
    bool statusRow;
    bool bordered;
  };
  // Opened at the first size, then resized to each.
  screen->Display().Resize(80, 24);
  screen->Run();
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  for (const SizeCase& c : {SizeCase{80, 24, 24, false, false}, SizeCase{80, 25, 25, false, false},
                            SizeCase{82, 27, 25, true, false}, SizeCase{100, 30, 25, true, true}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    screen->Display().Resize(c.columns, c.rows);
    screen->Run();
    const int top = c.bordered ? 1 : 0;
    EXPECT_EQ(TheScreenWriter().Rows(), c.hostRows);
    EXPECT_EQ(HostRowsTold(), c.hostRows);
    EXPECT_EQ(w->Bounds(), (ui::Rect{0, 0, c.bordered ? c.columns : 80,
                                     c.hostRows + (c.statusRow ? 1 : 0) + 2 * top}));
    EXPECT_EQ(screen->Find("Vantrel V 1.0 - Terminal Mode"), c.bordered);
    HostSends("\x1b[2J\x1b[99;1Hlast row\x1b[1;1Htop");
    Tick();
    auto line = [&](int row) {
      std::string s;
      for (int col = 0; col < 80; ++col) {
        const uint8_t ch = screen->Display().At(top + col, top + row).ch;
        s += ch == 0 ? ' ' : static_cast<char>(ch);
      }
      return s.erase(s.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(line(0), "top");
    EXPECT_EQ(line(c.hostRows - 1), "last row");
    if (c.statusRow) {
      EXPECT_EQ(line(c.hostRows).rfind(" No system  ", 0), 0u);
    }
    screen->RunTicks(100);  // the keys hint has gone
    EXPECT_EQ(line(c.hostRows - 1), "last row");
  }
}

// A resize lays the window out again and tells the host, the cursor's row kept in sight.
TEST_F(TerminalWindowTest, ResizeKeepsTheCursorRowAndTellsTheHost) {
  auto line = [this](int row) {
    std::string s = screen->Line(row);
    return s.erase(s.find_last_not_of(' ') + 1);
  };
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  EXPECT_EQ(w->Bounds(), (ui::Rect{0, 0, 82, 28}));
  HostSends("\x1b[25;1Hlast\r\nnext");
  Tick();
  screen->Display().Resize(80, 24);
  screen->Run();
  EXPECT_EQ(w->Bounds(), (ui::Rect{0, 0, 80, 24}));
  EXPECT_EQ(HostRowsTold(), 24);
  EXPECT_FALSE(screen->Find("Vantrel V 1.0 - Terminal Mode"));
  EXPECT_EQ(line(22), "last");
  EXPECT_EQ(line(23), "next");
  EXPECT_EQ(screen->Display().Cursor().row, 23);
  HostSends("!");
  Tick();
  EXPECT_EQ(line(23), "next!");
  screen->Display().Resize(82, 34);
  screen->Run();
  EXPECT_EQ(HostRowsTold(), 25);
  EXPECT_TRUE(screen->Find("Vantrel V 1.0 - Terminal Mode"));
}

TEST_F(TerminalWindowTest, ChatEchoesKeysAndWrapsAfter77Columns) {
  Open(TerminalMode::ChatMode);
  for (int i = 0; i < 78; ++i) screen->Key(ui::KeyOfChar(static_cast<uint8_t>('a' + i % 26)));
  screen->Run();
  EXPECT_EQ(FarReceives(78).size(), 78u);
  EXPECT_EQ(AreaRow(0).size(), 77u);
  EXPECT_EQ(AreaCell(0, 1).ch, 'a' + 77 % 26);
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_EQ(ScreenWriterCursorRow(), 2);
  EXPECT_EQ(ScreenWriterCursorColumn(), 0);
}

// Terminal keys send what ANSI-BBS terminals send; the host's sysop chat gets the NUL it
// expects for a key without a character.
TEST_F(TerminalWindowTest, KeysSendAnsiSequencesButNulInTheHostsChat) {
  struct KeyCase {
    int key;
    std::string bytes;
  };
  const KeyCase cases[] = {
      {ui::KeyOfChar('x'), "x"},
      {ui::key::kEsc, "\x1b"},
      {ui::key::kUp, "\x1b[A"},
      {ui::key::kDown, "\x1b[B"},
      {ui::key::kRight, "\x1b[C"},
      {ui::key::kLeft, "\x1b[D"},
      {ui::key::kHome, "\x1b[H"},
      {ui::key::kEnd, "\x1b[K"},
      {ui::key::kPageUp, "\x1b[V"},
      {ui::key::kPageDown, "\x1b[U"},
      {ui::key::kInsert, "\x1b[@"},
      {ui::key::kDelete, "\x7f"},
      {ui::key::kF1, "\x1bOP"},
      {ui::key::kF4, "\x1bOS"},
      {ui::key::kF5, "\x1bOt"},
      {ui::key::kF7, "\x1b[18~"},
      {ui::key::kF10, "\x1b[21~"},
      {ui::key::kF12, "\x1b[24~"},
      {ui::key::kCtrlLeft, std::string(1, '\0')},
  };
  Open(TerminalMode::HostTerminalMode);
  for (const KeyCase& c : cases) {
    screen->Key(c.key);
    screen->Run();
    EXPECT_EQ(FarReceives(c.bytes.size()), c.bytes) << std::hex << c.key;
  }
  EXPECT_EQ(AreaRow(0), "");  // no local echo outside a chat
}

TEST_F(TerminalWindowTest, KeysWithoutACharacterSendNulInTheHostsChat) {
  Open(TerminalMode::ChatMode);
  screen->Key(ui::key::kUp);
  screen->Key(ui::key::kF1);
  screen->Run();
  EXPECT_EQ(FarReceives(2), std::string("\0\0", 2));
}

// The host's report requests are answered on the line, with the cursor's cell 1-based.
TEST_F(TerminalWindowTest, ReportRequestsAreAnswered) {
  Open(TerminalMode::LoginTerminalMode);
  HostSends("\x1b[5;10H\x1b[6n\x1b[5n\x1b[c");
  Tick();
  EXPECT_EQ(FarReceives(18), std::string("\x1b[5;10R\x1b[0n") + kScreenWriterIdentity);
}

// A full-screen host hides the cursor while it draws.
TEST_F(TerminalWindowTest, HostHidesAndShowsTheCursor) {
  Open(TerminalMode::LoginTerminalMode);
  HostSends("\x1b[?25lmenu");
  Tick();
  EXPECT_FALSE(screen->Display().Cursor().visible);
  HostSends("\x1b[?25h");
  Tick();
  EXPECT_TRUE(screen->Display().Cursor().visible);
}

// Outside the front-end dialogue what the host sent before the window opened is shown,
// and the host is not prompted again.
TEST_F(TerminalWindowTest, GreetingSentOnConnectShows) {
  HostSends("\x1b[0m\x1b[2J\x1b[1;33mWelcome to the board\r\nlogin: ");
  TerminalWindowOpen(TerminalMode::LoginTerminalMode);
  screen->Run();
  Tick();
  EXPECT_EQ(AreaRow(0), "Welcome to the board");
  EXPECT_EQ(AreaRow(1), "login:");
  EXPECT_EQ(AreaCell(0, 0).attr, 0x0E);
  EXPECT_EQ(pair.far->ReadAll(), "");
}

TEST_F(TerminalWindowTest, ClosingLoginTerminalHangsUpForTwoSeconds) {
  std::mutex m;
  std::vector<std::pair<bool, uint64_t>> dtr;  // (level, tick) changes
  vt::PcSetLineObserver([&](const vt::PcLineEvent& ev) {
    if (ev.kind != vt::PcLineEvent::Control) return;
    std::lock_guard<std::mutex> lock(m);
    if (dtr.empty() || dtr.back().first != ev.dtr) dtr.push_back({ev.dtr, vt::ClockMonoTicks()});
  });
  TerminalWindow* w = Open(TerminalMode::LoginTerminalMode);
  vt::ClockSetAutoAdvance(true);
  w->Close();
  screen->Run();
  EXPECT_TRUE(Eventually([&] { return pair.far->Dtr(); }));
  vt::PcSetLineObserver(nullptr);
  EXPECT_EQ(WindowRegistry[kTerminalSlot], nullptr);
  EXPECT_NE(WindowRegistry[kMainMenuSlot], nullptr);
  std::lock_guard<std::mutex> lock(m);
  uint64_t low = 0;
  bool sawLow = false;
  for (size_t i = 0; i + 1 < dtr.size(); ++i) {
    if (!dtr[i].first && dtr[i + 1].first) {
      sawLow = true;
      low = dtr[i + 1].second - dtr[i].second;
    }
  }
  EXPECT_TRUE(sawLow);
  EXPECT_GE(low, 36u);  // 2 seconds in ticks
}

// Closing the host terminal asks for the host's "?" with a CR every three seconds, at
// most twenty times, before front-end mode goes back on and the main prompt is awaited.
TEST_F(TerminalWindowTest, ClosingWaitsForTheHostsQuestionMarkAtMostTwentyTimes) {
  struct Case {
    int answerAt;  // the CR the host answers with its "?" (0: never)
    int crs;       // CRs before the front-end request
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{0, 20}}) {
    SCOPED_TRACE(c.answerAt);
    TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
    bool mainPromptSent = false;
    host = std::make_unique<PlayedHost>(pair.far);
    host->Start([&](const std::string& all, size_t fresh) {
      const std::string news = all.substr(all.size() - fresh);
      const size_t probe = all.find("\033[0t");
      if (probe == std::string::npos) {
        const auto crs = std::count(all.begin(), all.end(), '\r');
        const auto before = crs - std::count(news.begin(), news.end(), '\r');
        return before < c.answerAt && crs >= c.answerAt ? std::string("Command? ") : "";
      }
      std::string answer = news.find('M') != std::string::npos ? "M" : "";
      const size_t menu = all.find("M\r", probe);
      if (!mainPromptSent && menu != std::string::npos &&
          all.find('\r', menu + 2) != std::string::npos) {
        mainPromptSent = true;
        answer += "\x01TXT396\x02";
      }
      return answer;
    });
    vt::ClockSetAutoAdvance(true);
    w->Close();
    screen->Run();
    EXPECT_EQ(WindowRegistry[kTerminalSlot], nullptr);
    host->Stop();
    vt::ClockSetAutoAdvance(false);
    const std::string sent = host->Received();
    const size_t probe = sent.find("\033[0t\b\b\b\b\r");
    ASSERT_NE(probe, std::string::npos);
    EXPECT_EQ(sent.substr(0, probe), std::string(c.crs, '\r'));
    const std::string menu = std::string(256, '\b') + "M\r\r";
    EXPECT_EQ(sent.substr(probe + 9, menu.size()), menu);
    host.reset();
  }
}

TEST_F(TerminalWindowTest, OurOwnHangUpIsNoLossOfCarrier) {
  Open(TerminalMode::HostTerminalMode);
  HostSession.hangingUp = true;
  pair.far->SetDcd(false);
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
  Tick();
  EXPECT_FALSE(HostSession.carrierLostSeen);
  EXPECT_FALSE(screen->Find("Carrier has been lost!!"));
}

TEST_F(TerminalWindowTest, CarrierLossOpensTheNoticeOnce) {
  Open(TerminalMode::HostTerminalMode);
  pair.far->SetDcd(false);
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
  Tick();
  EXPECT_TRUE(HostSession.carrierLostSeen);
  EXPECT_TRUE(HostSession.carrierNoticeOpen);
  EXPECT_TRUE(screen->Find("Carrier has been lost!!"));
  EXPECT_NE(WindowRegistry[kTerminalSlot], nullptr);  // stays until closed
}

}  // namespace

namespace {

TEST_F(TerminalWindowTest, OpeningDropsOldOutputThenShowsTheHostsFreshPrompt) {
  HostSends("tail of an earlier listing");
  Open(TerminalMode::HostTerminalMode);
  HostSends("\r\nCommand? ");
  Tick();
  EXPECT_EQ(AreaRow(0), "");
  EXPECT_EQ(AreaRow(1), "Command?");
  EXPECT_FALSE(screen->Find("earlier"));
}

// 80 x 25: no room for a border or for the transfer menu beside the screen area.
class SmallScreenTerminalTest : public TerminalWindowTest {
 protected:
  void SetUp() override {
    TerminalWindowTest::SetUp();
    screen.reset();  // one kit at a time
    screen = std::make_unique<ui::TestScreen>(80, 25);
    ScreenMetricsCompute();
  }
  // The keys hint names the buttons too: the menu is in front when the window is.
  bool MenuInFront() const {
    const ui::Window* front = screen->Windows().Front();
    return front && front != WindowRegistry[kTerminalSlot] && screen->Find("Scroll back");
  }
};

TEST_F(SmallScreenTerminalTest, TransferMenuComesForwardByKeyAndMouseAndCloseEnds) {
  TerminalWindow* w = Open(TerminalMode::HostTerminalMode);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(MenuInFront());  // hidden behind the 80 x 25 screen area
  screen->Key(ui::key::kF6);
  screen->Run();
  EXPECT_TRUE(MenuInFront());
  screen->Key(ui::key::kEsc);  // back to the terminal, nothing sent to the host
  screen->Run();
  EXPECT_FALSE(MenuInFront());
  EXPECT_TRUE(w->IsFront());
  screen->Mouse(ui::MouseAction::Press, 40, 10, ui::MouseButton::Right);
  screen->Mouse(ui::MouseAction::Release, 40, 10, ui::MouseButton::Right);
  screen->Run();
  EXPECT_TRUE(MenuInFront());
  screen->Click(40, 10);  // a click on the terminal brings it back
  screen->Run();
  EXPECT_TRUE(w->IsFront());
  EXPECT_EQ(pair.far->ReadAll(), "");
  // Again with F6: the menu stays the next window in turn; its Close ends the terminal.
  screen->Key(ui::key::kF6);
  screen->Run();
  ASSERT_TRUE(MenuInFront());
  pair.far->SetDcd(false);  // no host talk on closing here
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
  HostSession.carrierLostSeen = true;  // the loss is reported already
  HostSession.carrierNoticeOpen = true;
  screen->Type("c");
  screen->Run();
  EXPECT_EQ(WindowRegistry[kTerminalSlot], nullptr);
  EXPECT_FALSE(screen->Find("Upload"));
}

TEST_F(SmallScreenTerminalTest, OnlyThePlainHostTerminalOffersClose) {
  Open(TerminalMode::DoorwayMode);
  screen->Key(ui::key::kF6);
  screen->Run();
  EXPECT_TRUE(MenuInFront());
  EXPECT_TRUE(screen->Find("Hangup"));
  EXPECT_FALSE(screen->Find("Close"));
}

}  // namespace
