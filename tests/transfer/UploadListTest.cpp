// "Files to upload", its "Add Files" selector and the "Information" window, and the
// protocol choice, on the headless display.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>

#include "UploadFixture.h"
#include "platform/ui/Keys.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Kinds.h"
#include "services/Openers.h"
#include "session/HostSession.h"
#include "transfer/UploadChoice.h"
#include "transfer/UploadList.h"

namespace {

// Drives the upload list and its companion windows as a user would, with keys and clicks, then
// checks both the window objects and the text on the display. Input and window changes take effect
// through screen->Run(), so a test runs the screen before it judges the result. Files are made in
// the temporary directory of the fixture and reach the list by their full paths.
class UploadListTest : public UploadTest {
 protected:
  // Returns the registered window rather than a copy. The pointer is good only until the list
  // closes, after which UploadList() gives null.
  UploadListWindow* OpenList() {
    UploadListOpen();
    screen->Run();
    return UploadList();
  }
  // Sets a file's time stamp to a local date and time.
  static void Stamp(const std::string& name, int year, int month, int day, int hour, int minute,
                    int second) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // With -1 mktime() works out itself whether daylight saving time applies, so the file shows
    // the same local hour in summer and winter.
    t.tm_isdst = -1;
    // The first mktime() call normalizes t in place, including tm_isdst. The second call gets that
    // normalized value and yields the same time.
    const utimbuf times{std::mktime(&t), std::mktime(&t)};
    // The assertion macro needs a function that returns void. A failure leaves this helper only,
    // and the calling test goes on.
    ASSERT_EQ(utime(name.c_str(), &times), 0);
  }
  // The row of the screen that shows `text`, from its first column.
  std::string RowWith(const std::string& text) const {
    int col = 0, row = 0;
    if (!screen->Find(text, &col, &row)) return "";
    return screen->Line(row);
  }
};

TEST(UploadEntryPath, OneSeparatorBetweenDirectoryAndName) {
  // A separator is added only where the directory lacks one. The empty directory gets none, since
  // "/FILE.ZIP" would name a file in the root instead of a relative one.
  const struct {
    const char* directory;
    const char* path;
  } cases[] = {
      {"/", "/FILE.ZIP"},    {"/up/", "/up/FILE.ZIP"}, {"/up", "/up/FILE.ZIP"},
      {"/a", "/a/FILE.ZIP"}, {"", "FILE.ZIP"},         {"up/", "up/FILE.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(UploadEntryPath(c.directory, "FILE.ZIP"), c.path);
  }
  // An absolute name wins over the directory. The next check has a relative name with a folder of
  // its own, which is still joined.
  EXPECT_EQ(UploadEntryPath("/up/", "/elsewhere/FILE.ZIP"), "/elsewhere/FILE.ZIP");
  EXPECT_EQ(UploadEntryPath("/up/", "sub/FILE.ZIP"), "/up/sub/FILE.ZIP");
}

TEST(UploadFigures, SizesDatesAndTwelveHourTimes) {
  // 999 and 1000 sit on either side of the first comma. A negative size shows as 0, and 4294967296
  // is 2 to the power 32, so a size cut to 32 bits would fail.
  const struct {
    int64_t bytes;
    const char* text;
  } sizes[] = {{0, "0"},
               {500, "500"},
               {999, "999"},
               {1000, "1,000"},
               {123456, "123,456"},
               {1234567, "1,234,567"},
               {-5, "0"},
               {4294967296, "4,294,967,296"}};
  for (const auto& s : sizes) EXPECT_EQ(UploadSizeText(s.bytes), s.text) << s.bytes;

  // Hour 0 reads as 12 AM, hour 12 stays 12 but turns PM, and 13 becomes 1 PM. Minutes and seconds
  // keep two digits while the hour has no leading zero.
  const struct {
    int h, m, s;
    const char* text;
  } times[] = {{12, 30, 8, "12:30:08 PM"}, {0, 5, 0, "12:05:00 AM"},   {11, 59, 59, "11:59:59 AM"},
               {13, 0, 2, "1:00:02 PM"},   {23, 9, 30, "11:09:30 PM"}, {1, 1, 1, "1:01:01 AM"}};
  for (const auto& t : times) EXPECT_EQ(UploadTimeText(t.h, t.m, t.s), t.text) << t.text;

  // Months count from 1 here, unlike in std::tm, and the day has no leading zero.
  EXPECT_EQ(UploadDateText(2026, 1, 5), "January 5, 2026");
  EXPECT_EQ(UploadDateText(1999, 12, 31), "December 31, 1999");
  EXPECT_EQ(UploadDateText(2000, 9, 10), "September 10, 2000");
}

TEST_F(UploadListTest, EntriesStayInTextOrderAndNoneShowsWhenEmpty) {
  for (const char* name : {"b.zip", "C.TXT", "a.zip", "aa.bin"}) TempDir::Write(name, name);
  UploadListWindow* list = OpenList();
  ASSERT_NE(list, nullptr);
  // Row 11 and height 14 end at 25, so the list fills the lower part of the display over its full
  // width.
  EXPECT_EQ(list->Bounds().col, 0);
  EXPECT_EQ(list->Bounds().row, 11);
  EXPECT_EQ(list->Bounds().width, 80);
  EXPECT_EQ(list->Bounds().height, 14);
  EXPECT_NE(Shown(list).find("Files to upload"), std::string::npos);
  EXPECT_NE(Shown(list).find("(None)"), std::string::npos);
  const std::string here = dir.Path() + "/";
  // The names are added out of order, so the sorted result must come from AddEntry() and not from
  // the calls.
  for (const char* name : {"b.zip", "C.TXT", "a.zip", "aa.bin"}) {
    EXPECT_TRUE(list->AddEntry(here + name));
  }
  screen->Run();
  // The order is by character code: 'C' (0x43) comes before 'a' (0x61), and "a.zip" before
  // "aa.bin" because '.' (0x2E) is less than 'a'.
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{here + "C.TXT", here + "a.zip",
                                                       here + "aa.bin", here + "b.zip"}));
  const std::string shown = Shown(list);
  EXPECT_EQ(shown.find("(None)"), std::string::npos);
  // Comparing positions in the window's text checks that the rows follow the same order as
  // Entries().
  EXPECT_LT(shown.find("C.TXT"), shown.find("a.zip"));
  EXPECT_LT(shown.find("a.zip"), shown.find("aa.bin"));
  EXPECT_LT(shown.find("aa.bin"), shown.find("b.zip"));

  // The engine's side: the first entry, then the next one once it was sent.
  std::string entry;
  // First() hands out an entry but leaves it in the list. It goes only when Next() is called, so a
  // file stays listed while it is being sent.
  ASSERT_TRUE(list->First(&entry));
  EXPECT_EQ(entry, here + "C.TXT");
  ASSERT_TRUE(list->Next(&entry));
  EXPECT_EQ(entry, here + "a.zip");
  // Four entries became three: Next() removed C.TXT, which was on its way, and a.zip is now the
  // current one though still listed.
  EXPECT_EQ(list->Entries().size(), 3u);
  // The entry on its way deleted by hand and one added before it: no other entry is lost.
  list->RemoveEntry(0);
  TempDir::Write("A0.BIN", "x");
  ASSERT_TRUE(list->AddEntry(here + "A0.BIN"));
  // The current entry, a.zip, is already gone, so Next() must remove nothing. Dropping whatever
  // stands first would lose A0.BIN, which has just taken that place.
  ASSERT_TRUE(list->Next(&entry));
  EXPECT_EQ(entry, here + "A0.BIN");
  EXPECT_EQ(list->Entries(),
            (std::vector<std::string>{here + "A0.BIN", here + "aa.bin", here + "b.zip"}));
}

TEST_F(UploadListTest, InformationShowsTheFileAndItsDeleteLeavesNone) {
  const struct {
    off_t size;
    int hour, minute, second;
    const char* sizeRow;
    const char* timeRow;
  } cases[] = {{500, 12, 30, 8, "File size : 500 bytes", "File time : 12:30:08 PM"},
               {1234567, 0, 5, 0, "File size : 1,234,567 bytes", "File time : 12:05:00 AM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizeRow);
    // Starting from an empty file gives each round the same state, whatever size the round before
    // left.
    TempDir::Write("only.bin", "");
    // truncate() extends the file to the wanted size without the test having to write over a
    // million bytes. The relative name works because the test runs inside dir.
    ASSERT_EQ(truncate("only.bin", c.size), 0);
    // The stamp comes after truncate(), which changes the modification time itself when it resizes
    // a file.
    Stamp("only.bin", 2026, 3, 7, c.hour, c.minute, c.second);
    UploadListWindow* list = OpenList();
    ASSERT_TRUE(list->AddEntry(dir.Path() + "/only.bin"));
    screen->Run();
    // A double click on the entry (the list's first row) opens its information.
    screen->DoubleClick(5, list->Row() + 2);
    screen->Run();
    ui::Window* info = Front();
    // If the double click had missed the entry, the list would still be in front and the checks
    // below would read the wrong window.
    ASSERT_NE(info, list);
    EXPECT_EQ(info->Title(), "Information");
    EXPECT_EQ(info->Bounds().col, 0);
    EXPECT_EQ(info->Bounds().row, 8);
    EXPECT_EQ(info->Bounds().width, 80);
    EXPECT_EQ(info->Bounds().height, 9);
    const std::string shown = Shown(info);
    EXPECT_NE(shown.find("Path      : " + dir.Path() + "/"), std::string::npos);
    EXPECT_NE(shown.find("Filename  : only.bin"), std::string::npos);
    EXPECT_NE(shown.find(c.sizeRow), std::string::npos);
    EXPECT_NE(shown.find("File date : March 7, 2026"), std::string::npos);
    EXPECT_NE(shown.find(c.timeRow), std::string::npos);
    // Alt+D both removes the entry from the list and closes the information, which brings the list
    // back to the front.
    screen->Alt('D');
    screen->Run();
    EXPECT_EQ(Front(), list);
    EXPECT_TRUE(list->Entries().empty());
    EXPECT_NE(Shown(list).find("(None)"), std::string::npos);
    // The list is closed so that the next case opens a new one instead of meeting this one.
    list->Close();
    screen->Run();
  }
}

TEST_F(UploadListTest, AddFilesKeepsItsDirectoryAndRefusesReadOnlyFiles) {
  mkdir("sendable", 0755);
  TempDir::Write("sendable/FILE.ZIP", "zip");
  TempDir::Write("sendable/LOCKED.ZIP", "locked");
  // Mode 0444 leaves the file readable. What makes the selector refuse it is the missing write
  // permission.
  chmod("sendable/LOCKED.ZIP", 0444);
  UploadListWindow* list = OpenList();
  EXPECT_EQ(list->Specification(), "*.*");
  // Clicks one column inside the text found. A failed assertion ends only this lambda, so the
  // checks after the call still run.
  const auto doubleClickOn = [&](const std::string& text) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(text, &col, &row)) << text;
    screen->DoubleClick(col + 1, row);
    screen->Run();
  };
  screen->Alt('A');
  screen->Run();
  ASSERT_NE(AddFilesSelector, nullptr);
  EXPECT_EQ(Front(), AddFilesSelector);
  EXPECT_EQ(AddFilesSelector->Title(), "Add Files");
  EXPECT_EQ(AddFilesSelector->Name(), "*.*");
  // The selector's position is not fixed here; it only has to fit within the 25 rows.
  EXPECT_GE(AddFilesSelector->Row(), 0);
  EXPECT_LE(AddFilesSelector->Row() + AddFilesSelector->Height(), 25);
  // The first double click enters the folder. The second picks the file, which adds it to the list
  // and closes the selector.
  doubleClickOn("sendable");
  doubleClickOn("FILE.ZIP");
  EXPECT_EQ(AddFilesSelector, nullptr);
  EXPECT_EQ(Front(), list);
  const std::string folder = dir.Path() + "/sendable/";
  EXPECT_EQ(list->Entries(), std::vector<std::string>{folder + "FILE.ZIP"});
  // The list keeps the folder of the last file added, with its closing separator, and the next
  // selector starts from it.
  EXPECT_EQ(list->Directory(), folder);

  // The selector comes back where the last file was found; a read-only file is refused.
  screen->Alt('A');
  screen->Run();
  ASSERT_NE(AddFilesSelector, nullptr);
  EXPECT_EQ(AddFilesSelector->Directory(), folder);
  doubleClickOn("LOCKED.ZIP");
  EXPECT_TRUE(screen->Find("Invalid filename"));
  EXPECT_TRUE(screen->Find("That file cannot be read, or it is read-only."));
  // The refused file was not added: FILE.ZIP is still the only entry.
  EXPECT_EQ(list->Entries().size(), 1u);

  // Closing the list takes an open selector with it.
  screen->Alt('O');
  screen->Run();
  screen->Alt('A');
  screen->Run();
  // The selector must be open at this point, or the null check after Close() would prove nothing.
  ASSERT_NE(AddFilesSelector, nullptr);
  list->Close();
  screen->Run();
  EXPECT_EQ(AddFilesSelector, nullptr);
  EXPECT_EQ(UploadList(), nullptr);
}

TEST_F(UploadListTest, EveryEventOfTheListKeepsTheHostAwakeButNeverDuringATransfer) {
  // The host answers nothing, so the bytes counted below are not mixed up with any exchange.
  host->Start([](const std::string&) { return std::string(); });
  UploadListWindow* list = OpenList();
  ASSERT_NE(list, nullptr);
  // Counts the 0xFF bytes the host has received so far, the byte the list sends for an event.
  const auto idleBytes = [&] {
    const std::string got = host->Received();
    return std::count(got.begin(), got.end(), '\xFF');
  };
  // Opening the list may already have sent some of these bytes, so the test compares with a
  // starting count.
  const long before = idleBytes();
  for (int i = 0; i < 3; ++i) screen->Key(ui::key::kTab);
  screen->Run();
  // The bytes have to cross the line first, hence the wait. Three Tab keys must give exactly three
  // more.
  ASSERT_TRUE(Eventually([&] { return idleBytes() == before + 3; }));
  // A transfer owns the line: its stream gets no byte of the list's.
  ui::Window* transfer =
      WindowRegistryOpen<ui::Window>(kTransferSlot, SlotTaken::Refuse, 0, 0, 10, 3, "Upload");
  // The new window opened over the list. Without this step the keys would go to it, and the count
  // would stand still for the wrong reason.
  ui::Windows().BringToFront(list);
  for (int i = 0; i < 3; ++i) screen->Key(ui::key::kTab);
  screen->Run();
  // A count that must not change would satisfy Eventually() at once, so the clock settles before
  // the count is read.
  vt::ClockSettle();
  EXPECT_EQ(idleBytes(), before + 3);
  transfer->Close();
  screen->Run();
  host->Stop();
}

TEST_F(UploadListTest, TheProtocolChoiceOffersYmodemGOnlyOnAnErrorFreeConnection) {
  const struct {
    bool errorFree;
    int before;
    const char* click;  // the choice clicked before the button, or none
    const char* button;
    int after;
  } cases[] = {
      {false, kTransferYmodemG, nullptr, "Ok", kTransferYmodemG},  // nothing marked: unchanged
      {false, kTransferYmodemG, " Standard ", "Ok", kTransferYmodem},
      {true, kTransferYmodem, nullptr, "Ok", kTransferYmodem},
      {true, kTransferYmodem, " Error Free Modem ", "Ok", kTransferYmodemG},
      {true, kTransferYmodemG, " Standard ", "Ok", kTransferYmodem},
      {true, kTransferYmodem, " Error Free Modem ", "Cancel", kTransferYmodem},
  };
  for (const auto& c : cases) {
    // A null click cannot be appended to a string, so "-" stands for it in the trace.
    SCOPED_TRACE(std::to_string(c.errorFree) + " " + (c.click ? c.click : "-") + c.button);
    // The connection and the current protocol are set before the window opens, because what it
    // offers depends on the connection.
    HostSession.connectionBlock.errorFreeModem = c.errorFree;
    Config.transferType = static_cast<uint8_t>(c.before);
    SelectProtocolOpen();
    screen->Run();
    ui::Window* w = WindowRegistry[kSelectProtocolSlot];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), "Select Protocol");
    EXPECT_EQ(w->Bounds().col, 5);
    EXPECT_EQ(w->Bounds().row, 6);
    const std::string shown = Shown(w);
    EXPECT_NE(shown.find("[ PROTOCOLS ]"), std::string::npos);
    EXPECT_NE(shown.find(" Standard "), std::string::npos);
    // Compares presence with the flag, so the choice must be missing on an ordinary connection as
    // well as present on an error-free one.
    EXPECT_EQ(shown.find("Error Free Modem") != std::string::npos, c.errorFree);
    int col = 0, row = 0;
    if (c.click) {
      ASSERT_TRUE(screen->Find(c.click, &col, &row));
      screen->Click(col, row);
    }
    ASSERT_TRUE(screen->Find(c.button, &col, &row));
    screen->Click(col, row);
    screen->Run();
    EXPECT_EQ(WindowRegistry[kSelectProtocolSlot], nullptr);
    // Only "Ok" stores the choice. In the last case "Error Free Modem" is clicked and then
    // cancelled, so Ymodem stays. In the first, Ymodem-G survives "Ok" although it is not on
    // offer.
    EXPECT_EQ(Config.transferType, c.after);
  }
}

TEST_F(UploadListTest, UploadFilesOffersTheBatchOnlyWithTheListAndNeverAnEmptyOne) {
  host->Start([](const std::string&) { return std::string(); });
  // Without the list: the dialog for one file.
  UploadFilesOpen();
  screen->Run();
  EXPECT_NE(WindowRegistry[kFileAllocationSlot], nullptr);
  EXPECT_EQ(WindowRegistry[kUploadChoiceSlot], nullptr);
  // The dialog is closed so that the second call starts without it and can show the choice
  // instead.
  WindowRegistryClose(kFileAllocationSlot);
  screen->Run();

  UploadListWindow* list = OpenList();
  ASSERT_NE(list, nullptr);
  UploadFilesOpen();
  screen->Run();
  // The same call now leads to the choice, since the upload list is open.
  ui::Window* choice = WindowRegistry[kUploadChoiceSlot];
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->Bounds().col, 2);
  EXPECT_EQ(choice->Bounds().row, 3);
  const std::string shown = Shown(choice);
  EXPECT_NE(shown.find("Batch upload"), std::string::npos);
  EXPECT_NE(shown.find("Single upload"), std::string::npos);
  EXPECT_NE(shown.find("Cancel"), std::string::npos);
  // An empty list: the host is not asked to receive.
  screen->Type("B");
  screen->Run();
  EXPECT_TRUE(screen->Find("There are no files to upload."));
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  // The absence of the command can only be judged after the clock has settled; checked earlier, a
  // command still under way would go unnoticed.
  vt::ClockSettle();
  EXPECT_EQ(host->Received().find("U DUMMY.FIL"), std::string::npos);
  host->Stop();
}

TEST_F(UploadListTest, AnEntryWhoseFileIsGoneOpensNoInformation) {
  TempDir::Write("gone.bin", "x");
  UploadListWindow* list = OpenList();
  ASSERT_TRUE(list->AddEntry(dir.Path() + "/gone.bin"));
  screen->Run();
  // The file is removed behind the list's back, after the entry was accepted.
  ASSERT_EQ(unlink("gone.bin"), 0);
  screen->DoubleClick(5, list->Row() + 2);
  screen->Run();
  // The same double click opens the information when the file exists. Here the list stays in front
  // and keeps its entry, which is left for the user to remove.
  EXPECT_EQ(Front(), list);
  EXPECT_FALSE(screen->Find("Information"));
  EXPECT_EQ(list->Entries().size(), 1u);
}

}  // namespace
