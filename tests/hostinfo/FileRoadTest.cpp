// File directories, bulletins and news against the simulated host, from the host main
// menu's items to the viewers.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "hostinfo/HostInfo.h"
#include "hostlink/RoadFixture.h"
#include "platform/ui/Keys.h"
#include "services/Broadcast.h"
#include "services/BusyPointer.h"
#include "services/ListingViewer.h"
#include "session/HostQueries.h"
#include "transfer/Downloads.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class HostInfoRoad : public RoadTest {
 protected:
  void SetUp() override { RoadTest::SetUp(); }
  void Start(const std::string& faults = "") {
    Call(faults);
    ToHostMainMenu();
  }
  // The choice window has learnt its count: the busy pointer is off again.
  bool Settled(int slot) {
    return RunUntil([&] { return Slot(slot) && !ui::Windows().Busy(); });
  }
  // Types into the entry field of the choice window (its text selected, so replaced).
  void Enter(const std::string& text) {
    screen->Click(56, 6);
    screen->Type(text);
    screen->Alt('O');
  }
  ListingViewerWindow* Viewer(int slot) const {
    return dynamic_cast<ListingViewerWindow*>(Slot(slot));
  }
  // Clicks the first place on the screen that shows `text`.
  void ClickOn(const std::string& text) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(text, &col, &row)) << text;
    screen->Click(col, row);
    screen->Run();
  }
};

TEST_F(HostInfoRoad, ListADirectoryAndMarkTwoNamesForDownload) {
  Start();
  Choose('F', 'F');
  ASSERT_TRUE(Settled(kFileDirectoriesSlot));
  ui::Window* dirs = Slot(kFileDirectoriesSlot);
  EXPECT_EQ(Place(dirs), "10,1 60x12");
  // The count came from the host ("F", the directory menu, prompt 223) and is kept.
  EXPECT_THAT(Shown(dirs), HasSubstr("Enter directories to list (1-2): "));
  EXPECT_THAT(host->Lines(), testing::Contains("F"));
  EXPECT_EQ(ConferenceTableGet(0, ConferenceCount::FileDirectories), 2);
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
  Enter("2");
  ASSERT_TRUE(RunUntil([&] { return Viewer(kFileViewerSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), testing::Contains("F 2 NS"));
  EXPECT_EQ(Slot(kFileCaptureSlot), nullptr);
  const std::string shown = screen->Text();
  EXPECT_THAT(shown, HasSubstr("Scanning Directory:  2 - Tools"));
  EXPECT_THAT(shown, HasSubstr("SORTER.TXT"));
  EXPECT_THAT(shown, HasSubstr("CHECKSUM.TXT"));
  EXPECT_THAT(shown, Not(HasSubstr("README.TXT")));
  // Each name is offered for the download list, which the first pick makes.
  for (const char* name : {"SORTER.TXT", "CHECKSUM.TXT"}) {
    ClickOn(name);
    ASSERT_NE(Slot(kDownloadConfirmSlot), nullptr) << name;
    EXPECT_EQ(Slot(kDownloadConfirmSlot)->Title(), "Download file?");
    screen->Alt('Y');
    screen->Run();
  }
  ClickOn("Directory:");  // nine letters are no file name: nothing offered
  EXPECT_EQ(Slot(kDownloadConfirmSlot), nullptr);
  EXPECT_THAT(DownloadListNames(), ElementsAre("CHECKSUM.TXT", "SORTER.TXT"));
  // The host is back at its main prompt (585 answered); closing drops the listing.
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
  ASSERT_TRUE(TempDir::Exists("work/FILEDIR.$$$"));
  ui::Windows().Close(Slot(kFileViewerSlot));
  screen->Run();
  EXPECT_FALSE(TempDir::Exists("work/FILEDIR.$$$"));
  // The second time the count is known: no "F" of its own goes to the host.
  ui::Windows().Close(Slot(kDownloadListSlot));
  screen->Run();
  const size_t lines = host->Lines().size();
  Choose('F', 'F');
  ASSERT_TRUE(Settled(kFileDirectoriesSlot));
  EXPECT_THAT(Shown(Slot(kFileDirectoriesSlot)), HasSubstr("(1-2): "));
  EXPECT_EQ(host->Lines().size(), lines);
}

TEST_F(HostInfoRoad, EntriesTheHostWouldRefuseAreCaughtFirst) {
  Start();
  Choose('F', 'F');
  ASSERT_TRUE(Settled(kFileDirectoriesSlot));
  Enter("-");
  ASSERT_TRUE(RunUntilShown("You have entered an invalid directory number."));
  EXPECT_TRUE(screen->Find("Invalid Directory!"));
  screen->Alt('O');
  screen->Run();
  Enter("3");
  ASSERT_TRUE(RunUntilShown("One of the directories you entered is invalid!"));
  EXPECT_EQ(Slot(kFileErrorSlot)->Title(), "Error in input");
  EXPECT_EQ(Place(Slot(kFileErrorSlot)), "15,8 50x8");
  EXPECT_EQ(Slot(kFileCaptureSlot), nullptr);
}

TEST_F(HostInfoRoad, TheHostsRefusalsBecomeTextInTheListing) {
  Start();
  Choose('F', 'F');
  ASSERT_TRUE(Settled(kFileDirectoriesSlot));
  // "U" passes the count check; the host answers with prompt 57.
  Enter("U");
  ASSERT_TRUE(RunUntil([&] { return Viewer(kFileViewerSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), testing::Contains("F U NS"));
  EXPECT_THAT(TempDir::Read("work/FILEDIR.$$$"),
              HasSubstr("Sorry, but uploads are private on this system."));
}

TEST_F(HostInfoRoad, SearchesLocateAndNewFilesBuildTheirCommands) {
  Start();
  struct Road {
    char item;
    const char* typed;
    const char* command;
    const char* found;
    const char* notFound;
  };
  const Road roads[] = {
      {'X', "  block", "Z block A NS", "CHECKSUM.TXT", "SORTER.TXT"},
      {'S', "sort*", "L sort* A NS", "SORTER.TXT", "README.TXT"},
      {'N', "022095", "N 022095 A NS", "CHECKSUM.TXT", "README.TXT"},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.command);
    Choose('F', r.item);
    screen->Run();
    screen->Type(r.typed);
    screen->Alt('O');
    ASSERT_TRUE(Settled(kFileDirectoriesSlot));
    Enter("a");
    ASSERT_TRUE(RunUntil([&] { return Viewer(kFileViewerSlot) != nullptr; }));
    EXPECT_THAT(host->Lines(), testing::Contains(r.command));
    EXPECT_THAT(screen->Text(), HasSubstr(r.found));
    EXPECT_THAT(screen->Text(), Not(HasSubstr(r.notFound)));
    // The search has done its job: the listing is all that stays of it.
    for (int slot : {kFileDirectoriesSlot, kTextSearchSlot, kLocateSlot, kNewFilesSlot})
      EXPECT_EQ(Slot(slot), nullptr) << slot;
    ui::Windows().Close(Slot(kFileViewerSlot));
    ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt && !ui::Windows().Busy(); }));
    EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
  }
}

TEST_F(HostInfoRoad, AnUnexpectedPromptWhileTheCountIsLearntIsShown) {
  Start("unexpectedPrompt=777,unexpectedAt=command");
  Choose('F', 'F');
  ASSERT_TRUE(RunUntilShown("Vantrel has run into an unexpected prompt 777."));
  screen->Alt('O');
  ASSERT_TRUE(Settled(kFileDirectoriesSlot));
  EXPECT_THAT(Shown(Slot(kFileDirectoriesSlot)), HasSubstr("(1-2): "));
}

// The silence bound itself is the dialogue engine's (HostDialogueTest).
TEST_F(HostInfoRoad, ASilentHostLeavesTheCountUncheckedAndIsOfferedToHangUp) {
  Start("silentAt=command");
  Choose('F', 'F');
  ASSERT_TRUE(RunUntil([&] { return Slot(kNoAnswerSlot) && !ui::Windows().Busy(); }, 6000));
  ASSERT_NE(Slot(kFileDirectoriesSlot), nullptr);
  EXPECT_THAT(Shown(Slot(kFileDirectoriesSlot)), Not(HasSubstr("(1-")));
  // While the count is awaited, eight Ctrl-K a second cut a listing short.
  EXPECT_EQ(line->CtrlKBursts(), Bursts(61, 8, 18));
}

TEST_F(HostInfoRoad, ReadABulletinInItsColours) {
  Start();
  Choose('O', 'B');
  ASSERT_TRUE(Settled(kBulletinListingSlot));
  EXPECT_THAT(Shown(Slot(kBulletinListingSlot)), HasSubstr("Enter bulletins to list (1-4): "));
  Enter(" ");  // blanks only
  ASSERT_TRUE(RunUntilShown("You have entered an invalid bulletin number."));
  EXPECT_TRUE(screen->Find("Invalid Bulletin!"));
  EXPECT_TRUE(screen->Find("You can press MENU to get a list of valid bulletins."));
  screen->Alt('O');
  screen->Run();
  Enter("9");
  ASSERT_TRUE(RunUntilShown("One of the bulletins you entered is invalid!"));
  screen->Alt('O');
  screen->Run();
  Enter("1");
  ASSERT_TRUE(RunUntil([&] { return Viewer(kBulletinViewerSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), testing::Contains("B 1 NS"));
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("1. Be polite.", &col, &row));
  EXPECT_EQ(screen->Attr(col, row), 0x0A);  // bright green, no escape characters
  EXPECT_FALSE(screen->Find("[1;32m"));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
}

// The bulletin count the host gives with its menu (224) is kept in the conference table:
// the next time the window opens it asks the host nothing.
TEST_F(HostInfoRoad, TheBulletinCountIsLearntOnceAndKept) {
  Start();
  std::filesystem::remove("work/SYSINFO.$$$");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const size_t before = host->Lines().size();
    Choose('O', 'B');
    ASSERT_TRUE(Settled(kBulletinListingSlot));
    EXPECT_THAT(Shown(Slot(kBulletinListingSlot)), HasSubstr("(1-4): "));
    EXPECT_EQ(ConferenceTableGet(0, ConferenceCount::Bulletins), 4);
    const auto lines = host->Lines();
    EXPECT_EQ(std::count(lines.begin() + static_cast<long>(before), lines.end(), "B"),
              round == 0 ? 1 : 0);
    screen->Alt('C');
    ASSERT_TRUE(RunUntil([&] {
      return !Slot(kBulletinListingSlot) && host->Prompt() == kMainPrompt && !ui::Windows().Busy();
    }));
  }
}

// A conference without directories or bulletins: the window says so and its Ok closes it.
TEST_F(HostInfoRoad, AConferenceWithoutDirectoriesOrBulletinsSaysSo) {
  auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
  data->fileAreas.clear();
  data->bulletins.clear();
  hostsim::HostSimLine::Options o;
  o.data = data;
  Call(o);
  ToHostMainMenu();
  struct Case {
    char menu, item;
    int slot;
    const char* text;
  };
  for (const Case c : {Case{'F', 'F', kFileDirectoriesSlot, "No file directories are available!"},
                       Case{'O', 'B', kBulletinListingSlot, "No bulletins are available!"}}) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove("work/SYSINFO.$$$");
    Choose(c.menu, c.item);
    ASSERT_TRUE(Settled(c.slot));
    EXPECT_THAT(Shown(Slot(c.slot)), HasSubstr(c.text));
    EXPECT_THAT(Shown(Slot(c.slot)), Not(HasSubstr("Cancel")));
    screen->Alt('O');
    ASSERT_TRUE(RunUntil([&] { return !Slot(c.slot) && host->Prompt() == kMainPrompt; }));
  }
}

TEST_F(HostInfoRoad, NewsFromDiskAndFetchedAgain) {
  Start();
  ASSERT_TRUE(TempDir::Exists("work/NEWS.$$$"));
  // A copy on disk: the question first, and "~Use Disk File" asks the host nothing.
  const size_t lines = host->Lines().size();
  for (int i = 0; i < 2; ++i) {
    Choose('O', 'R');
    ASSERT_TRUE(RunUntil([&] { return Slot(kNewsFoundSlot) != nullptr; }));
    EXPECT_EQ(Place(Slot(kNewsFoundSlot)), "15,5 50x14");
    screen->Alt('U');
    ASSERT_TRUE(RunUntil([&] { return Viewer(kNewsViewerSlot) != nullptr; }));
    EXPECT_THAT(screen->Text(), HasSubstr("This week: the file areas have new tools"));
    ui::Windows().Close(Slot(kNewsViewerSlot));
    screen->Run();
  }
  EXPECT_EQ(host->Lines().size(), lines);
  Choose('O', 'R');
  ASSERT_TRUE(RunUntil([&] { return Slot(kNewsFoundSlot) != nullptr; }));
  screen->Alt('D');
  ASSERT_TRUE(RunUntil([&] { return Viewer(kNewsViewerSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), testing::Contains("NEWS"));
}

TEST_F(HostInfoRoad, LongNewsIsShownCut) {
  Start();
  TempDir::Write("work/NEWS.$$$", std::string(32766, 'x') + "TAIL");
  NewsViewerOpen(40000);
  screen->Run();
  ListingViewerWindow* v = Viewer(kNewsViewerSlot);
  ASSERT_NE(v, nullptr);
  size_t chars = 0;
  for (const ListingLine& l : v->View()->Lines()) chars += l.chars.size();
  EXPECT_EQ(chars, 32766u);
}

}  // namespace

namespace {

TEST_F(HostInfoRoad, TheDirectoryMenuIsFetchedOnceAndItsPickGoesToTheField) {
  Start();
  Choose('F', 'F');
  ASSERT_TRUE(Settled(kFileDirectoriesSlot));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
  screen->Alt('M');
  ASSERT_TRUE(
      RunUntil([&] { return Viewer(kMenuViewerSlot) != nullptr && !ui::Windows().Busy(); }));
  EXPECT_EQ(Place(Slot(kMenuViewerSlot)), "0,14 80x11");
  EXPECT_TRUE(TempDir::Exists("work/FMENU.$$$"));
  ClickOn("Tools");  // a word the entry would refuse: nothing added
  ClickOn("2  Tools");
  EXPECT_EQ(Viewer(kMenuViewerSlot)->Status(), "2 added.");
  ui::Windows().Close(Slot(kMenuViewerSlot));
  screen->Run();
  EXPECT_THAT(Shown(Slot(kFileDirectoriesSlot)), HasSubstr("2"));
  // The second "~Menu" asks the host nothing.
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
  const size_t lines = host->Lines().size();
  screen->Alt('M');
  ASSERT_TRUE(RunUntil([&] { return Viewer(kMenuViewerSlot) != nullptr; }));
  EXPECT_EQ(host->Lines().size(), lines);
  ui::Windows().Close(Slot(kMenuViewerSlot));
  screen->Run();
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Viewer(kFileViewerSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), testing::Contains("F 2 NS"));
  // The news of a conference change drops the directory menu.
  Publish(ConferenceChanged{});
  EXPECT_FALSE(TempDir::Exists("work/FMENU.$$$"));
}

}  // namespace

namespace {

// The host's refusals while a menu is fetched become the menu's text.
struct MenuRefusal {
  int prompt;
  const char* line;
};

class MenuRefusalRoad : public HostInfoRoad, public ::testing::WithParamInterface<MenuRefusal> {};

TEST_P(MenuRefusalRoad, BecomesTheMenusText) {
  Start("unexpectedAt=command,unexpectedPrompt=" + std::to_string(GetParam().prompt));
  HostMenuOpen(kBulletinMenu, [](const std::string&) { return std::string(); });
  ASSERT_TRUE(RunUntil([&] { return Viewer(kMenuViewerSlot) && !ui::Windows().Busy(); }));
  EXPECT_THAT(TempDir::Read("work/BMENU.$$$"), HasSubstr(GetParam().line));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, MenuRefusalRoad,
    ::testing::Values(
        MenuRefusal{275, "Sorry, but there are no bulletins to read in this conference."},
        MenuRefusal{276, "Sorry, but doors are not available in this conference on this system."},
        MenuRefusal{277, "Sorry, but there aren't any file directories available in this"},
        MenuRefusal{278, "Sorry, but this system does not support any additional conferences."},
        MenuRefusal{326, "Menu file not found!  Please notify the sysop."}));

// A menu cancelled while it comes (four Ctrl-K) is shown as far as it came, and its file
// goes with the viewer: the next "~Menu" fetches it again.
TEST_F(HostInfoRoad, ACancelledMenuIsShownThenFetchedAgain) {
  Start("splitFrames=1,splitDelayTicks=40");
  HostMenuOpen(kBulletinMenu, [](const std::string&) { return std::string(); });
  ASSERT_NE(Slot(kMenuListingSlot), nullptr);
  SetBusyPointer(false);  // the input is held while the menu comes: let the press through
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return Viewer(kMenuViewerSlot) && !ui::Windows().Busy(); }));
  EXPECT_EQ(line->CtrlKBursts(), "4@0");
  ASSERT_TRUE(TempDir::Exists("work/BMENU.$$$"));
  ui::Windows().Close(Slot(kMenuViewerSlot));
  screen->Run();
  EXPECT_FALSE(TempDir::Exists("work/BMENU.$$$"));
}

}  // namespace
