#include <algorithm>
#include <chrono>
#include <thread>
// The host main menu's session against the simulated host: its notices, the news,
// the loss of the carrier, the hang-up, the refused command and the resynchronisation.
#include <gmock/gmock.h>

#include "RoadFixture.h"
#include "hostlink/HostCapture.h"
#include "hostlink/SystemInfoWindow.h"
#include "session/HostLink.h"
#include "session/HostNoticeReader.h"
#include "terminal/TerminalWindow.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Logged in, the news viewer closed: the host main menu in front at the main prompt.
class SessionRoad : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    Call();
    ToHostMainMenu();
  }
  static bool WorkFilesGone() {
    for (const char* name : {"work/NEWS.$$$", "work/SYSINFO.$$$", "work/FILEDIR.$$$",
                             "work/WHO.$$$", "work/USERS.$$$", "INFO.$$$", "TEMP.$$$"}) {
      if (TempDir::Exists(name)) return false;
    }
    return true;
  }
};

TEST_F(SessionRoad, HangUpShowsTheMinutesAndReturnsToTheMainMenu) {
  ASSERT_TRUE(TempDir::Exists("INFO.$$$"));
  // A bulletin read earlier left its listing (and others theirs) on disk.
  for (const char* name : {"work/FILEDIR.$$$", "work/WHO.$$$", "work/USERS.$$$"}) {
    TempDir::Write(name, "listing");
  }
  Choose('G', 'H');
  ASSERT_TRUE(RunUntilShown("Hang up successful!"));
  ui::Window* done = Slot(kHangUpSlot);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(Place(done), "10,8 61x10");
  EXPECT_EQ(done->HelpTopic(), 36);
  EXPECT_THAT(Shown(done), HasSubstr("You were connected for 1 minutes."));
  EXPECT_THAT(host->Lines(), Contains("BYE"));
  EXPECT_TRUE(HostSession.hangingUp);
  // The host hangs up first: that is no loss of carrier.
  ASSERT_NO_FATAL_FAILURE(HostHangsUpUnreported());
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  EXPECT_EQ(line->drops, 1);
  EXPECT_TRUE(WorkFilesGone());
  for (int slot : {kHostMainMenuSlot, kSystemInfoSlot, kHangUpSlot}) EXPECT_EQ(Slot(slot), nullptr);
}

TEST_F(SessionRoad, LostCarrierIsNoticedOnceAndEndsTheSession) {
  pair.far->SetDcd(false);
  ASSERT_NO_FATAL_FAILURE(CarrierLossNoticedOnce());
  ui::Window* notice = Slot(kCarrierLostSlot);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Title(), "NOTICE!");
  EXPECT_EQ(Place(notice), "20,8 40x8");
  EXPECT_EQ(Front(), notice);
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  EXPECT_TRUE(WorkFilesGone());
  EXPECT_FALSE(HostSession.carrierNoticeOpen);
  for (int slot : {kHostMainMenuSlot, kSystemInfoSlot, kCarrierLostSlot})
    EXPECT_EQ(Slot(slot), nullptr);
}

struct Warning {
  hostsim::Notice notice;
  const char* text;
  int node;
  std::vector<const char*> lines;
};

class SessionWarning : public SessionRoad, public ::testing::WithParamInterface<Warning> {};

TEST_P(SessionWarning, HostNoticeOpensAttention) {
  const Warning& w = GetParam();
  host->SendNotice(w.notice, w.text, w.node);
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kWarningSlot] != nullptr; }));
  ui::Window* attention = Slot(kWarningSlot);
  EXPECT_EQ(attention->Title(), "Attention!");
  EXPECT_EQ(Place(attention), "5,7 70x10");
  for (const char* l : w.lines) EXPECT_THAT(Shown(attention), HasSubstr(l));
  screen->Alt('O');
  screen->Run();
  EXPECT_EQ(Slot(kWarningSlot), nullptr);
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
}

INSTANTIATE_TEST_SUITE_P(
    Notices, SessionWarning,
    ::testing::Values(Warning{hostsim::Notice::TimeWarning,
                              "5",
                              0,
                              {"WARNING!  You have 5 minutes remaining!",
                               "You will be kicked off of the system at that time!"}},
                      Warning{hostsim::Notice::ChatRequest,
                              "BUSY BEE",
                              3,
                              {"BUSY BEE wants to chat with you!",
                               "To chat with them, select Internode Chat under the 'Other' menu",
                               "item and select Chat With Other Node, and enter node number 3."}},
                      Warning{hostsim::Notice::NewMail,
                              "Support",
                              0,
                              {"You have some new mail!",
                               "To read it, join the Support conference, and",
                               "select read new mail."}}));

TEST_F(SessionRoad, ChatFrameAloneReusesTheLastCaller) {
  host->SendNotice(hostsim::Notice::ChatRequest, "BUSY BEE", 3);
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kWarningSlot] != nullptr; }));
  screen->Alt('O');
  screen->Run();
  host->SendRaw(
      "\x01TXT226\x03"
      "7\x02");
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kWarningSlot] != nullptr; }));
  EXPECT_THAT(Shown(Slot(kWarningSlot)), HasSubstr("BUSY BEE wants to chat with you!"));
  EXPECT_THAT(Shown(Slot(kWarningSlot)), HasSubstr("enter node number 7."));
}

// A notice that comes in two pieces holds nothing up: the menu answers the user while
// the rest is on its way, and the second piece completes the notice.
TEST_F(SessionRoad, ANoticeInTwoPiecesLeavesTheMenuAnswering) {
  host->SendRaw("\x01TXT76\x03");
  ASSERT_TRUE(RunUntil([] { return HostLinkNotices().Holding(); }));
  screen->Alt('O');
  screen->Run();
  EXPECT_TRUE(screen->Find("Internode Chat"));
  screen->Key(ui::key::kEsc);
  screen->Run();
  host->SendRaw("9\x02");
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kWarningSlot] != nullptr; }));
  EXPECT_THAT(Shown(Slot(kWarningSlot)), HasSubstr("WARNING!  You have 9 minutes remaining!"));
}

TEST_F(SessionRoad, SysopBreakingInOpensTheChatTerminal) {
  host->SendNotice(hostsim::Notice::SysopChat);
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kTerminalSlot] != nullptr; }));
  EXPECT_EQ(Front(), Slot(kTerminalSlot));
  EXPECT_EQ(Slot(kWarningSlot), nullptr);
  // The host's first words came with its frame: they open the chat's screen.
  EXPECT_TRUE(RunUntilShown("is breaking in for a chat.  Go ahead!"));
  host->SendNotice(hostsim::Notice::SysopChatEnd);
  ASSERT_TRUE(RunUntilShown("Press OK to continue."));
  EXPECT_TRUE(screen->Find("has left the chat."));
  EXPECT_FALSE(screen->Find("TXT"));
}

// A break-in reaches the chat from a viewer as from the host main menu, by the number
// the host sends a text viewer, and no frame shows in the terminal.
TEST_F(SessionRoad, SysopBreakingInWhileAViewerIsOpenOpensTheChat) {
  Choose('O', 'R');
  ASSERT_TRUE(RunUntil([&] { return Slot(kNewsFoundSlot) != nullptr; }));
  screen->Alt('U');
  ASSERT_TRUE(RunUntil([&] { return Slot(kNewsViewerSlot) != nullptr; }));
  ASSERT_EQ(Front(), Slot(kNewsViewerSlot));
  host->SendRaw("\x01TXT333\x02\r\nThe sysop is here.\r\n");
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kTerminalSlot] != nullptr; }));
  EXPECT_EQ(Front(), Slot(kTerminalSlot));
  EXPECT_TRUE(RunUntilShown("The sysop is here."));
  EXPECT_FALSE(screen->Find("TXT")) << screen->Text();
}

TEST_F(SessionRoad, IdleMenuKeepsTheHostAwakeUnlessAListingIsRead) {
  // Polling starts once the menu is in front; on a silent host it sleeps between its
  // keep-alive bytes, one each 5 s.
  ASSERT_TRUE(RunUntil([this] { return Front() == Slot(kHostMainMenuSlot); }));
  screen->RunTicks(kFiveSecondsTicks);
  const size_t before = SettledReceived(*host).size();
  screen->RunTicks(kFiveSecondsTicks);
  const std::string sent = SettledReceived(*host).substr(before);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xFF'), 1);
  HostSession.captureRunning = true;
  const size_t held = SettledReceived(*host).size();
  screen->RunTicks(2 * kFiveSecondsTicks);
  EXPECT_EQ(SettledReceived(*host).substr(held).find('\xFF'), std::string::npos);
  HostSession.captureRunning = false;
}

TEST_F(SessionRoad, MenuBehindANoticePollsAgainAsSoonAsItIsInFront) {
  // The notice opens with the menu's next poll a tick away; that poll finds the notice
  // in front and looks again half a second later, at tick 10 and then 19.
  HostSession.chatDenied = true;  // the chat item answers at once, with no host talk
  Choose('O', 'I');
  screen->Run();
  ASSERT_TRUE(screen->Find("Your request has been denied.  That user"));
  screen->RunTicks(11);
  const size_t before = SettledReceived(*host).size();
  screen->Key(ui::key::kEsc);  // the notice goes
  screen->Run();
  ASSERT_EQ(Front(), Slot(kHostMainMenuSlot));
  // No tick has passed, and the menu is back at the line with its keep-alive.
  EXPECT_NE(SettledReceived(*host).substr(before).find('\xFF'), std::string::npos);
}

TEST_F(SessionRoad, ReadNewsFetchesTheNewsWhenNoFileIsKept) {
  const std::string login = TempDir::Read("work/NEWS.$$$");
  ASSERT_EQ(std::remove("work/NEWS.$$$"), 0);
  Choose('O', 'R');
  screen->Run(1);  // the menu's choice: the capture window opens
  ui::Window* capture = Slot(kNewsCaptureSlot);
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(capture->Title(), "System News");
  EXPECT_EQ(Place(capture), "15,8 50x8");
  EXPECT_THAT(Shown(capture), HasSubstr("Downloading news... please wait..."));
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kNewsViewerSlot] != nullptr; }));
  EXPECT_EQ(Slot(kNewsCaptureSlot), nullptr);
  EXPECT_THAT(host->Lines(), Contains("NEWS"));
  const std::string news = TempDir::Read("work/NEWS.$$$");
  EXPECT_THAT(news, HasSubstr("This week: the file areas have new tools"));
  EXPECT_THAT(news, Not(HasSubstr("\x01")));
  // The framed lines read as the login's copy reads them.
  for (const char* line : {"Your time has been adjusted to the event.",
                           "Welcome back to Main Board, the demonstration",
                           "bulletins have been updated:  1 3", "New Bulletin(s):  4"}) {
    EXPECT_THAT(news, HasSubstr(line));
    EXPECT_THAT(login, HasSubstr(line));
  }
  EXPECT_THAT(Shown(Slot(kNewsViewerSlot)), HasSubstr("This week: the file areas have new tools"));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt && !ui::Windows().Busy(); }));
}

TEST_F(SessionRoad, RefusedCommandShowsSorry) {
  CaptureSpec spec;
  spec.command = "DOS";
  spec.fileName = "DOS.$$$";
  spec.title = "Shell";
  spec.prompts = {{kRefusedPrompt, CaptureStep::Sorry}};
  HostCapture(spec);
  ASSERT_TRUE(RunUntilShown("This BBS will not allow you to perform"));
  ui::Window* sorry = Slot(kSorrySlot);
  ASSERT_NE(sorry, nullptr);
  EXPECT_EQ(sorry->Title(), "Sorry!");
  EXPECT_EQ(Place(sorry), "18,7 44x10");
  EXPECT_THAT(Shown(sorry), HasSubstr("that particular function."));
  screen->Alt('O');
  screen->Run();
  EXPECT_EQ(Slot(kSorrySlot), nullptr);
  EXPECT_EQ(Slot(kCaptureSlotDefault), nullptr);
}

TEST_F(SessionRoad, StartUpWithTheCarrierUpResynchronises) {
  // The program ends without hanging up; the next start finds "INFO.$$$" and a carrier.
  WindowRegistryCloseAll();
  screen->Run();
  std::memset(&HostSession, 0, sizeof HostSession);
  ASSERT_TRUE(HostSessionReadInfo());
  EXPECT_STREQ(HostSession.firstName, "DEMO");
  const size_t lines = host->Lines().size();
  ResyncWindowOpen();
  ui::Window* resync = Slot(kResyncSlot);
  ASSERT_NE(resync, nullptr);
  EXPECT_EQ(Place(resync), "10,11 60x3");
  EXPECT_THAT(Shown(resync), HasSubstr("Already connected... attempting to synchronize..."));
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kSystemInfoSlot] != nullptr; }));
  EXPECT_EQ(Slot(kResyncSlot), nullptr);
  ASSERT_NE(Slot(kHostMainMenuSlot), nullptr);
  ASSERT_TRUE(RunUntil([] { return !ui::Windows().Busy(); }));
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
  EXPECT_EQ(host->Lines().size(), lines + 1);  // one CR, no new login
  EXPECT_EQ(host->Lines().back(), "");
  auto* info = dynamic_cast<SystemInfoWindow*>(Slot(kSystemInfoSlot));
  EXPECT_EQ(info->Conference(), "Main Board   ");
}

}  // namespace

namespace {

// Without hardware flow control the host is held with XOFF and resumed with a blank
// while each line is written; nothing of the listing may be lost in between.
TEST_F(SessionRoad, NewsFetchedWithXoffKeepsEveryLine) {
  std::string fetched[2];
  for (int xoff = 0; xoff < 2; ++xoff) {
    Config.useCtsRts = xoff ? 0 : 1;
    ASSERT_EQ(std::remove("work/NEWS.$$$"), 0);
    Choose('O', 'R');
    ASSERT_TRUE(RunUntil([] { return WindowRegistry[kNewsViewerSlot] != nullptr; })) << xoff;
    ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt && !ui::Windows().Busy(); }));
    fetched[xoff] = TempDir::Read("work/NEWS.$$$");
    ui::Windows().Close(Slot(kNewsViewerSlot));
    screen->Run();
  }
  const std::string& news = fetched[1];
  EXPECT_EQ(news, fetched[0]);
  for (const char* line : {"Welcome back to Main Board, the demonstration board.\r\n",
                           "bulletins have been updated:  1 3\r\n", "New Bulletin(s):  4\r\n",
                           "This week: the file areas have new tools, and the door \"TRIVIA\" is "
                           "open.\r\n"}) {
    EXPECT_THAT(news, HasSubstr(line)) << news;
  }
  EXPECT_THAT(host->Received(), HasSubstr("\x13"));
  // Only the "NEWS" command was typed: the blanks that resume the host are no command.
  EXPECT_EQ(host->Lines().back(), "NEWS");
}

}  // namespace

namespace {

// What the program sent after `from`, without the idle menu's keep-alive bytes.
std::string SentSince(const hostsim::HostSimLine& host, size_t from) {
  std::string sent = host.Received().substr(from);
  sent.erase(std::remove(sent.begin(), sent.end(), '\xFF'), sent.end());
  return sent;
}

TEST_F(SessionRoad, TerminalModeLeavesTheFrontEndAndClosingTheTerminalRestoresIt) {
  const size_t before = SettledReceived(*host).size();
  Choose('O', 'T');
  ASSERT_TRUE(RunUntil([&] { return Slot(kTerminalSlot) && !host->FrontEnd(); }));
  // Front-end mode off, the menu command, then the terminal asks for a fresh prompt.
  const std::string typed(256, '\b');  // a typed command starts on an empty line
  const std::string leaving = "\033[0T\b\b\b\b" + typed + "M\r\r";
  // The terminal's CR may still be on its way when the host's prompt is back.
  RunUntil([&] {
    return host->Prompt() == kMainPrompt && SentSince(*host, before).size() >= leaving.size();
  });
  EXPECT_EQ(SentSince(*host, before), leaving);
  const size_t opened = SettledReceived(*host).size();
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] {
    return !Slot(kTerminalSlot) && host->FrontEnd() && host->Prompt() == kMainPrompt &&
           !ui::Windows().Busy();
  }));
  // A CR for the host's "?" prompt, front-end mode on with the menu, a CR for 396, then
  // the system information asked again.
  EXPECT_EQ(SentSince(*host, opened),
            "\r\033[0t\b\b\b\b\r" + typed + "M\r\r\033[5t\b\b\b\b\033[1t\b\b\b\b");
}

}  // namespace
