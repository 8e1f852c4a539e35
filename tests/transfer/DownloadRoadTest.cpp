// Downloads against the simulated host, from the host main menu's " ~Download a file "
// to the files in the download folder.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <set>

#include "hostlink/RoadFixture.h"
#include "services/Dialogs.h"
#include "services/Kinds.h"
#include "services/ListingViewer.h"
#include "transfer/Downloads.h"
#include "transfer/TransferWindow.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Where the demo board keeps a file of its areas.
std::string BoardFile(const std::string& area, const std::string& name) {
  return std::string(VANTREL_DATA_DIR) + "/demo-bbs/files/" + area + "/" + name;
}

class DownloadRoad : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    std::filesystem::create_directory("down");
    std::strcpy(Config.downloadDir, "down/");
    Config.transferType = kTransferYmodem;
  }
  void Start(const std::string& faults = "") {
    Call(faults);
    ToHostMainMenu();
  }
  // " ~Download a file " under " ~Files ".
  void DownloadItem() {
    if (Slot(kHostMainMenuSlot)) ui::Windows().BringToFront(Slot(kHostMainMenuSlot));
    Choose('F', 'D');
    screen->Run();
  }
  // "Path allocation" with a name typed and "~Ok" pressed.
  void AskFor(const std::string& name) {
    if (!Slot(kPathAllocationSlot)) DownloadItem();
    ASSERT_NE(Slot(kPathAllocationSlot), nullptr);
    ui::Windows().BringToFront(Slot(kPathAllocationSlot));
    auto* field = dynamic_cast<ui::InputLine*>(Slot(kPathAllocationSlot)->DefaultControl());
    ASSERT_NE(field, nullptr);
    field->SetText("");
    Slot(kPathAllocationSlot)->Focus(field, false);
    screen->Type(name);
    screen->Alt('O');
  }
  // The program and the host at rest: no transfer, no busy dialogue, the main prompt.
  bool AtRest() const {
    return host->Prompt() == kMainPrompt && !ui::Windows().Busy() && !Slot(kTransferSlot);
  }
  bool Idle() {
    return RunUntil([&] { return AtRest(); });
  }
  static bool SameBytes(const std::string& got, const std::string& area, const std::string& name) {
    return TempDir::Exists(got) && TempDir::Read(got) == TempDir::Read(BoardFile(area, name));
  }
};

TEST_F(DownloadRoad, ANameInTheNewsGoesOnTheListAndTheBatchArrivesFileByFile) {
  Call();
  LogInToMainMenu();
  // The news names files: a click on one offers it, and the list comes with it.
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("SAMPLE.BIN", &col, &row));
  screen->Click(col + 2, row);
  screen->Run();
  ASSERT_NE(Slot(kDownloadConfirmSlot), nullptr);
  screen->Alt('Y');
  screen->Run();
  ASSERT_THAT(DownloadListNames(), ElementsAre("SAMPLE.BIN"));
  ui::Windows().Close(Slot(kNewsViewerSlot));
  screen->Run();
  DownloadListAdd("TRANSFER.TXT");
  DownloadListAdd("CHECKSUM.TXT");

  DownloadItem();
  ASSERT_NE(Slot(kDownloadChoiceSlot), nullptr);
  screen->Alt('L');
  // Each name leaves the list as its file arrives, while the batch goes on: the steps
  // one event at a time (a batch runs its whole course within one pass of the loop).
  std::vector<std::vector<std::string>> seen;
  bool transferSeen = false, checkSeen = false;
  std::string lastStatus;
  std::set<std::string> fileCounts;
  for (int i = 0; i < 400000 && !(transferSeen && !Slot(kTransferSlot)); ++i) {
    screen->Run(1);
    transferSeen = transferSeen || Slot(kTransferSlot);
    if (Slot(kBatchCheckSlot) && !checkSeen) {
      checkSeen = true;
      EXPECT_EQ(Slot(kBatchCheckSlot)->Title(), "Please wait");
    }
    if (auto* w = dynamic_cast<TransferWindow*>(Slot(kTransferSlot))) {
      lastStatus =
          w->FieldText(TransferField::Status) + "/" + w->FieldText(TransferField::FileName);
      // The batch's size is known from the list: "N of 3" once a file has started.
      if (w->FieldText(TransferField::FileNumber) != "0") {
        fileCounts.insert(w->FieldText(TransferField::FileNumber) + " of " +
                          w->FieldText(TransferField::FileNumberOf));
      }
    }
    if (seen.empty() || seen.back() != DownloadListNames()) seen.push_back(DownloadListNames());
    if (i % 32 == 31) {
      WaitReal([] { return SerialRxPending() > 0; }, 1);
      vt::ClockAdvance(1);
    }
  }
  ASSERT_TRUE(checkSeen);
  ASSERT_TRUE(transferSeen);
  ASSERT_TRUE(Idle());
  EXPECT_THAT(seen, Contains(ElementsAre("SAMPLE.BIN", "TRANSFER.TXT")));
  EXPECT_THAT(seen, Contains(ElementsAre("TRANSFER.TXT")));
  EXPECT_THAT(DownloadListNames(), IsEmpty());
  EXPECT_TRUE(SameBytes("down/CHECKSUM.TXT", "tools", "CHECKSUM.TXT"));
  EXPECT_TRUE(SameBytes("down/SAMPLE.BIN", "tools", "SAMPLE.BIN"));
  EXPECT_TRUE(SameBytes("down/TRANSFER.TXT", "general", "TRANSFER.TXT"));
  // The host's list was cleared first, each name flagged, then the batch asked for.
  const std::vector<std::string> lines = host->Lines();
  auto at = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) - lines.begin();
  };
  EXPECT_LT(at("D Y"), at("FL CHECKSUM.TXT"));
  EXPECT_LT(at("FL CHECKSUM.TXT"), at("FL SAMPLE.BIN"));
  EXPECT_LT(at("FL SAMPLE.BIN"), at("FL TRANSFER.TXT"));
  EXPECT_THAT(lastStatus, testing::StartsWith("Transfer Completed!/"));
  EXPECT_THAT(fileCounts, ElementsAre("1 of 3", "2 of 3", "3 of 3"));
  EXPECT_THAT(lines, Contains("Y"));
  EXPECT_EQ(Slot(kBatchCheckSlot), nullptr);
}

TEST_F(DownloadRoad, TheBatchCheckDropsARefusedNameAndFetchesTheRest) {
  Start("refuseFile=SORTER.TXT,refuseWith=428");
  for (const char* name : {"SORTER.TXT", "README.TXT", "NOSUCH.ZIP"}) DownloadListAdd(name);
  BatchCheckOpen();
  ASSERT_TRUE(RunUntil(
      [&] { return TempDir::Exists("down/README.TXT") && !Slot(kBatchCheckSlot) && AtRest(); },
      8000));
  // Each name was put to the host; the refused ones left the list without a transfer.
  const std::vector<std::string> lines = host->Lines();
  for (const char* fl : {"FL NOSUCH.ZIP", "FL README.TXT", "FL SORTER.TXT"}) {
    EXPECT_THAT(lines, Contains(fl));
  }
  EXPECT_THAT(DownloadListNames(), IsEmpty());
  EXPECT_TRUE(SameBytes("down/README.TXT", "general", "README.TXT"));
  EXPECT_FALSE(TempDir::Exists("down/SORTER.TXT"));
}

TEST_F(DownloadRoad, ANameTwiceOnTheListIsFlaggedOnceAndArrivesOnce) {
  Start();
  DownloadListAdd("SORTER.TXT");
  DownloadListAdd("SORTER.TXT");
  BatchCheckOpen();
  ASSERT_TRUE(RunUntil(
      [&] { return TempDir::Exists("down/SORTER.TXT") && !Slot(kBatchCheckSlot) && AtRest(); },
      8000));
  // The host refuses the second flag (555): one entry goes, the arrival takes the other.
  const std::vector<std::string> lines = host->Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "FL SORTER.TXT"), 2);
  EXPECT_THAT(DownloadListNames(), IsEmpty());
  EXPECT_TRUE(SameBytes("down/SORTER.TXT", "tools", "SORTER.TXT"));
}

TEST_F(DownloadRoad, OnlyRefusedNamesGiveNoValidFiles) {
  Start();
  DownloadListAdd("NOSUCH.ZIP");
  DownloadListAdd("SYSOP.TXT");
  BatchCheckOpen();
  ASSERT_TRUE(RunUntilShown("There are no valid files in the list."));
  EXPECT_TRUE(screen->Find("No valid files!"));
  EXPECT_THAT(DownloadListNames(), IsEmpty());
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kBatchCheckSlot); }));
  EXPECT_EQ(Slot(kTransferSlot), nullptr);
  EXPECT_TRUE(Idle());
}

// The silence bound itself is the dialogue engine's (HostDialogueTest).
TEST_F(DownloadRoad, ASilentHostDuringTheCheckEndsInTheNoAnswerNotice) {
  Start("silentAt=check");
  DownloadListAdd("README.TXT");
  BatchCheckOpen();
  ASSERT_TRUE(RunUntilShown("The host does not answer.", 6000));
  EXPECT_TRUE(screen->Find("Nothing was downloaded."));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kBatchCheckSlot) && !ui::Windows().Busy(); }));
}

TEST_F(DownloadRoad, ASingleDownloadWithItsFilePassword) {
  Start();
  AskFor("private.txt");
  ASSERT_TRUE(RunUntil([&] { return Slot(kFilePasswordSlot) && !ui::Windows().Busy(); }));
  EXPECT_EQ(Slot(kFilePasswordSlot)->Title(), "PRIVATE.TXT needs a password");
  screen->Type("SESAME");
  EXPECT_THAT(Shown(Slot(kFilePasswordSlot)), Not(HasSubstr("SESAME")));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return TempDir::Exists("down/PRIVATE.TXT") && AtRest(); }, 8000));
  EXPECT_TRUE(SameBytes("down/PRIVATE.TXT", "tools", "PRIVATE.TXT"));
  // The transfer's end took the dialog with it.
  EXPECT_EQ(Slot(kPathAllocationSlot), nullptr);
  const std::vector<std::string> lines = host->Lines();
  EXPECT_THAT(lines, Contains("D Y"));
  EXPECT_THAT(lines, Contains("D PRIVATE.TXT Y"));
  EXPECT_THAT(lines, Contains("SESAME"));
}

TEST_F(DownloadRoad, AWrongFilePasswordIsRefusedAndTheDialogCloses) {
  Start();
  AskFor("PRIVATE.TXT");
  ASSERT_TRUE(RunUntil([&] { return Slot(kFilePasswordSlot) && !ui::Windows().Busy(); }));
  screen->Type("GUESS");
  screen->Alt('O');
  ASSERT_TRUE(RunUntilShown("Invalid password!"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kPathAllocationSlot) && AtRest(); }));
  EXPECT_EQ(Slot(kFilePasswordSlot), nullptr);
  EXPECT_FALSE(TempDir::Exists("down/PRIVATE.TXT"));
}

TEST_F(DownloadRoad, EachRefusalHasItsWindowAndTheDialogStaysForAnotherName) {
  struct Case {
    const char* faults;
    const char* name;
    const char* title;
  };
  const Case cases[] = {
      {"", "NOSUCH.ZIP", "File not found!"},
      {"", "SYSOP.TXT", "Not enough security!"},
      {"refuseFile=SAMPLE.BIN,refuseWith=138", "SAMPLE.BIN", "Not enough time!"},
      {"refuseFile=SAMPLE.BIN,refuseWith=326", "SAMPLE.BIN", "File not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.faults);
    Start(c.faults);
    AskFor(c.name);
    ASSERT_TRUE(RunUntil([&] { return Slot(kDownloadRefusalSlot) && !ui::Windows().Busy(); }));
    EXPECT_EQ(Slot(kDownloadRefusalSlot)->Title(), c.title);
    EXPECT_THAT(Shown(Slot(kDownloadRefusalSlot)), HasSubstr("File cannot be downloaded!"));
    screen->Alt('O');
    screen->Run();
    EXPECT_EQ(Slot(kDownloadRefusalSlot), nullptr);
    EXPECT_NE(Slot(kPathAllocationSlot), nullptr);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Slot(kTransferSlot), nullptr);
    // The next call of the table on a fresh line.
    host.reset();
    WindowRegistryCloseAll();
    screen->Run();
    SerialClose();
    pair = vt::MemoryLinePair::Create();
    pair.far->SetCts(true);
    line = std::make_shared<DtrWatch>(pair.device, pair.far);
    vt::LineUseDevice(line);
    HostSession.carrierLostSeen = HostSession.carrierNoticeOpen = false;
  }
}

TEST_F(DownloadRoad, TheStreamingKindAsksWithItsLetterAndASorryClosesTheDialog) {
  // An error-free connection: the login chooses the streaming kind.
  HostSession.connectionBlock.errorFreeModem = 1;
  Start("refuseFile=README.TXT,refuseWith=413");
  AskFor("SAMPLE.BIN");
  ASSERT_TRUE(RunUntil([&] { return TempDir::Exists("down/SAMPLE.BIN") && AtRest(); }, 8000));
  EXPECT_TRUE(SameBytes("down/SAMPLE.BIN", "tools", "SAMPLE.BIN"));
  const std::vector<std::string> lines = host->Lines();
  auto at = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) - lines.begin();
  };
  // The command without the name first; the host's question is answered with a bare CR.
  ASSERT_LT(at("D G"), static_cast<long>(lines.size())) << testing::PrintToString(lines);
  EXPECT_EQ(Config.transferType, kTransferYmodemG);
  EXPECT_EQ(lines[at("D G") + 1], "");
  EXPECT_EQ(lines[at("D G") + 2], "D SAMPLE.BIN G");
  // A refused command: "Sorry!", and its Ok closes the dialog.
  AskFor("README.TXT");
  ASSERT_TRUE(RunUntil([&] { return Slot(kSorrySlot) != nullptr; }));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kSorrySlot) && !Slot(kPathAllocationSlot); }));
  EXPECT_FALSE(ui::Windows().Busy());
}

}  // namespace
