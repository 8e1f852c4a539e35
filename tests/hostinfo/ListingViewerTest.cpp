// The listing viewer on the headless screen: keys, wheel, scroll bar, find, picks.
#include "services/ListingViewer.h"

#include <gmock/gmock.h>

#include "platform/ui/Keys.h"
#include "platform/ui/TestScreen.h"
#include "support/ProgramReset.h"

namespace {

using ::testing::HasSubstr;

class ListingViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<ui::TestScreen>(80, 25);
    ProgramReset(TestTime::Stepped);
  }
  void TearDown() override {
    screen.reset();
    ProgramRestore();
  }
  // 60 lines "line 0 FILE0.TXT" ... with the first word of line 1 in red.
  ListingViewerWindow* Open(bool cut = false) {
    std::string text;
    for (int i = 0; i < 60; ++i) {
      text += (i == 1 ? "\x1b[31mline\x1b[0m " : "line ") + std::to_string(i) + " FILE" +
              std::to_string(i) + ".TXT\r\n";
    }
    ListingViewerSpec spec;
    spec.slot = kFileViewerSlot;
    spec.title = "File Directory";
    spec.text = text;
    spec.cut = cut;
    spec.onPick = [this](const std::string& word) {
      picked.push_back(word);
      return word + " picked.";
    };
    auto* w = ListingViewerOpen(std::move(spec));
    screen->Run();
    return w;
  }
  // The text of a screen row inside the border.
  std::string Row(int row) const { return screen->Line(row).substr(1, 40); }

  std::unique_ptr<ui::TestScreen> screen;
  std::vector<std::string> picked;
};

TEST_F(ListingViewerTest, ShowsTheTextInItsColoursOverTheWholeScreen) {
  ListingViewerWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Bounds(), (ui::Rect{0, 0, 80, 25}));
  EXPECT_THAT(screen->Line(0), HasSubstr("File Directory"));
  EXPECT_THAT(Row(1), HasSubstr("line 0 FILE0.TXT"));
  EXPECT_THAT(Row(2), HasSubstr("line 1 FILE1.TXT"));  // no escape characters shown
  EXPECT_EQ(screen->Attr(1, 2), 0x04);                 // red on black
  EXPECT_EQ(screen->Attr(6, 2), kListingPlainAttr);
}

TEST_F(ListingViewerTest, ScrollsByKeysWheelAndScrollBar) {
  Open();
  screen->Key(ui::key::kPageDown);
  screen->Run();
  EXPECT_THAT(Row(1), HasSubstr("line 22 "));  // 22 rows shown above the find row
  screen->Wheel(10, 5, -1);
  screen->Run();
  EXPECT_THAT(Row(1), HasSubstr("line 19 "));
  screen->Key(ui::key::kCtrlEnd);  // the last row is the empty one after the last line end
  screen->Run();
  EXPECT_THAT(Row(1), HasSubstr("line 39 "));
  screen->Click(78, 1);  // the scroll bar's up arrow
  screen->Run();
  EXPECT_THAT(Row(1), HasSubstr("line 38 "));
  screen->Key(ui::key::kCtrlHome);
  screen->Run();
  EXPECT_THAT(Row(1), HasSubstr("line 0 "));
}

TEST_F(ListingViewerTest, FindsTextFromTheFieldAndAgainWithF3) {
  ListingViewerWindow* w = Open();
  screen->Alt('F');
  screen->Type("file4");
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_EQ(w->View()->CursorLine(), 4u);
  EXPECT_EQ(w->View()->CursorColumn(), 7u);
  screen->Key(ui::key::kF3);
  screen->Run();
  EXPECT_EQ(w->View()->CursorLine(), 40u);  // FILE40 comes next
  EXPECT_THAT(screen->Text(), HasSubstr("line 40 FILE40.TXT"));
  screen->Alt('F');
  screen->Type("nowhere");
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_EQ(w->Status(), "\"nowhere\" not found.");
}

TEST_F(ListingViewerTest, AClickOrEnterPicksTheWordUnderIt) {
  ListingViewerWindow* w = Open();
  screen->Click(12, 3);  // "FILE2.TXT" on the third text row
  screen->Run();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], "FILE2.TXT");
  EXPECT_EQ(w->Status(), "FILE2.TXT picked.");
  screen->Click(5, 3);  // the blank before "2": no word, no pick
  screen->Run();
  EXPECT_EQ(picked.size(), 1u);
  // From the keyboard: down one line, right to the name, Enter.
  screen->Key(ui::key::kDown);
  for (int i = 0; i < 3; ++i) screen->Key(ui::key::kRight);
  screen->Key(ui::key::kEnter);
  screen->Run();
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[1], "FILE3.TXT");
}

TEST_F(ListingViewerTest, AColouredLineLongerThanTheViewerWrapsWhole) {
  // 90 characters shown (the escape bytes do not count): the end goes on the next row.
  const std::string tail = " tail.zip END";
  ListingViewerSpec spec;
  spec.slot = kFileViewerSlot;
  spec.text = "\x1b[1;33m" + std::string(78, 'x') + "\x1b[0m" + tail + "\r\nnext line\r\n";
  spec.onPick = [this](const std::string& word) {
    picked.push_back(word);
    return std::string();
  };
  ASSERT_NE(ListingViewerOpen(std::move(spec)), nullptr);
  screen->Run();
  EXPECT_THAT(screen->Line(2), HasSubstr(tail));
  EXPECT_EQ(screen->Attr(2, 1), 0x0E);  // yellow on the first row
  EXPECT_THAT(screen->Line(3), HasSubstr("next line"));
  // Down reaches the wrapped row (the cursor keeps its column), and Enter picks there.
  screen->Key(ui::key::kDown);
  for (int i = 0; i < 5; ++i) screen->Key(ui::key::kRight);
  screen->Key(ui::key::kEnter);
  screen->Run();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], "tail.zip");
}

TEST_F(ListingViewerTest, ACutListingSaysSoAtItsEnd) {
  Open(true);
  screen->Key(ui::key::kCtrlEnd);
  screen->Run();
  EXPECT_THAT(screen->Text(), HasSubstr("The listing is cut here"));
}

}  // namespace
