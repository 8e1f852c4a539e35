// A Zmodem upload of the upload list in the terminal, against lrzsz's rz over the
// program's serial path (the virtual modem, a socket) with the real clock: the list goes
// as one batch, each file sent leaves it, and a file rz skips stays on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "CommandLink.h"
#include "RandomData.h"
#include "platform/ui/TestScreen.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "support/TempDir.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadList.h"
#include "transfer/ZmodemTransfer.h"

namespace {

class ZmodemUploadListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CommandServer::Available("rz")) GTEST_SKIP() << "rz (lrzsz) is not installed";
    mkdir(Far().c_str(), 0755);
    mkdir(Near().c_str(), 0755);
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", Near().c_str());
    // The screen first: it takes the test clock, and the link puts the real one back.
    screen_ = std::make_unique<ui::TestScreen>(80, 25);
    ScreenMetricsCompute();
    WindowRegistryClear();
    Openers = {};
    link_ = std::make_unique<CommandLink>();
    TerminalModeActive = true;
  }
  void TearDown() override {
    link_.reset();
    screen_.reset();
    TerminalModeActive = false;
    Openers = {};
  }
  std::string Far() const { return dir_.Path() + "/far"; }
  std::string Near() const { return dir_.Path() + "/near"; }

  // Runs the loop until the transfer window has closed, for at most a minute.
  bool RunUntilTransferEnds() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WindowRegistry[kTransferSlot] && std::chrono::steady_clock::now() < until) {
      screen_->Run(20);
    }
    return WindowRegistry[kTransferSlot] == nullptr;
  }

  TempDir dir_;
  std::unique_ptr<ui::TestScreen> screen_;
  std::unique_ptr<CommandLink> link_;
};

TEST_F(ZmodemUploadListTest, TheListGoesAsOneBatchAndWhatRzSkipsStaysOnIt) {
  struct File {
    std::string name;
    std::string data;
  };
  const std::vector<File> files = {{"a.bin", RandomData(5000, 1)},
                                   {"b.bin", RandomData(3000, 2)},
                                   {"c d.bin", RandomData(300000, 3)}};
  UploadListOpen();
  UploadListWindow* list = UploadList();
  ASSERT_NE(list, nullptr);
  for (const File& f : files) {
    TempDir::Write(Near() + "/" + f.name, f.data);
    ASSERT_TRUE(list->AddEntry(Near() + "/" + f.name));
  }
  // rz has a b.bin of the same size already: it skips it.
  const std::string kept = RandomData(3000, 9);
  TempDir::Write(Far() + "/b.bin", kept);

  link_->server.Next({"rz"}, Far(), 60);
  ASSERT_TRUE(link_->Dial());
  ZmodemAutoStartOpen(true, "");  // as the terminal does on rz's start
  screen_->Run();
  ASSERT_TRUE(screen_->Find("Batch upload"));
  screen_->Alt('B');
  screen_->Run(1);
  auto* w = dynamic_cast<TransferWindow*>(WindowRegistry[kTransferSlot]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->FieldText(TransferField::Protocol), "Zmodem");
  EXPECT_EQ(w->FieldText(TransferField::FileNumberOf), "3");
  ASSERT_TRUE(RunUntilTransferEnds());
  EXPECT_EQ(link_->HangUp(), 0) << TempDir::Read(Far() + "/command.log");

  EXPECT_TRUE(TempDir::Read(Far() + "/a.bin") == files[0].data);
  EXPECT_TRUE(TempDir::Read(Far() + "/b.bin") == kept);
  EXPECT_TRUE(TempDir::Read(Far() + "/c d.bin") == files[2].data);
  EXPECT_EQ(list->Entries(), std::vector<std::string>{Near() + "/b.bin"});
  EXPECT_TRUE(screen_->Find("1 file was not sent:"));
  EXPECT_EQ(WindowRegistry[kUploadChoiceSlot], nullptr);
}

// With nothing on the list the upload choice is the single file's dialog, as before.
TEST_F(ZmodemUploadListTest, AnEmptyListOffersTheSingleFile) {
  UploadListOpen();
  ZmodemUploadOpen();
  screen_->Run();
  EXPECT_EQ(WindowRegistry[kUploadChoiceSlot], nullptr);
  EXPECT_NE(WindowRegistry[kFileAllocationSlot], nullptr);
}

}  // namespace
