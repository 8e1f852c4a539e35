// The login against the simulated host: the questions, the probe, the username notice,
// " ~Login ", the stored session and the news, and every outcome the host can give.
#include <gmock/gmock.h>

#include "RoadFixture.h"
#include "hostlink/SystemInfoWindow.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(RoadTest, DemoUserIsLoggedInWithoutTypingAndSeesNewsAndSystemInformation) {
  Call();
  StartLogin();
  ASSERT_TRUE(RunUntilShown("Press LOGIN to log into this system."));
  ui::Window* login = Slot(kLoginSlot);
  EXPECT_EQ(Place(login), "20,0 40x11");
  EXPECT_EQ(login->Title(), "Orvalis login window");
  const std::string form = Shown(login);
  EXPECT_THAT(form, HasSubstr("System     : Vantrel Demo BBS"));
  EXPECT_THAT(form, HasSubstr("First name : DEMO"));
  EXPECT_THAT(form, HasSubstr("Last name  : USER"));
  EXPECT_THAT(form, HasSubstr("Password   : ****"));
  EXPECT_THAT(form, Not(HasSubstr("DEMO USER")));
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("The system is asking for your username.  You may edit", &col, &row));
  EXPECT_EQ(col, 12);  // the notice at column 10, its text at client column 1
  EXPECT_EQ(row, 14);
  EXPECT_TRUE(screen->Find("the listed information to reflect the correct login"));
  EXPECT_EQ(Front(), login);  // the keyboard reaches the login's fields and buttons
  // Language answered with CR, graphics with "NQ NS", the probe before each answer.
  EXPECT_EQ(host->Lines(), (std::vector<std::string>{"", "NQ NS"}));
  const std::vector<std::string> requests = host->Requests();
  EXPECT_GE(std::count(requests.begin(), requests.end(), "0t"), 2);

  screen->Alt('L');
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kNewsViewerSlot] != nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt && !ui::Windows().Busy(); }));
  EXPECT_THAT(host->Lines(), Contains("DEMO USER"));
  EXPECT_THAT(host->Lines(), Contains("DEMO"));  // the password, typed raw
  EXPECT_EQ(Slot(kLoginSlot), nullptr);

  // The stored session: 101 bytes, owner-only.
  struct stat st {};
  ASSERT_EQ(stat("INFO.$$$", &st), 0);
  EXPECT_EQ(st.st_size, 101);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  const std::string info = TempDir::Read("INFO.$$$");
  EXPECT_EQ(info.substr(0, 5), std::string("DEMO\0", 5));
  EXPECT_EQ(info.substr(26, 5), std::string("USER\0", 5));
  EXPECT_EQ(info.substr(52, 5), std::string("DEMO\0", 5));
  EXPECT_EQ(info.substr(65, 17), std::string("Vantrel Demo BBS\0", 17));

  // The news with its frames made readable.
  const std::string news = TempDir::Read("work/NEWS.$$$");
  // It starts with the news, not with the line end that echoed the password's CR.
  EXPECT_EQ(news.rfind("Your time has been adjusted to the event.\r\n", 0), 0u) << news;
  EXPECT_THAT(news, HasSubstr("Welcome back to Main Board, the demonstration board.")) << news;
  EXPECT_THAT(news, HasSubstr("bulletins have been updated:  1 3"));
  EXPECT_THAT(news, HasSubstr("New Bulletin(s):  4"));
  EXPECT_THAT(news, HasSubstr("You have mail waiting in these conference(s):  Support"));
  EXPECT_THAT(news, Not(HasSubstr("\x01")));
  EXPECT_THAT(news, Not(HasSubstr("\x02")));
  EXPECT_TRUE(TempDir::Exists("work/SYSINFO.$$$"));

  // The host main menu and the system information window, filled from the host.
  ui::Window* menu = Slot(kHostMainMenuSlot);
  auto* info17 = dynamic_cast<SystemInfoWindow*>(Slot(kSystemInfoSlot));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(info17, nullptr);
  EXPECT_EQ(menu->Title(), "Orvalis Main Menu");
  EXPECT_EQ(Place(menu), "0,0 48x13");  // a row short, so that both fit 25 rows
  EXPECT_EQ(info17->Title(), "System Information");
  EXPECT_EQ(Place(info17), "0,13 48x12");  // moved up a row to fit the screen
  EXPECT_EQ(info17->Conference(), "Main Board   ");
  EXPECT_EQ(info17->ConferenceNumberText(), "    0");
  EXPECT_EQ(info17->Minutes(), "59");
  EXPECT_THAT(host->Requests(), Contains("4t"));
  EXPECT_THAT(host->Requests(), Contains("5t"));
  EXPECT_THAT(host->Requests(), Contains("1t"));

  // The news viewer is in front; once it is closed the keyboard reaches the menu bar.
  ui::Window* viewer = Slot(kNewsViewerSlot);
  EXPECT_EQ(Front(), viewer);
  EXPECT_THAT(Shown(viewer), HasSubstr("Your time has been adjusted to the event."));
  ui::Windows().Close(viewer);
  screen->Run();
  EXPECT_EQ(Front(), menu);
  const std::string shownInfo = Shown(info17);
  EXPECT_THAT(shownInfo, HasSubstr("BBS Name          :  Vantrel Demo BBS"));
  EXPECT_THAT(shownInfo, HasSubstr("User First Name   :  DEMO"));
  EXPECT_THAT(shownInfo, HasSubstr("Msgs. For You     :      3"));
  EXPECT_THAT(shownInfo, HasSubstr("Msgs. From You    :      2"));
  EXPECT_THAT(shownInfo, HasSubstr("Chat Status       :  Available"));
  screen->Alt('G');
  screen->Run();
  EXPECT_TRUE(screen->Find("Hang up"));
}

}  // namespace

namespace {

void SetUser(const char* first, const char* last, const char* password) {
  std::strcpy(HostSession.firstName, first);
  std::strcpy(HostSession.lastName, last);
  std::strcpy(HostSession.password, password);
}

// The host refuses the call after the password: one notice, then the program's main menu.
struct Refusal {
  const char* first;
  const char* last;
  const char* password;
  const char* title;
  const char* line1;
  const char* line2;
};
void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << refusal.first << ' ' << refusal.last;
}

class LoginRefusal : public RoadTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoginRefusal, ShowsItsNoticeAndEndsInTheMainMenu) {
  const Refusal& r = GetParam();
  SetUser(r.first, r.last, r.password);
  // The host drops the line right after its frame; the refusal still shows, not a bare
  // carrier-lost notice.
  Call("byeDropTicks=0");
  LogIn();
  ASSERT_TRUE(RunUntilShown(r.line1)) << screen->Text();
  ui::Window* notice = Front();
  EXPECT_EQ(notice->Title(), r.title);
  EXPECT_THAT(Shown(notice), HasSubstr(r.line2));
  EXPECT_TRUE(HostSession.carrierLostSeen);
  // The host hangs up on its own: no second notice about the carrier.
  ASSERT_NO_FATAL_FAILURE(HostHangsUpUnreported());
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  EXPECT_EQ(Slot(kLoginSlot), nullptr);
  EXPECT_FALSE(TempDir::Exists("INFO.$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LoginRefusal,
    ::testing::Values(
        Refusal{"TIRED", "CALLER", "TIRED", "Time Limit Exceeded!",
                "You have exceeded your daily time limit.", "You may try again tomorrow."},
        Refusal{"LOCKED", "OUT", "LOCKED", "Locked Out!", "The sysop removed your access from",
                "this system.  Vantrel cannot log on."},
        Refusal{"ODD", "LEVEL", "ODD", "Error!", "The remote system cannot match your",
                "security level.  Please notify SysOp."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.first); });

TEST_F(RoadTest, NameInUseOnAnotherNodeDisconnects) {
  SetUser("BUSY", "BEE", "BUSY");
  Call("byeDropTicks=0");
  LogIn();
  ASSERT_TRUE(RunUntilShown("The username you specified is in use on another node!"));
  ui::Window* notice = Slot(kNameInUseSlot);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Title(), "There is a problem!");
  EXPECT_EQ(Place(notice), "0,15 80x10");  // moved up to fit the screen
  EXPECT_THAT(Shown(notice), HasSubstr("You have been disconnected!"));
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  EXPECT_EQ(Slot(kLoginSlot), nullptr);
  EXPECT_EQ(Slot(kNameInUseSlot), nullptr);
  EXPECT_TRUE(HostSession.carrierLostSeen);
}

TEST_F(RoadTest, WrongPasswordsAreRetriedWithThePasswordOnlyThenTheHostLogsOff) {
  SetUser("DEMO", "USER", "WRONG");
  Call();
  LogIn();
  for (int wrong = 1; wrong <= 2; ++wrong) {
    ASSERT_TRUE(RunUntilShown("You have entered an invalid password!")) << wrong;
    ui::Window* notice = Slot(kWrongPasswordSlot);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Title(), "Invalid Information!");
    EXPECT_EQ(Place(notice), "0,15 80x10");  // moved up to fit the screen
    EXPECT_EQ(host->Prompt(), kPasswordPrompt);
    screen->Alt('O');
    ASSERT_TRUE(RunUntil([] { return WindowRegistry[kWrongPasswordSlot] == nullptr; }));
    screen->Alt('L');
  }
  ASSERT_TRUE(RunUntilShown("You have entered too many bad passwords!  You are logged off!"));
  EXPECT_EQ(Slot(kTooManyPasswordsSlot)->Title(), "Too many invalid password!");
  // The name once, the three passwords, then the empty answer the host logs off on.
  EXPECT_EQ(host->Lines(),
            (std::vector<std::string>{"", "NQ NS", "DEMO USER", "WRONG", "WRONG", "WRONG", ""}));
  EXPECT_FALSE(host->Online());
  EXPECT_TRUE(ExitRequested);  // prompt 7 on the way out
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kLoginSlot] == nullptr; }));
  EXPECT_FALSE(screen->Find("Carrier has been lost!!"));
}

TEST_F(RoadTest, UnknownNameOffersReEntryAndTheFourthEndsTheCall) {
  SetUser("NOBODY", "HERE", "X");
  Call();
  LogIn();
  for (int wrong = 1; wrong <= 3; ++wrong) {
    ASSERT_TRUE(RunUntilShown("You have entered an incorrect name.")) << wrong;
    ui::Window* notice = Slot(kWrongNameSlot);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Title(), "Invalid Information!");
    EXPECT_EQ(Place(notice), "20,7 40x10");
    EXPECT_THAT(Shown(notice), HasSubstr("Do you wish to:"));
    EXPECT_THAT(Shown(notice), HasSubstr("Logoff System"));
    EXPECT_EQ(host->Prompt(), kReenterNamePrompt);
    screen->Alt('R');
    ASSERT_TRUE(RunUntil([&] {
      return WindowRegistry[kWrongNameSlot] == nullptr && host->Prompt() == kNamePrompt;
    }));
    screen->Alt('L');
  }
  ASSERT_TRUE(RunUntilShown("You have entered too many invalid usernames!  You are logged off!"));
  EXPECT_EQ(Slot(kTooManyNamesSlot)->Title(), "Too many invalid usernames!");
  const std::vector<std::string> lines = host->Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "NOBODY HERE"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "R"), 3);
}

TEST_F(RoadTest, LogoffSystemAfterAnUnknownNameHangsUp) {
  SetUser("NOBODY", "HERE", "X");
  Call();
  LogIn();
  ASSERT_TRUE(RunUntilShown("You have entered an incorrect name."));
  screen->Alt('L');  // "~Logoff System"
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kMainMenuSlot] != nullptr; }));
  EXPECT_EQ(line->drops, 1);
  EXPECT_EQ(Slot(kLoginSlot), nullptr);
  EXPECT_FALSE(ui::Windows().Busy());
}

TEST_F(RoadTest, ConfirmationQuestionIsAnsweredAndAnEmptyLoginShowsNoNews) {
  SetUser("CAREFUL", "CALLER", "TWICE");
  Call();
  LogIn();
  ASSERT_TRUE(RunUntilShown("No login news file is present.  You"));
  ui::Window* notice = Slot(kNoNewsSlot);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Title(), "No news!");
  EXPECT_EQ(Place(notice), "20,7 40x10");
  EXPECT_THAT(Shown(notice), HasSubstr("can check for system news from the"));
  EXPECT_THAT(Shown(notice), HasSubstr("main menu."));
  // The password a second time when asked again, and "Y" to 598.
  EXPECT_EQ(host->Lines(),
            (std::vector<std::string>{"", "NQ NS", "CAREFUL CALLER", "TWICE", "TWICE", "Y"}));
  EXPECT_TRUE(TempDir::Exists("INFO.$$$"));
  const uint64_t pressed = vt::ClockMonoTicks();
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] {
    return WindowRegistry[kHostMainMenuSlot] && host->Prompt() == kMainPrompt &&
           !ui::Windows().Busy();
  }));
  // The count takes its ten intervals; the "N" answer ends at the main prompt, not
  // after ten seconds of silence.
  EXPECT_LT(vt::ClockMonoTicks() - pressed, 182u);
  EXPECT_EQ(Slot(kLoginSlot), nullptr);
  EXPECT_EQ(Slot(kNewsViewerSlot), nullptr);  // no news to show
  EXPECT_EQ(host->Lines().back(), "N");       // the menu's start-up answer to 296
}

TEST_F(RoadTest, LoginIntoADoorOpensTheDoorwayTerminal) {
  SetUser("DOOR", "GAMER", "PLAY");
  Call();
  LogIn();
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kTerminalSlot] != nullptr; }));
  EXPECT_TRUE(HostSession.mainMenuSaw594);
  ASSERT_NE(Slot(kHostMainMenuSlot), nullptr);
  const std::string news = TempDir::Read("work/NEWS.$$$");
  EXPECT_THAT(news, HasSubstr("Welcome back to Main Board"));
}

TEST_F(RoadTest, EnterAtTheUsernameNoticeLogsIn) {
  Call();
  StartLogin();
  ASSERT_TRUE(RunUntilShown("Press LOGIN to log into this system."));
  screen->Key(ui::key::kEnter);
  ASSERT_TRUE(
      RunUntilHost([](const hostsim::HostSimLine& h) { return h.Prompt() == kMainPrompt; }));
  EXPECT_THAT(host->Lines(), Contains("DEMO USER"));
  EXPECT_EQ(line->drops, 0);
}

// The host drops the line at a step of the login: one notice, then the main menu.
class LoginDrop : public RoadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoginDrop, CarrierLostNoticeReturnsToTheMainMenu) {
  Call(std::string("dropAt=") + GetParam());
  StartLogin();
  RunUntilShown("Press LOGIN to log into this system.", 300);
  screen->Alt('L');
  ASSERT_NO_FATAL_FAILURE(CarrierLossNoticedOnce());
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  EXPECT_EQ(Slot(kLoginSlot), nullptr);
  EXPECT_EQ(Slot(kHostMainMenuSlot), nullptr);
  EXPECT_FALSE(TempDir::Exists("INFO.$$$"));
  EXPECT_FALSE(TempDir::Exists("work/NEWS.$$$"));
  EXPECT_FALSE(ui::Windows().Busy());
}

INSTANTIATE_TEST_SUITE_P(Steps, LoginDrop, ::testing::Values("name", "password", "news"));

TEST_F(RoadTest, LossInANewCallIsReportedAfterAnEarlierHangUp) {
  HostSession.hangingUp = true;  // as the last session's " ~Hang up " left it
  Call("dropAt=name");
  StartLogin();
  RunUntilShown("Press LOGIN to log into this system.", 300);
  screen->Alt('L');
  ASSERT_TRUE(RunUntilShown("Carrier has been lost!!"));
  EXPECT_TRUE(HostSession.carrierNoticeOpen);
}

}  // namespace

namespace {

// At 80 x 24 the host main menu and the system information window are both whole on the
// screen, the information window moved up over the menu's bottom rows.
TEST_F(RoadTest24, HostMainMenuGoldenScreenAt80x24) {
  Call();
  ASSERT_NO_FATAL_FAILURE(LogInToMainMenu());
  screen->Key(ui::key::kEsc);  // the news
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kNewsViewerSlot] == nullptr; }));
  screen->Run();
  EXPECT_EQ(Place(Slot(kHostMainMenuSlot)), "0,0 48x12");
  EXPECT_EQ(Place(Slot(kSystemInfoSlot)), "0,12 48x12");
  const std::string desk = std::string("░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░") + "\n";
  const std::string golden = "╔═════════════ Orvalis Main Menu ════════[↓][↑]╗" + desk +
                             "║ Files  Mail  Doors  Other  Goodbye           ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "║                                              ║" + desk +
                             "╚══════════════════════════════════════════════╝" + desk +
                             "┌───────────── System Information ─────────────┐" + desk +
                             "│ BBS Name          :  Vantrel Demo BBS        │" + desk +
                             "│ User First Name   :  DEMO                    │" + desk +
                             "│ User Last Name    :  USER                    │" + desk +
                             "│ Current Conference:  Main Board              │" + desk +
                             "│ Conference Number :      0                   │" + desk +
                             "│ Msgs. For You     :      3                   │" + desk +
                             "│ Msgs. From You    :      2                   │" + desk +
                             "│ Messages Found    :      0                   │" + desk +
                             "│ Time Left         :  59  mins ?? secs        │" + desk +
                             "│ Chat Status       :  Available     On ?:??:??│" + desk +
                             "└──────────────────────────────────────────────┘" + desk;
  // The seconds left go on counting.
  std::string shown = screen->Text();
  const size_t secs = shown.find(" secs");
  ASSERT_NE(secs, std::string::npos);
  shown.replace(secs - 2, 2, "??");
  const size_t online = shown.find("On ", secs);  // and so does the time online
  ASSERT_NE(online, std::string::npos);
  shown.replace(online + 3, 7, "?:??:??");
  EXPECT_EQ(shown, golden);
}

}  // namespace
