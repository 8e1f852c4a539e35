#include "services/Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"

namespace {

// Records the private events that reach it.
class Opener : public ui::Window {
 public:
  Opener() : ui::Window(0, 0, 30, 5, "Opener") {}
  // Codes from 10000 up are recorded in order and go no further; other events take the normal way
  // through Window.
  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind == ui::EventKind::Command && ev.code >= 10000) {
      received.push_back(ev.code);
      return true;
    }
    return Window::HandleEvent(ev);
  }
  std::vector<int> received;
};

}  // namespace

// The text is marked at the cut: index 57 holds "L", the 58th and last character kept, and index
// 58 holds "X". Seeing "L" without "LX" pins the limit exactly.
TEST_F(ShellTest, ShowMessageCutsLongTextsAt58) {
  std::string text(70, 'm');
  text[57] = 'L';
  text[58] = 'X';
  ui::Window* w = ShowMessage(text.c_str());
  ts_.Run();
  ASSERT_EQ(WindowRegistry[kErrorSlot], w);
  EXPECT_TRUE(Shows("An error has occurred!"));
  EXPECT_TRUE(Shows(std::string(57, 'm') + "L"));
  EXPECT_FALSE(Shows("LX"));
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kErrorSlot], nullptr);
}

// The number chooses the wording. Kind 5 has none, so its window holds a button and not even the
// file name. A count is worded by kind as well: characters read for 2, memory wanted for 1.
TEST_F(ShellTest, FileErrorKinds) {
  ShowFileError(1, "X.DAT");
  ts_.Run();
  EXPECT_TRUE(Shows("Out of Memory!"));
  EXPECT_TRUE(Shows("X.DAT"));
  ui::Window* empty = ShowFileError(5, "Y.DAT");
  ts_.Run();
  EXPECT_EQ(WindowRegistry[kErrorSlot], empty);  // the newer one replaces the slot
  EXPECT_FALSE(Shows("Y.DAT"));
  EXPECT_EQ(empty->Controls().size(), 1u);  // only "~Ok"
  ShowErrorCount(2, 17);
  ts_.Run();
  EXPECT_TRUE(Shows("Error reading file!"));
  EXPECT_TRUE(Shows("Read 17 characters"));
  ShowErrorCount(1, 4000);
  ts_.Run();
  EXPECT_TRUE(Shows("Memory wanted:  4000 bytes out of "));
}

TEST_F(ShellTest, NoticeAcknowledgementReachesTheOpener) {
  auto* opener = ts_.Windows().Open<Opener>();
  ui::Window* notice = ShowNotice(40, "Invalid Path!", "You have entered an invalid drive or",
                                  "path.  Please try again.");
  ts_.Run();
  // The requested 40 columns plus two make 42, and half of that, 21, is taken from the centre
  // column.
  EXPECT_EQ(notice->Width(), 42);
  EXPECT_EQ(notice->Col(), CentreColumn - 21);
  auto* ok = dynamic_cast<ui::Button*>(notice->Focused());
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Text(), "~Ok");
  EXPECT_EQ(ok->Col(), 15);
  ts_.Key(ui::key::kEnter);
  ts_.Run();
  EXPECT_FALSE(ts_.Windows().Contains(notice));
  EXPECT_EQ(opener->received, (std::vector<int>{NoticeAckEvent}));
}

// Enter must give the harmless answer. The recorded order, No and then Yes, shows that each box
// sent exactly one event.
TEST_F(ShellTest, ConfirmBoxAnswersWithItsEvents) {
  auto* opener = ts_.Windows().Open<Opener>();
  ConfirmBox("Delete this entry from the book");
  ts_.Run();
  EXPECT_TRUE(Shows("Are you sure?"));
  ts_.Key(ui::key::kEnter);  // "~No" is the default
  ts_.Run();
  ConfirmBox("Quit");
  ts_.Run();
  ts_.Alt('Y');
  ts_.Run();
  EXPECT_EQ(opener->received, (std::vector<int>{ConfirmNoEvent, ConfirmYesEvent}));
}

TEST_F(ShellTest, FileSelectorMovesThroughDirectoriesAndChooses) {
  std::filesystem::create_directories("A/DL");
  TempDir::Write("A/DL/ONE.ICO", "");
  TempDir::Write("A/two.ico", "");
  // The program's own files are not offered, whatever their case.
  for (const char* own : {"A/VANTREL.DIR", "A/vantrel.cfg", "A/INFO.$$$", "A/NEWS.$$$.ICO"}) {
    TempDir::Write(own, "");
  }
  auto* opener = ts_.Windows().Open<Opener>();
  auto chosen = std::make_shared<FileSelection>();
  FileSelectorWindow* selector =
      FileSelector(0, 0, (dir_.Path() + "/A").c_str(), "*.ICO", nullptr, chosen);
  ts_.Run();
  EXPECT_TRUE(Shows("Select a file"));
  EXPECT_TRUE(Shows("two.ico"));
  EXPECT_FALSE(Shows("NEWS.$$$"));
  EXPECT_TRUE(Shows(" .. "));
  int col, row;
  ASSERT_TRUE(ts_.Find("DL", &col, &row));
  ts_.DoubleClick(col, row);
  ts_.Run();
  EXPECT_TRUE(Shows("ONE.ICO"));
  EXPECT_FALSE(Shows("two.ico"));
  ASSERT_TRUE(ts_.Find("ONE.ICO", &col, &row));
  ts_.DoubleClick(col, row);
  ts_.Run();
  EXPECT_FALSE(ts_.Windows().Contains(selector));
  EXPECT_EQ(opener->received, (std::vector<int>{FileChosenEvent}));
  EXPECT_EQ(chosen->directory, dir_.Path() + "/A/DL/");
  EXPECT_EQ(chosen->name, "ONE.ICO");

  FileSelectorWindow* all =
      FileSelector(0, 0, (dir_.Path() + "/A").c_str(), "*.*", nullptr, chosen);
  ts_.Run();
  EXPECT_TRUE(Shows("two.ico"));
  for (const char* own : {"VANTREL.DIR", "vantrel.cfg", "INFO.$$$"}) EXPECT_FALSE(Shows(own));
  ts_.Windows().Close(all);
  ts_.Run();

  FileSelector(0, 0, "/", "*.NOTHING-MATCHES", nullptr, chosen);
  ts_.Run();
  EXPECT_TRUE(Shows("(None)"));
  ASSERT_TRUE(ts_.Find(" .. ", &col, &row));
  ts_.DoubleClick(col, row);
  ts_.Run();
  ts_.Alt('A');
  ts_.Run();
  EXPECT_EQ(chosen->directory, "/");  // never above the root
  ts_.Alt('C');
  ts_.Run();
}
