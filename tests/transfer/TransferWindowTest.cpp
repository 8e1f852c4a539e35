// The transfer window and the "File allocation" dialog on a headless screen, driving the
// engine against the Ymodem peer on the memory line pair.
#include <sys/stat.h>

#include "TransferFixture.h"
#include "platform/ui/TestScreen.h"
#include "services/Globals.h"
#include "services/Kinds.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferIoSerial.h"
#include "transfer/TransferWindow.h"

namespace {

// Counts calls of the terminalReturn hook. It outlives a test, so SetUp puts it back to zero.
int terminalReturns = 0;

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

class TransferWindowTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    screen_ = std::make_unique<ui::TestScreen>(80, 25);
    ScreenMetricsCompute();
    WindowRegistryClear();
    Openers = {};
    Openers.terminalReturn = [] { ++terminalReturns; };
    terminalReturns = 0;
    TerminalModeActive = true;
    Config.transferType = kTransferYmodem;
    TransferTerminalKindSet(0);  // no protocol chosen in the terminal yet
  }
  void TearDown() override {
    screen_.reset();
    TerminalModeActive = false;
    Openers = {};
    TransferTest::TearDown();
  }
  TransferWindow* Window() { return dynamic_cast<TransferWindow*>(WindowRegistry[kTransferSlot]); }

  // The terminal's download: the protocol choice (the configured one marked) taken.
  void DownloadFromTerminal() {
    TransferDownloadOpen();
    ui::Refresh();
    ASSERT_TRUE(screen_->Find("Download protocol"));
    screen_->Alt('O');
    screen_->Run(1);
  }

  std::string Temporary(const std::string& name) {
    return dir_.Path() + "/" + TransferTemporaryName(name, getpid());
  }

  // Starts a download of a large file and runs it up to data block `blocks`: only the
  // temporary exists meanwhile.
  void DownloadUpTo(peer::Sender& sender, int blocks) {
    Play(sender);
    DownloadFromTerminal();
    TransferWindow* w = Window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 5000 && w->Engine().blockNumber < blocks; ++i) screen_->Run(1);
    ASSERT_GE(w->Engine().blockNumber, blocks);
    ASSERT_TRUE(Exists(Temporary("BIG.BIN")));
    ASSERT_FALSE(Exists(dir_.Path() + "/BIG.BIN"));
  }

  std::unique_ptr<ui::TestScreen> screen_;
};

TEST_F(TransferWindowTest, DownloadShowsItsFieldsAndEndsBackInTheTerminal) {
  peer::Sender sender({{"one.txt", Random(3000, 4)}, {"two.txt", "second"}});
  Play(sender);

  DownloadFromTerminal();
  TransferWindow* w = Window();
  ASSERT_NE(w, nullptr);
  ui::Refresh();
  EXPECT_EQ(w->Bounds().col, 5);
  EXPECT_EQ(w->Bounds().row, 4);
  EXPECT_EQ(screen_->Text(w->Bounds()),
            "╔══════════════════════════════ Download ════════════════════════[↓][↑]╗\n"
            "║ File name       :From Orvalis                                        ║\n"
            "║ File number     :0           of 0                                    ║\n"
            "║ Protocol        :Ymodem                                              ║\n"
            "║ Block number    :0           of 0                                    ║\n"
            "║ Bytes Completed :0           of 0                   Total  :0        ║\n"
            "║ Percent done    :0%          Elapsed :0:00          Left  :(unknown) ║\n"
            "║                                                                      ║\n"
            "║ Total Errors    :0           Current Errors  : 0    CPS:  0          ║\n"
            "║ Status Messages :None                                                ║\n"
            "║                                                                      ║\n"
            "║                           Cancel                                     ║\n"
            "║                                                                      ║\n"
            "║                                                                      ║\n"
            "║                                                                      ║\n"
            "╚══════════════════════════════════════════════════════════════════════╝\n");

  // Run the steps up to the start of the first file.
  for (int i = 0; i < 200 && w->FieldText(TransferField::FileNumber) == "0"; ++i) screen_->Run(1);
  EXPECT_EQ(w->FieldText(TransferField::FileNumber), "1");
  EXPECT_EQ(w->FieldText(TransferField::FileNumberOf), "(unknown)");
  EXPECT_EQ(w->FieldText(TransferField::BlockNumberOf), "3");  // 3 x 1024 until blocks come
  EXPECT_EQ(w->FieldText(TransferField::BytesCompletedOf), "3000");
  EXPECT_NE(w->FieldText(TransferField::FileName).find("ONE.TXT"), std::string::npos);

  screen_->Run();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(terminalReturns, 1);
  EXPECT_EQ(Downloaded("ONE.TXT"), Random(3000, 4));
  EXPECT_EQ(Downloaded("TWO.TXT"), "second");
  host_->Stop();  // before the peer it reads into goes
}

TEST_F(TransferWindowTest, CancelMidReceiveAbortsAndDeletesThePartialFile) {
  peer::Sender sender({{"big.bin", Random(200000, 5)}});
  DownloadUpTo(sender, 20);
  screen_->Alt('C');
  screen_->Run();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(Exists(dir_.Path() + "/BIG.BIN"));
  EXPECT_FALSE(Exists(Temporary("BIG.BIN")));
  EXPECT_NE(host_->Received().find(std::string(8, '\x18')), std::string::npos);
  EXPECT_EQ(terminalReturns, 1);
  host_->Stop();  // before the peer it reads into goes
}

TEST_F(TransferWindowTest, ClosingEveryWindowMidReceiveLeavesNoPartialFile) {
  peer::Sender sender({{"big.bin", Random(200000, 6)}});
  DownloadUpTo(sender, 10);
  WindowRegistryCloseAll();
  screen_->Run();
  EXPECT_FALSE(Exists(dir_.Path() + "/BIG.BIN"));
  EXPECT_FALSE(Exists(Temporary("BIG.BIN")));
  host_->Stop();  // before the peer it reads into goes
}

TEST_F(TransferWindowTest, FileAllocationRefusesAllButOrdinaryFiles) {
  TempDir::Write("plain.bin", "x");
  TempDir::Write("locked.bin", "x");
  chmod("locked.bin", 0444);
  TempDir::Write(".hidden", "x");
  mkdir("folder", 0755);
  struct Case {
    const char* name;
    bool valid;
  };
  // Existing is not enough: a folder, a dot file and a file without write permission are refused,
  // as are a wildcard and an empty name.
  const Case cases[] = {{"plain.bin", true},  {"missing.bin", false}, {"folder", false},
                        {".hidden", false},   {"*.bin", false},       {"", false},
                        {"locked.bin", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileAllocationValid(c.name), c.valid);
  }

  FileAllocationOpen();
  auto* dialog = dynamic_cast<FileAllocationWindow*>(WindowRegistry[kFileAllocationSlot]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Bounds().col, 10);
  EXPECT_EQ(dialog->Bounds().row, 7);
  EXPECT_EQ(dialog->Bounds().width, 61);
  EXPECT_EQ(dialog->Bounds().height, 11);
  // The folder does exist, yet the dialog gives the message for a missing file; a refused name
  // opens no transfer window and leaves the same dialog up.
  screen_->Type("folder");
  screen_->Alt('O');
  screen_->Run();
  EXPECT_TRUE(screen_->Find("Invalid filename"));
  EXPECT_TRUE(screen_->Find("That file does not exist on your disk."));
  EXPECT_TRUE(screen_->Find("Please enter correct filename."));
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(WindowRegistry[kFileAllocationSlot], dialog);
}

TEST_F(TransferWindowTest, UploadFromFileAllocationClosesBothWindowsInTerminalMode) {
  const std::string data = Random(5000, 8);
  TempDir::Write("send.bin", data);
  peer::Receiver receiver('C');
  // The receiver is set up first; its start byte is held until the engine's first wait, which
  // comes only once the dialog has accepted the name.
  Play(receiver);
  FileAllocationOpen();
  screen_->Type("send.bin");
  screen_->Alt('O');
  screen_->Run();
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_EQ(WindowRegistry[kFileAllocationSlot], nullptr);
  ASSERT_EQ(receiver.files.size(), 1u);
  EXPECT_EQ(receiver.files[0].name, "send.bin");
  EXPECT_EQ(receiver.files[0].data, data);
  EXPECT_TRUE(receiver.done);
  EXPECT_EQ(terminalReturns, 1);
  host_->Stop();  // before the peer it reads into goes
}

TEST_F(TransferWindowTest, OutsideTerminalModeTheTerminalIsNotAskedBack) {
  TerminalModeActive = false;
  peer::Sender sender({{"a.txt", "abc"}});
  Play(sender);
  // The host's prompts after the batch never come: the reads give up with their default.
  TransferWindow* w = TransferWindowOpen("Download", nullptr);
  ASSERT_NE(w, nullptr);
  w->Engine().Receive("a.txt", kTransferYmodem);
  screen_->Run();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(terminalReturns, 0);
  EXPECT_EQ(Downloaded("A.TXT"), "abc");
  host_->Stop();  // before the peer it reads into goes
}

// Outside the terminal an aborted send's window reads the host's prompts after the cancel
// up to its main prompt (the window closes) or its description question (which opens).
TEST_F(TransferWindowTest, AbortOutsideTheTerminalReadsTheHostsPrompts) {
  TerminalModeActive = false;
  for (const int answer : {396, 161}) {
    SCOPED_TRACE(answer);
    host_ = std::make_unique<PlayedHost>(pair_.far);
    TempDir::Write(dir_.Path() + "/X.BIN", Random(3000, 5));
    // Another prompt first: the reading goes on past it.
    host_->Start(RefusingStreamReceiver("\x01TXT222\x02\x01TXT" + std::to_string(answer) + "\x02"));
    StartOnFirstWait("G");
    TransferWindow* w = TransferWindowOpen("Upload", nullptr);
    ASSERT_NE(w, nullptr);
    w->Engine().Send((dir_.Path() + "/X.BIN").c_str(), kTransferYmodemG);
    screen_->Run();
    EXPECT_EQ(WindowRegistry[kUploadDescriptionSlot] != nullptr, answer == 161);
    EXPECT_EQ(Window() == nullptr, answer == 396);
    host_->Stop();
    WindowRegistryClear();
    TransferPurge(false);
  }
}

}  // namespace

namespace {

// Xmodem carries no name: the terminal's choice asks for one and refuses none at all.
TEST_F(TransferWindowTest, XmodemDownloadAsksForTheName) {
  host_->Start([](const std::string&, size_t) { return std::string(); });
  TransferDownloadOpen();
  ui::Refresh();
  int col = 0, row = 0, okCol = 0, okRow = 0;
  ASSERT_TRUE(screen_->Find("Xmodem-CRC", &col, &row));
  screen_->Click(col, row);
  ASSERT_TRUE(screen_->Find("Ok ", &okCol, &okRow));
  screen_->Click(okCol, okRow);
  screen_->Run();
  ui::Refresh();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_TRUE(screen_->Find("please enter the name to save as."));
  screen_->Key(ui::key::kEnter);  // the notice
  screen_->Run();
  ui::Refresh();
  ASSERT_TRUE(screen_->Find("Xmodem file name:", &col, &row));
  screen_->Click(col + 18, row);
  screen_->Type("got.bin");
  screen_->Click(okCol, okRow);
  screen_->Run();
  // No sender answers: the receive gives up by itself and keeps nothing.
  EXPECT_EQ(TransferTerminalKind(), 3);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(host_->Received().substr(0, 3), "CCC");
  EXPECT_NE(host_->Received().find('\x15'), std::string::npos);
  EXPECT_NE(host_->Received().find(std::string(8, '\x18')), std::string::npos);
  EXPECT_FALSE(Exists(dir_.Path() + "/got.bin"));
  EXPECT_FALSE(Exists(Temporary("got.bin")));
  host_->Stop();
}

}  // namespace

namespace {

// A file asked for by name that is there already: "File exists" offers the choice; Esc
// (or closing it) skips the file.
TEST_F(TransferWindowTest, ExistingFileOffersOverwriteRenameSkip) {
  TerminalModeActive = false;
  TempDir::Write(dir_.Path() + "/A.TXT", "mine");
  for (const bool rename : {true, false}) {
    SCOPED_TRACE(rename);
    host_ = std::make_unique<PlayedHost>(pair_.far);
    peer::Sender sender({{"a.txt", "theirs"}});
    Play(sender);
    TransferWindow* w = TransferWindowOpen("Download", nullptr);
    ASSERT_NE(w, nullptr);
    w->Engine().Receive("a.txt", kTransferYmodem);
    for (int i = 0; i < 200 && !w->Engine().AwaitingChoice(); ++i) screen_->Run(1);
    ui::Refresh();
    ASSERT_TRUE(screen_->Find("File exists"));
    ASSERT_TRUE(screen_->Find("Overwrite"));
    screen_->Key(rename ? ui::KeyAlt('R') : ui::key::kEsc);
    screen_->Run();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(Downloaded("A.TXT"), "mine");
    EXPECT_EQ(Exists(dir_.Path() + "/A1.TXT"), rename);
    if (rename) {
      EXPECT_EQ(Downloaded("A1.TXT"), "theirs");
      std::remove((dir_.Path() + "/A1.TXT").c_str());
    }
    host_->Stop();  // before the peer it reads into goes
    TransferPurge(false);
  }
}

}  // namespace
