// Joining, abandoning and selecting conferences against the simulated host, from the
// host main menu's " ~Mail " items to the system information window.
#include <gmock/gmock.h>

#include <algorithm>

#include "RoadFixture.h"
#include "hostlink/SystemInfoWindow.h"
#include "platform/ui/Keys.h"
#include "services/ListingViewer.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class ConferenceRoad : public RoadTest {
 protected:
  void Start(hostsim::HostSimLine::Options options = {}) {
    Call(options);
    ToHostMainMenu();
  }
  void Start(const std::string& faults) {
    hostsim::HostSimLine::Options o;
    std::string why;
    ASSERT_TRUE(hostsim::MisbehaviourParse(faults, &o.faults, &why)) << why;
    Start(o);
  }
  // Nothing holds the input and the host waits at its main prompt.
  bool Settled() {
    return RunUntil([&] { return !ui::Windows().Busy() && host->Prompt() == kMainPrompt; });
  }
  // " ~Join a conference ", settled.
  void OpenJoin() {
    Choose('M', 'J');
    ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceJoinSlot) != nullptr; }));
    ASSERT_TRUE(Settled());
  }
  // Types into the join field (its text selected, so replaced) and presses "~Ok".
  void Join(const std::string& text) {
    ui::Window* join = Slot(kConferenceJoinSlot);
    screen->Click(join->Col() + 42, join->Row() + 2);
    screen->Type(text);
    screen->Alt('O');
  }
  void JoinAndWait(const std::string& text) {
    Join(text);
    ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceJoinSlot) == nullptr; }));
    ASSERT_TRUE(Settled());
  }
  // The "Current Conference" field, without the blanks that fill the record's field.
  std::string Conference() const {
    auto* info = dynamic_cast<SystemInfoWindow*>(Slot(kSystemInfoSlot));
    if (!info) return "(none)";
    std::string text = info->Conference();
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  void ClickOn(const std::string& text) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(text, &col, &row)) << text;
    screen->Click(col, row);
    screen->Run();
  }
  int Count(const std::string& line) const {
    const auto lines = host->Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  int Requests(const std::string& request) const {
    const auto all = host->Requests();
    return static_cast<int>(std::count(all.begin(), all.end(), request));
  }
};

TEST_F(ConferenceRoad, JoinByAPickInTheConferenceMenuAndTheMainMenuShowsIt) {
  Start();
  TempDir::Write("work/FMENU.$$$", "a directory menu of the main board\r\n");
  TempDir::Write("work/BMENU.$$$", "a bulletin menu of the main board\r\n");
  OpenJoin();
  ui::Window* join = Slot(kConferenceJoinSlot);
  EXPECT_EQ(Place(join), "10,1 60x8");
  EXPECT_EQ(join->HelpTopic(), 26);
  // The count comes from "SYSINFO.$$$": no "J" of the join's own.
  EXPECT_THAT(Shown(join), HasSubstr("Enter conference to join (0-4): "));
  EXPECT_EQ(Count("J"), 0);
  screen->Alt('M');
  ASSERT_TRUE(RunUntil([&] { return Slot(kMenuViewerSlot) != nullptr && !ui::Windows().Busy(); }));
  EXPECT_EQ(Place(Slot(kMenuViewerSlot)), "0,10 80x14");
  EXPECT_EQ(Count("J"), 1);
  ClickOn("Conferences");  // a word the host would refuse goes in all the same, as typed
  ClickOn("1  Support");
  auto* viewer = dynamic_cast<ListingViewerWindow*>(Slot(kMenuViewerSlot));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Status(), "1: press Ok to join.");
  ui::Windows().Close(viewer);
  ASSERT_TRUE(Settled());
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceJoinSlot) == nullptr; }));
  EXPECT_EQ(Count("J 1 Q"), 1);
  EXPECT_EQ(Conference(), "Support");
  EXPECT_EQ(static_cast<int>(HostSession.currentConference), 1);
  // The session keeps the name as shown, for the windows that show it too.
  EXPECT_EQ(dynamic_cast<SystemInfoWindow*>(Slot(kSystemInfoSlot))->Conference(),
            HostSession.conferenceName);
  EXPECT_THAT(Shown(Slot(kSystemInfoSlot)), HasSubstr("Current Conference:  Support"));
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
  // The menus of the old conference are dropped; the conference menu stays.
  EXPECT_FALSE(TempDir::Exists("work/FMENU.$$$"));
  EXPECT_FALSE(TempDir::Exists("work/BMENU.$$$"));
  EXPECT_TRUE(TempDir::Exists("work/CMENU.$$$"));
}

TEST_F(ConferenceRoad, JoinByNameThenAbandonBackToTheMainBoard) {
  Start();
  OpenJoin();
  JoinAndWait("programming");
  EXPECT_EQ(Count("J PROGRAMMING Q"), 1);
  EXPECT_EQ(Conference(), "Programming");
  TempDir::Write("work/DOORS.$$$", "the doors of Programming\r\n");
  Choose('M', 'A');
  ASSERT_TRUE(RunUntil([&] { return Count("A") == 1 && Slot(kConferenceJoinSlot) == nullptr; }));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Count("A"), 1);
  EXPECT_EQ(Conference(), "Main Board");
  EXPECT_EQ(static_cast<int>(HostSession.currentConference), 0);
  EXPECT_FALSE(TempDir::Exists("work/DOORS.$$$"));
}

TEST_F(ConferenceRoad, RefusedJoinsOpenTheirNoticeAndTheWindowStaysUsable) {
  Start();
  OpenJoin();
  // Nothing typed: the notice, and nothing goes to the host.
  const size_t lines = host->Lines().size();
  Join("   ");
  ASSERT_TRUE(RunUntilShown("You need to enter the name or number of the conference to join."));
  EXPECT_TRUE(screen->Find("Invalid Conference!"));
  EXPECT_EQ(host->Lines().size(), lines);
  screen->Alt('O');
  screen->Run();
  struct Refusal {
    const char* typed;
    int slot;
    const char* line;
    const char* place;
  } const refusals[] = {
      {"4", kNotRegisteredSlot, "You are not registered in that conference.", "17,7 45x11"},
      {"99", kInvalidConferenceSlot, "You have entered an invalid conference!", "18,7 45x11"},
      {"NOWHERE", kInvalidConferenceSlot, "You have entered an invalid conference!", "18,7 45x11"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.typed);
    Join(r.typed);
    ASSERT_TRUE(RunUntil([&] { return Slot(r.slot) != nullptr && !ui::Windows().Busy(); }));
    EXPECT_EQ(Place(Slot(r.slot)), r.place);
    EXPECT_EQ(Slot(r.slot)->Title(), "NOTICE!!");
    EXPECT_THAT(Shown(Slot(r.slot)), HasSubstr(r.line));
    screen->Alt('O');
    // Back at the entry: the host's question left with a CR, the window still open.
    ASSERT_TRUE(Settled());
    ASSERT_NE(Slot(kConferenceJoinSlot), nullptr);
  }
  JoinAndWait("3");
  EXPECT_EQ(Conference(), "Games");
}

TEST_F(ConferenceRoad, ABoardWithOneConferenceRefusesEveryJoin) {
  auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
  data->conferences.resize(1);
  hostsim::HostSimLine::Options o;
  o.data = data;
  Start(o);
  OpenJoin();
  EXPECT_THAT(Shown(Slot(kConferenceJoinSlot)), HasSubstr("(0-0): "));
  Join("0");
  ASSERT_TRUE(RunUntil([&] { return Slot(kInvalidConferenceSlot) != nullptr; }));
  screen->Alt('O');
  ASSERT_TRUE(Settled());
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceJoinSlot) == nullptr; }));
  EXPECT_EQ(Conference(), "Main Board");
}

// "SYSINFO.$$$" missing or unreadable: the join asks the host ("J", prompt 64) and
// builds it anew with the highest conference number and every count not learned.
TEST_F(ConferenceRoad, TheCountIsLearntFromPrompt64WhenTheTableIsUnreadable) {
  Start();
  struct Setup {
    const char* what;
    bool remove;
    const char* contents;
  } const setups[] = {{"missing", true, ""}, {"one byte", false, "\x04"}, {"empty", false, ""}};
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.what);
    if (s.remove) {
      std::filesystem::remove("work/SYSINFO.$$$");
    } else {
      TempDir::Write("work/SYSINFO.$$$", std::string(s.contents, std::strlen(s.contents)));
    }
    const int asked = Count("J");
    OpenJoin();
    EXPECT_EQ(Count("J"), asked + 1);
    EXPECT_THAT(Shown(Slot(kConferenceJoinSlot)), HasSubstr("Enter conference to join (0-4): "));
    EXPECT_EQ(TempDir::Read("work/SYSINFO.$$$"),
              std::string("\x04\x00", 2) + std::string(16, '\xff'));
    screen->Alt('C');
    ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceJoinSlot) == nullptr; }));
    ASSERT_TRUE(Settled());
  }
}

// A conference menu longer than a page: the join answers the host's "More?" with "N"
// and learns the count from the question that follows.
TEST_F(ConferenceRoad, ALongConferenceMenuIsCutShortWhileTheCountIsLearnt) {
  auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
  for (int n = 5; n < 40; ++n) data->conferences.push_back({n, "Extra" + std::to_string(n), 1, 1});
  hostsim::HostSimLine::Options o;
  o.data = data;
  Start(o);
  std::filesystem::remove("work/SYSINFO.$$$");
  OpenJoin();
  EXPECT_THAT(host->Lines(), Contains("N"));
  EXPECT_THAT(Shown(Slot(kConferenceJoinSlot)), HasSubstr("Enter conference to join (0-39): "));
}

TEST_F(ConferenceRoad, WhileTheCountIsLearntASilentHostGetsEightCtrlKASecond) {
  Start("silentAt=command");
  std::filesystem::remove("work/SYSINFO.$$$");
  Choose('M', 'J');
  ASSERT_TRUE(RunUntil([&] { return Slot(kNoAnswerSlot) && !ui::Windows().Busy(); }, 8000));
  EXPECT_EQ(line->CtrlKBursts(), Bursts(61, 8, 18));
}

// Prompt 296 while the count is learnt is answered "N", its CR sent on the next poll.
TEST_F(ConferenceRoad, Prompt296IsAnsweredNoWithTheCrOwed) {
  Start("unexpectedPrompt=296,unexpectedAt=command");
  std::filesystem::remove("work/SYSINFO.$$$");
  const size_t before = host->Received().size();
  Choose('M', 'J');
  const std::string typed(256, '\b');
  // "N" with its CR, then the CR that answers the count (prompt 64).
  const std::string expected = typed + "J\r" + typed + "N\r\r";
  auto sent = [&] {
    std::string s = host->Received().substr(before);
    s.erase(std::remove(s.begin(), s.end(), '\xFF'), s.end());  // the menu's idling
    return s;
  };
  // The last CR may still be on its way when the window is idle.
  ASSERT_TRUE(RunUntil([&] {
    return Slot(kConferenceJoinSlot) && !ui::Windows().Busy() && sent().size() >= expected.size();
  }));
  EXPECT_EQ(sent(), expected);
  EXPECT_THAT(Shown(Slot(kConferenceJoinSlot)), HasSubstr("(0-4): "));
}

// A prompt the join does not expect while it learns the count is shown and the join
// goes on; a refusal (413) opens "Sorry!", whose closing ends the window.
struct CountPrompt {
  const char* faults;
  const char* shown;
  bool windowStays;
};

class ConferenceCountPrompt : public ConferenceRoad,
                              public ::testing::WithParamInterface<CountPrompt> {};

TEST_P(ConferenceCountPrompt, IsShownAndTheJoinGoesOnOrEnds) {
  Start(GetParam().faults);
  std::filesystem::remove("work/SYSINFO.$$$");
  Choose('M', 'J');
  ASSERT_TRUE(RunUntilShown(GetParam().shown));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([] { return !ui::Windows().Busy(); }));
  screen->Run();
  EXPECT_EQ(Slot(kConferenceJoinSlot) != nullptr, GetParam().windowStays);
  if (GetParam().windowStays) {
    ASSERT_TRUE(Settled());
    EXPECT_THAT(Shown(Slot(kConferenceJoinSlot)), HasSubstr("(0-4): "));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConferenceCountPrompt,
    ::testing::Values(CountPrompt{"unexpectedPrompt=777,unexpectedAt=command",
                                  "Vantrel has run into an unexpected prompt 777.", true},
                      CountPrompt{"unexpectedPrompt=413,unexpectedAt=command",
                                  "This BBS will not allow you to perform", false}));

// After Ok nothing is cut short; the silence bound itself is the dialogue engine's
// (HostDialogueTest).
TEST_F(ConferenceRoad, AfterOkASilentHostGetsNoCtrlKAndIsOfferedToHangUp) {
  Start("silentAt=command");
  OpenJoin();
  Join("1");
  ASSERT_TRUE(RunUntil([&] { return Slot(kNoAnswerSlot) && !ui::Windows().Busy(); }, 8000));
  EXPECT_EQ(line->CtrlKBursts(), "");
  ASSERT_NE(Slot(kConferenceJoinSlot), nullptr);
}

}  // namespace

namespace {

// "Select Conferences" against the simulated host's records.
class SelectRoad : public ConferenceRoad {
 protected:
  // " ~Select conferences ", its first page shown.
  void OpenSelect() {
    Choose('M', 'S');
    ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceSelectSlot) && !ui::Windows().Busy(); }));
  }
  // The mark shown in the row of the conference named `name` ('Y', 'N'; '?' for no row).
  char MarkOf(const std::string& name) const {
    int col = 0, row = 0;
    if (!screen->Find(name, &col, &row)) return '?';
    return MarkAt(row);
  }
  char MarkAt(int row) const {
    const ui::Window* w = Slot(kConferenceSelectSlot);
    const std::string line = screen->Text({w->Col() + 3, row, 1, 1});
    return line.empty() ? '?' : line[0];
  }
  void Toggle(const std::string& name) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(name, &col, &row)) << name;
    screen->Click(Slot(kConferenceSelectSlot)->Col() + 3, row);
    screen->Run();
  }
  int SelectCommands() const {
    int n = 0;
    for (const std::string& l : host->Lines()) n += l.rfind("select ", 0) == 0;
    return n;
  }
};

TEST_F(SelectRoad, TogglingOneConferenceSendsOneCommandAndTheHostKeepsIt) {
  Start();
  OpenSelect();
  ui::Window* w = Slot(kConferenceSelectSlot);
  EXPECT_EQ(Place(w), "7,1 66x22");
  EXPECT_EQ(w->HelpTopic(), 27);
  EXPECT_THAT(host->Lines(), Contains("SELECT"));
  EXPECT_THAT(host->Lines(), Contains("Q"));
  EXPECT_THAT(Shown(w), HasSubstr("Sel    Num  Name                LOW #      HIGH #       LMR #"));
  EXPECT_THAT(Shown(w),
              HasSubstr("  Y       2  Programming            10          12           0"));
  EXPECT_EQ(MarkOf("Main Board"), 'Y');
  EXPECT_EQ(MarkOf("Programming"), 'Y');
  EXPECT_EQ(MarkOf("Sysops"), 'N');  // not registered there
  // "~Cancel" sends nothing of the page.
  Toggle("Support");
  EXPECT_EQ(MarkOf("Support"), 'N');
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceSelectSlot) == nullptr; }));
  EXPECT_EQ(SelectCommands(), 0);
  OpenSelect();
  EXPECT_EQ(MarkOf("Support"), 'Y');
  Toggle("Programming");
  screen->Alt('X');
  ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceSelectSlot) == nullptr; }));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(SelectCommands(), 1);
  EXPECT_THAT(host->Lines(), Contains("select 2d"));
  OpenSelect();
  EXPECT_EQ(MarkOf("Programming"), 'N');
  EXPECT_EQ(MarkOf("Support"), 'Y');
  // "~Select" for every conference, once confirmed.
  screen->Alt('S');
  ASSERT_TRUE(RunUntilShown("Are you sure?"));
  screen->Alt('Y');
  ASSERT_TRUE(
      RunUntil([&] { return !ui::Windows().Busy() && Front() == Slot(kConferenceSelectSlot); }));
  EXPECT_THAT(host->Lines(), Contains("SELECT S"));
  EXPECT_EQ(MarkOf("Programming"), 'Y');
  screen->Alt('X');
  ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceSelectSlot) == nullptr; }));
  EXPECT_EQ(SelectCommands(), 1);
}

TEST_F(SelectRoad, PagesOfFifteenSkipNumbersWithoutAConference) {
  auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
  data->conferences.resize(1);
  for (int n = 1; n <= 20; ++n)
    if (n != 5) data->conferences.push_back({n, "Conf" + std::to_string(n), 1, 1});
  hostsim::HostSimLine::Options o;
  o.data = data;
  Start(o);
  OpenSelect();
  EXPECT_TRUE(screen->Find("Conf4 "));
  EXPECT_TRUE(screen->Find("Conf15 "));
  EXPECT_FALSE(screen->Find("Conf5 "));
  EXPECT_FALSE(screen->Find("Conf16 "));
  screen->Alt('N');
  ASSERT_TRUE(RunUntil([&] { return !ui::Windows().Busy() && screen->Find("Conf16 "); }));
  EXPECT_TRUE(screen->Find("Conf20 "));
  EXPECT_FALSE(screen->Find("Conf15 "));
  EXPECT_FALSE(screen->Find("Main Board"));
  // The last page: "~Next" asks nothing more.
  const size_t asked = host->Requests().size();
  screen->Alt('N');
  screen->RunTicks(5);
  EXPECT_EQ(host->Requests().size(), asked);
  screen->Alt('P');
  ASSERT_TRUE(RunUntil([&] { return !ui::Windows().Busy() && screen->Find("Main Board"); }));
  EXPECT_TRUE(screen->Find("Conf15 "));
  EXPECT_FALSE(screen->Find("Conf16 "));
  EXPECT_EQ(Requests("5[t"), 2);  // each page that passes it asks for it, and skips it
}

TEST_F(SelectRoad, AConferenceThatRefusesSelectOpensItsNotice) {
  Start();
  OpenJoin();
  JoinAndWait("GAMES");
  Choose('M', 'S');
  ASSERT_TRUE(RunUntilShown("You may not select conferences"));
  EXPECT_TRUE(screen->Find("Option Not Available"));
  EXPECT_TRUE(screen->Find("from this conference."));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceSelectSlot) == nullptr; }));
  ASSERT_TRUE(Settled());
}

// A host that leaves the highest number unanswered: the number the session learnt before.
TEST_F(SelectRoad, WithoutTheHighestNumberTheTablesCountServes) {
  Start("ignoreRequests=4");
  TempDir::Write("work/SYSINFO.$$$", std::string("\x04\x00", 2) + std::string(16, '\xff'));
  OpenSelect();
  EXPECT_TRUE(screen->Find("Main Board"));
  EXPECT_TRUE(screen->Find("Sysops"));
  EXPECT_EQ(Requests("5[t"), 0);  // nothing above the highest is asked for
}

// Each record is asked for four times; a record that never passes its check ends the
// window with "Can't Get Conferences", as does a host that never comes back to its prompt.
struct SelectFault {
  const char* faults;
  bool filled;
  int firstRequests;  // how often conference 0 was asked for
};

class SelectFaultRoad : public SelectRoad, public ::testing::WithParamInterface<SelectFault> {};

TEST_P(SelectFaultRoad, IsRetriedOrEndsTheWindow) {
  Start(GetParam().faults);
  Choose('M', 'S');
  if (GetParam().filled) {
    ASSERT_TRUE(RunUntil([&] { return screen->Find("Programming") && !ui::Windows().Busy(); }));
  } else {
    ASSERT_TRUE(RunUntilShown("Unable to retrieve", 8000));
    EXPECT_TRUE(screen->Find("Can't Get Conferences"));
    EXPECT_TRUE(screen->Find("conference information."));
    screen->Alt('O');
    ASSERT_TRUE(RunUntil([&] { return Slot(kConferenceSelectSlot) == nullptr; }));
  }
  EXPECT_EQ(Requests("0[t"), GetParam().firstRequests);
}

INSTANTIATE_TEST_SUITE_P(Faults, SelectFaultRoad,
                         ::testing::Values(SelectFault{"conferenceBadChecks=3", true, 5},
                                           SelectFault{"conferenceBadChecks=-1", false, 4},
                                           SelectFault{"silentAt=command", false, 0}));

}  // namespace
