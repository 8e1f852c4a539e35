// "Files to download", its confirmations and the pick on a word in a host text, on the
// headless screen without a host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TestScreen.h"
#include "services/ListingText.h"
#include "services/ListingViewer.h"
#include "services/WindowRegistry.h"
#include "support/ProgramReset.h"
#include "support/TempDir.h"
#include "transfer/Downloads.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class DownloadListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<ui::TestScreen>(80, 25);
    ProgramReset(TestTime::Stepped);
  }
  void TearDown() override {
    screen.reset();
    ProgramRestore();
  }
  ui::Window* Slot(int slot) const { return WindowRegistry[slot]; }
  std::string Shown(int slot) const { return Slot(slot) ? screen->Text(Slot(slot)->Bounds()) : ""; }
  // The confirmation's answer by its hot key.
  void Answer(char letter) {
    screen->Run();
    screen->Alt(letter);
    screen->Run();
  }

  std::unique_ptr<ui::TestScreen> screen;

 private:
  TempDir dir_;  // the list's file is the test's own
};

TEST_F(DownloadListTest, APickOffersWhatLooksLikeAFileAndMakesTheListOnAnyNameCharacter) {
  struct Case {
    const char* line;
    size_t col;
    const char* offered;  // "" when nothing is offered
    bool yesFirst;        // Enter takes the name
    bool listMade;
  };
  const Case cases[] = {
      {"Get FILE.ZIP today", 6, "FILE.ZIP", true, true},
      {"ABCDEFGH.ZIP", 0, "ABCDEFGH.ZIP", true, true},             // 8 before the dot
      {"Files: \"SAMPLE.BIN\", ok", 9, "SAMPLE.BIN", true, true},  // quotes and comma end it
      {"MY_FILE!.$$$", 4, "MY_FILE!.$$$", true, true},
      {"README       1234  01-10-95  About", 2, "README", false, true},  // listed as a file
      {"  LOGO     200  01-11-95", 3, "LOGO", false, true},
      {"see README first", 5, "", false, true},  // a bare word in running text
      {"Welcome back", 1, "", false, true},
      {"in 3 rooms", 0, "", false, true},             // a number, but not in a column of its own
      {"LONGFILENAME.TXT here", 3, "", false, true},  // 12 before the dot
      {"ABCDEFGHI is long", 2, "", false, true},      // 9 without a dot
      {"FILE.TEXT", 6, "", false, true},              // an extension of 4
      {"NAME. is not", 1, "", false, true},           // a dot with nothing after it
      {"(SORTER.TXT)", 3, "", false, true},  // parentheses are name characters: "TXT)" is too long
      {"two  words", 4, "", false, false},   // a blank
      {"a, b", 1, "", false, false},         // a comma is no name character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WindowRegistryCloseAll();
    screen->Run();
    MarkFileUnderCursor(c.line, c.col);
    screen->Run();
    EXPECT_EQ(DownloadListExists(), c.listMade);
    if (*c.offered == 0) {
      EXPECT_EQ(Slot(kDownloadConfirmSlot), nullptr);
      continue;
    }
    ASSERT_NE(Slot(kDownloadConfirmSlot), nullptr);
    EXPECT_EQ(Slot(kDownloadConfirmSlot)->Title(), "Download file?");
    EXPECT_THAT(Shown(kDownloadConfirmSlot), HasSubstr(std::string("Filename:   ") + c.offered));
    EXPECT_THAT(Shown(kDownloadConfirmSlot),
                HasSubstr("Do you wish to mark this file for download?"));
    screen->Key(ui::key::kEnter);
    screen->Run();
    EXPECT_EQ(Slot(kDownloadConfirmSlot), nullptr);
    EXPECT_EQ(DownloadListNames().size(), c.yesFirst ? 1u : 0u);
  }
}

TEST_F(DownloadListTest, EntriesKeepTextOrderDoublesAndNoneWhenEmpty) {
  DownloadListOpen();
  screen->Run();
  ASSERT_TRUE(DownloadListExists());
  ui::Window* list = Slot(kDownloadListSlot);
  EXPECT_EQ(list->Title(), "Files to download");
  EXPECT_EQ(list->Col(), 49);
  EXPECT_EQ(list->Width(), 31);
  EXPECT_THAT(Shown(kDownloadListSlot), HasSubstr("(None)"));
  EXPECT_THAT(DownloadListNames(), IsEmpty());

  // Through the confirmation: "~No" adds nothing, "~Yes" adds.
  MarkFileUnderCursor("SORTER.TXT", 0);
  Answer('N');
  EXPECT_THAT(DownloadListNames(), IsEmpty());
  for (const char* name : {"SORTER.TXT", "CHECKSUM.TXT", "SORTER.TXT", "A.B"}) {
    MarkFileUnderCursor(name, 0);
    Answer('Y');
  }
  EXPECT_THAT(DownloadListNames(), ElementsAre("A.B", "CHECKSUM.TXT", "SORTER.TXT", "SORTER.TXT"));
  EXPECT_THAT(Shown(kDownloadListSlot), Not(HasSubstr("(None)")));

  // Removal takes the first equal entry, blanks and case aside.
  EXPECT_EQ(DownloadListRemove(" sorter .txt"), 2);
  EXPECT_THAT(DownloadListNames(), ElementsAre("A.B", "CHECKSUM.TXT", "SORTER.TXT"));
  EXPECT_EQ(DownloadListRemove("NOSUCH.ZIP"), -1);
  for (const char* name : {"A.B", "SORTER.TXT", "CHECKSUM.TXT"}) DownloadListRemove(name);
  EXPECT_THAT(DownloadListNames(), IsEmpty());
  screen->Run();
  EXPECT_THAT(Shown(kDownloadListSlot), HasSubstr("(None)"));
}

TEST_F(DownloadListTest, ChoosingAnEntryAsksToRemoveIt) {
  DownloadListAdd("CHECKSUM.TXT");
  DownloadListAdd("SAMPLE.BIN");
  screen->Run();
  // Down to the second entry, then Enter chooses it.
  ui::Windows().BringToFront(Slot(kDownloadListSlot));
  screen->Key(ui::key::kDown);
  screen->Key(ui::key::kEnter);
  screen->Run();
  ASSERT_NE(Slot(kDownloadConfirmSlot), nullptr);
  EXPECT_EQ(Slot(kDownloadConfirmSlot)->Title(), "Remove file?");
  EXPECT_THAT(Shown(kDownloadConfirmSlot), HasSubstr("SAMPLE.BIN"));
  EXPECT_THAT(Shown(kDownloadConfirmSlot),
              HasSubstr("Do you wish to remove this file from this list?"));
  Answer('Y');
  EXPECT_THAT(DownloadListNames(), ElementsAre("CHECKSUM.TXT"));
  // Choosing "(None)" asks nothing.
  DownloadListRemove("CHECKSUM.TXT");
  ui::Windows().BringToFront(Slot(kDownloadListSlot));
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_EQ(Slot(kDownloadConfirmSlot), nullptr);
}

TEST_F(DownloadListTest, TheMenuItemOpensTheChoiceOnlyWhileTheListExists) {
  DownloadFileOpen();
  screen->Run();
  ASSERT_NE(Slot(kPathAllocationSlot), nullptr);
  EXPECT_EQ(Slot(kPathAllocationSlot)->Title(), "Path allocation");
  EXPECT_EQ(Slot(kDownloadChoiceSlot), nullptr);
  ui::Windows().Close(Slot(kPathAllocationSlot));

  DownloadListOpen();
  DownloadFileOpen();
  screen->Run();
  ASSERT_NE(Slot(kDownloadChoiceSlot), nullptr);
  EXPECT_EQ(Slot(kPathAllocationSlot), nullptr);
  EXPECT_THAT(Shown(kDownloadChoiceSlot), HasSubstr("Download List"));
  // "Download ~List" on an empty list: the check says there is nothing to do.
  screen->Alt('L');
  screen->Run();
  EXPECT_EQ(Slot(kDownloadChoiceSlot), nullptr);
  ASSERT_NE(Slot(kBatchCheckSlot), nullptr);
  EXPECT_EQ(Slot(kBatchCheckSlot)->Title(), "Sorry");
  EXPECT_THAT(Shown(kBatchCheckSlot), HasSubstr("There are no files to download."));
  screen->Alt('O');
  screen->Run();
  EXPECT_EQ(Slot(kBatchCheckSlot), nullptr);
  // "Download ~Other" is the single download.
  DownloadFileOpen();
  screen->Run();
  screen->Alt('O');
  screen->Run();
  EXPECT_NE(Slot(kPathAllocationSlot), nullptr);
}

}  // namespace
