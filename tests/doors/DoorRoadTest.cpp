// Doors and the sysop page against the simulated host, from the host main menu's items
// to the terminal window and back.
#include <gmock/gmock.h>

#include <algorithm>

#include "doors/Doors.h"
#include "hostlink/RoadFixture.h"
#include "platform/ui/Keys.h"
#include "serial/Ticks.h"
#include "services/ListingViewer.h"
#include "terminal/TerminalWindow.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Doors are opened by typing into the door window as a user would, and the outcome is read from
// the window slots, the screen and the simulated host's log. Start brings up the host main menu,
// OpenDoorWindow the idle entry window, and RequestDoor sends a name; they are called in that
// order. PageRoad builds on the same helpers for the sysop page.
class DoorRoad : public RoadTest {
 protected:
  void Start(const std::string& faults = "") {
    Call(faults);
    ToHostMainMenu();
  }
  // The door window is up, idle, with the host at its main prompt.
  void OpenDoorWindow() {
    Choose('D', 'O');
    // All three conditions must hold at the same moment. The window's slot is filled while the
    // host may still be working on the request, and a name should be typed only when both sides
    // are ready.
    ASSERT_TRUE(RunUntil(
        [&] { return Slot(kDoorSlot) && !ui::Windows().Busy() && host->Prompt() == kMainPrompt; }));
  }
  // Does not wait, because the outcome differs by test: a terminal, a refusal, a password window
  // or a complaint about a blank name.
  void RequestDoor(const std::string& name) {
    screen->Type(name);
    screen->Alt('O');
  }
  bool Idle() {
    return RunUntil([&] { return !ui::Windows().Busy() && host->Prompt() == kMainPrompt; });
  }
  size_t Count(const std::string& line) const {
    const auto lines = host->Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  int PromptRequests() const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const std::string& r : host->Requests()) n += r == "2t";
    return n;
  }
};

TEST_F(DoorRoad, OpenADoorAndLeaveIt) {
  Start();
  OpenDoorWindow();
  ui::Window* door = Slot(kDoorSlot);
  EXPECT_EQ(Place(door), "10,1 60x8");
  EXPECT_THAT(Shown(door), HasSubstr("Enter name of door to open:"));
  EXPECT_THAT(host->Lines(), Contains("OPEN"));
  RequestDoor("trivia");
  ASSERT_TRUE(RunUntil([&] { return Slot(kTerminalSlot) != nullptr; }));
  EXPECT_EQ(Slot(kDoorSlot), nullptr);
  auto* terminal = dynamic_cast<TerminalWindow*>(Slot(kTerminalSlot));
  // The cast gives null if the slot holds another kind of window, so this check has to come before
  // Mode is read.
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->Mode(), TerminalMode::DoorwayMode);
  // The name went in upper case, after "M" had brought the host to its main prompt.
  const auto lines = host->Lines();
  // Matches the full line, so the plain "OPEN" sent when the window came up is passed over. That
  // earlier line also means there is something before the match for open - 1 to point at.
  const auto open = std::find(lines.begin(), lines.end(), "OPEN TRIVIA");
  ASSERT_NE(open, lines.end());
  EXPECT_EQ(*(open - 1), "M");
  ASSERT_TRUE(RunUntilShown("*** TRIVIA ***"));
  screen->Type("Q");  // the door ends; the terminal says so and closes on "~Ok"
  ASSERT_TRUE(RunUntilShown("Press OK to continue."));
  // Taken before Ok is pressed, so the measured time covers the whole way back to the main prompt.
  const uint64_t ended = vt::ClockMonoTicks();
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kTerminalSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
  // The host came back in front-end mode: its main prompt is read at once, without the
  // minute of CRs that wait for a plain-text prompt.
  EXPECT_LT(vt::ClockMonoTicks() - ended, kFiveSecondsTicks);
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
}

TEST_F(DoorRoad, RefusedDoorsAreShownInTheWindowAndTheHostIsBroughtBack) {
  Start();
  OpenDoorWindow();
  for (const char* name : {"NOSUCH", "CHESS", "DICE"}) {  // unknown, closed, elsewhere
    SCOPED_TRACE(name);
    // Taken anew for each name, since the count grows by two with every refused door.
    const size_t menus = Count("M");
    RequestDoor(name);
    ASSERT_TRUE(RunUntilShown("Selected door is not available!"));
    // The second "M" follows the refusal, so the count is compared only after the host is back at
    // its prompt.
    ASSERT_TRUE(Idle());
    EXPECT_THAT(host->Lines(), Contains(std::string("OPEN ") + name));
    EXPECT_EQ(Count("M"), menus + 2);  // before the request and after the refusal
    EXPECT_EQ(Slot(kTerminalSlot), nullptr);
    screen->Alt('O');  // the entry comes back
    ASSERT_TRUE(RunUntilShown("Enter name of door to open:"));
  }
}

TEST_F(DoorRoad, AConferenceWithoutDoorsSaysSoAndTheWindowCloses) {
  // A copy of the shared data, so that clearing the doors does not empty them for other tests. It
  // is changed before Call hands it to the host.
  auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
  data->doors.clear();
  hostsim::HostSimLine::Options options;
  options.data = data;
  Call(options);
  ToHostMainMenu();
  Choose('D', 'O');
  ASSERT_TRUE(RunUntilShown("No doors are available!"));
  EXPECT_FALSE(screen->Find("Enter name of door to open:"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kDoorSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
}

TEST_F(DoorRoad, ABlankNameIsRefusedWithoutAskingTheHost) {
  Start();
  OpenDoorWindow();
  const size_t lines = host->Lines().size();
  RequestDoor("   ");
  ASSERT_TRUE(RunUntilShown("You need to enter the name of a door to open."));
  EXPECT_TRUE(screen->Find("Invalid Name"));
  screen->Alt('O');
  // Twenty ticks, just over a second, give a request sent by mistake time to show up in the host's
  // lines.
  screen->RunTicks(20);
  EXPECT_EQ(host->Lines().size(), lines);
  EXPECT_EQ(Front(), Slot(kDoorSlot));
  // The window stays usable: a name typed now goes out.
  RequestDoor("TRIVIA");
  ASSERT_TRUE(RunUntil([&] { return Slot(kTerminalSlot) != nullptr; }));
}

TEST_F(DoorRoad, ADoorWithAPasswordOpensWithTheRightOne) {
  Start();
  OpenDoorWindow();
  RequestDoor("ORACLE");
  // The password window must be free as well as present before anything is typed into it.
  ASSERT_TRUE(RunUntil([&] { return Slot(kDoorPasswordSlot) && !ui::Windows().Busy(); }));
  EXPECT_EQ(Slot(kDoorPasswordSlot)->Title(), "Password needed to open door");
  screen->Type("ask");
  EXPECT_FALSE(screen->Find("ask"));  // masked
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kTerminalSlot) != nullptr; }));
  EXPECT_EQ(Slot(kDoorSlot), nullptr);
  EXPECT_EQ(Slot(kDoorPasswordSlot), nullptr);
  // The password reaches the host as typed, in lower case, whereas a door's name is put in upper
  // case.
  EXPECT_THAT(host->Lines(), Contains("ask"));
  ASSERT_TRUE(RunUntilShown("The oracle is thinking..."));
}

TEST_F(DoorRoad, AWrongPasswordIsShownAndTheHostBroughtBackBeforeTheWindowCloses) {
  Start();
  OpenDoorWindow();
  RequestDoor("ORACLE");
  ASSERT_TRUE(RunUntil([&] { return Slot(kDoorPasswordSlot) && !ui::Windows().Busy(); }));
  screen->Type("guess");
  screen->Alt('O');
  ASSERT_TRUE(RunUntilShown("Invalid password!"));
  // Counted once the refusal is on the screen, so the one extra "M" is the one that follows Ok. A
  // count taken before the request would include the "M" sent ahead of the name.
  const size_t menus = Count("M");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kDoorPasswordSlot) && !Slot(kDoorSlot); }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Count("M"), menus + 1);
  EXPECT_EQ(Slot(kTerminalSlot), nullptr);
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
}

TEST_F(DoorRoad, ADoorPickedInTheHostsMenuGoesToTheField) {
  // A pick is put in upper case if it can be a door name and becomes an empty string if not: the
  // 13 letters and hyphens of "TOO-LONG-NAME" are too many, and "a b" has a blank inside.
  EXPECT_EQ(DoorNameFromPick("trivia"), "TRIVIA");
  EXPECT_EQ(DoorNameFromPick("TOO-LONG-NAME"), "");
  EXPECT_EQ(DoorNameFromPick("a b"), "");
  Start();
  OpenDoorWindow();
  screen->Alt('M');
  ASSERT_TRUE(RunUntil([&] {
    return Slot(kMenuViewerSlot) && !ui::Windows().Busy() && host->Prompt() == kMainPrompt;
  }));
  int col = 0, row = 0;
  // Find supplies the cell for the click, so the test does not depend on where the host's menu
  // places the door.
  ASSERT_TRUE(screen->Find("ORACLE", &col, &row));
  screen->Click(col, row);
  screen->Run();
  auto* viewer = dynamic_cast<ListingViewerWindow*>(Slot(kMenuViewerSlot));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Status(), "ORACLE chosen.");
  ui::Windows().Close(viewer);
  screen->Run();
  // The pick is looked for in the entry field after the viewer has closed, so the match cannot
  // come from the menu listing.
  EXPECT_THAT(Shown(Slot(kDoorSlot)), HasSubstr("ORACLE"));
}

TEST_F(DoorRoad, CancelBringsTheHostToItsPromptAndCloses) {
  Start();
  OpenDoorWindow();
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return Slot(kDoorSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
}

TEST_F(DoorRoad, ASilentHostIsAskedAgainThenTheUserMayHangUp) {
  Start("silentAt=command");
  // Chosen directly, because OpenDoorWindow waits for an idle window and here the wait ends at the
  // no-answer question.
  Choose('D', 'O');
  // The limit is far above the usual one, as all the repeated requests must run out first: 20000
  // ticks are about 18 minutes at 18 a second.
  ASSERT_TRUE(RunUntil([&] { return Slot(kNoAnswerSlot) != nullptr; }, 20000));
  EXPECT_EQ(PromptRequests(), 11);
  EXPECT_EQ(line->CtrlKBursts(), Bursts(61, 8, 18));  // until the name has gone
  EXPECT_FALSE(ui::Windows().Busy());
  screen->Alt('W');  // " ~Wait ": the door window waits anew
  // Busy was off while the question stood, so its return shows that a new wait has begun.
  ASSERT_TRUE(RunUntil([&] { return ui::Windows().Busy(); }));
  EXPECT_NE(Slot(kDoorSlot), nullptr);
}

class PageRoad : public DoorRoad {
 protected:
  // The host's own page lasts as the faults say ("pageTicks=0": until the sysop answers).
  void StartPage(const std::string& faults = "pageTicks=0") {
    Start(faults);
    Choose('O', 'P');
    // The text alone is not enough; the keys the tests press next need the busy state to be over.
    ASSERT_TRUE(RunUntil(
        [&] { return screen->Find("Page ends in 30 seconds.") && !ui::Windows().Busy(); }));
  }
  std::string Countdown() const {
    ui::Window* page = Slot(kPageSlot);
    // Four cells and the newline, so 30 reads "30  \n" and 1 reads "1   \n". Once the window is
    // gone the result is empty and a wait for a number cannot succeed by accident.
    return page ? screen->Text({page->Col() + 20, page->Row() + 3, 4, 1}) : "";
  }
};

TEST_F(PageRoad, TheCountdownClosesTheWindowAtOne) {
  StartPage();
  EXPECT_EQ(Place(Slot(kPageSlot)), "20,8 40x8");
  EXPECT_EQ(Slot(kPageSlot)->Title(), "Page Sysop");
  EXPECT_THAT(host->Lines(), Contains("O"));
  EXPECT_EQ(Countdown(), "30  \n");
  // Two seconds of 18 ticks and two ticks to spare: 30 goes to 28 and is not yet near 27.
  screen->RunTicks(2 * 18 + 2);
  EXPECT_EQ(Countdown(), "28  \n");
  // A second for each number: "1" is shown for one more second, then the window goes.
  ASSERT_TRUE(RunUntil([&] { return Countdown() == "27  \n"; }, 30 * 18));
  const uint64_t at27 = vt::ClockMonoTicks();
  ASSERT_TRUE(RunUntil([&] { return Countdown() == "1   \n"; }, 30 * 18));
  EXPECT_EQ(vt::ClockMonoTicks() - at27, 26u * 18);
  const uint64_t at1 = vt::ClockMonoTicks();
  ASSERT_TRUE(RunUntil([&] { return Slot(kPageSlot) == nullptr; }, 30 * 18));
  EXPECT_EQ(vt::ClockMonoTicks() - at1, 18u);
  EXPECT_EQ(Slot(kTerminalSlot), nullptr);
}

TEST_F(PageRoad, APageTheHostGivesUpOnSaysTheSysopIsNotAvailable) {
  // Ninety ticks are five seconds, so the host gives up long before the countdown of 30 could
  // close the window by itself.
  StartPage("pageTicks=90");
  ASSERT_TRUE(RunUntilShown("Sysop not available for chat!", 30 * 18));
  EXPECT_EQ(Slot(kTerminalSlot), nullptr);
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kPageSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
}

TEST_F(PageRoad, TheSysopAnswersInTheTerminal) {
  StartPage();
  // With "pageTicks=0" the page goes on until this notice, so the terminal can only come from the
  // sysop's answer.
  host->SendNotice(hostsim::Notice::SysopChat);
  ASSERT_TRUE(RunUntil([&] { return Slot(kTerminalSlot) != nullptr; }));
  EXPECT_EQ(Slot(kPageSlot), nullptr);
  auto* terminal = dynamic_cast<TerminalWindow*>(Slot(kTerminalSlot));
  ASSERT_NE(terminal, nullptr);
  // ChatMode here, where an opened door gives DoorwayMode, although both use the same terminal
  // slot.
  EXPECT_EQ(terminal->Mode(), TerminalMode::ChatMode);
  ASSERT_TRUE(RunUntilShown("is breaking in for a chat"));
}

TEST_F(PageRoad, CancelStopsThePage) {
  StartPage();
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return Slot(kPageSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
  // 0x0B is Ctrl-K, which the window sends to stop the page at the host as well as on the screen.
  EXPECT_NE(host->Received().find('\x0B'), std::string::npos);
  // A page the user cancels must not end with the notice shown when the host gives up.
  EXPECT_FALSE(screen->Find("Sysop not available for chat!"));
  EXPECT_EQ(Slot(kTerminalSlot), nullptr);
}

}  // namespace
