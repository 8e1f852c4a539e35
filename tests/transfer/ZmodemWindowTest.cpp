// Zmodem in the transfer window: the terminal's protocol choice offers it first, the
// window shows it, and "~Cancel" (Alt+C) stops the sender with eight CANs.
#include "TransferFixture.h"
#include "ZmodemPeer.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestScreen.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadList.h"
#include "transfer/ZmodemTransfer.h"

namespace {

const std::string kZrinit = std::string("**\x18") + "B01";  // the receiver's start

class ZmodemWindowTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    screen_ = std::make_unique<ui::TestScreen>(80, 25);
    ScreenMetricsCompute();
    WindowRegistryClear();
    Openers = {};
    TerminalModeActive = true;
    TransferTerminalKindSet(0);  // no protocol chosen in the terminal yet
  }
  void TearDown() override {
    screen_.reset();
    TerminalModeActive = false;
    Openers = {};
    TransferTest::TearDown();
  }
  // The clock moves on until the far end has `bytes` (the line runs on the test clock).
  bool FarGets(const std::string& bytes) {
    for (int i = 0; i < 200; ++i) {
      if (Eventually([&] { return host_->Received().find(bytes) != std::string::npos; }, 5)) {
        return true;
      }
      screen_->Run(1);
    }
    return false;
  }
  std::unique_ptr<ui::TestScreen> screen_;
};

TEST_F(ZmodemWindowTest, TheChoiceOffersZmodemFirstAndCancelStopsTheSender) {
  host_->Start([](const std::string&, size_t) { return std::string(); });  // a silent host
  TransferDownloadOpen();
  ui::Refresh();
  ASSERT_TRUE(screen_->Find("Download protocol"));
  screen_->Alt('O');  // no protocol chosen for the host yet: Zmodem is marked
  screen_->Run(1);
  auto* w = dynamic_cast<TransferWindow*>(WindowRegistry[kTransferSlot]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->FieldText(TransferField::Protocol), "Zmodem");
  EXPECT_EQ(w->FieldText(TransferField::Status), "Waiting for the sender");
  EXPECT_TRUE(FarGets(kZrinit));
  screen_->Alt('C');
  screen_->Run();
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_TRUE(FarGets(std::string(8, '\x18')));
  host_->Stop();
}

TEST_F(ZmodemWindowTest, EscCancelsToo) {
  host_->Start([](const std::string&, size_t) { return std::string(); });
  TransferDownloadOpen();
  screen_->Alt('O');
  screen_->Run(1);
  ASSERT_NE(WindowRegistry[kTransferSlot], nullptr);
  ASSERT_TRUE(FarGets(kZrinit));
  screen_->Key(ui::key::kEsc);
  screen_->Run();
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_TRUE(FarGets(std::string(8, '\x18')));
  host_->Stop();
}

TEST_F(ZmodemWindowTest, AnExistingPartialFileIsResumedWhenTheUserSaysSo) {
  const std::string data = Random(10000, 3);
  TempDir::Write(dir_.Path() + "/part.bin", data.substr(0, 3000));
  MemorySource source;
  source.files = {{"part.bin", data}};
  std::string out;
  ZmodemSender sender(source, [&out](const uint8_t* b, size_t n) {
    out.append(reinterpret_cast<const char*>(b), n);
  });
  bool started = false;
  host_->Start([&](const std::string& all, size_t fresh) {
    if (!started) sender.Start(0);
    started = true;
    const std::string got = all.substr(all.size() - fresh);
    sender.Feed(reinterpret_cast<const uint8_t*>(got.data()), got.size(), 0);
    while (sender.Pump(0)) {
    }
    std::string answer;
    answer.swap(out);
    return answer;
  });
  TransferDownloadOpen();
  screen_->Alt('O');
  for (int i = 0; i < 200 && !screen_->Find("File exists"); ++i) screen_->Run(1);
  ASSERT_TRUE(screen_->Find("3000 of 10000 bytes here"));
  auto* w = dynamic_cast<TransferWindow*>(WindowRegistry[kTransferSlot]);
  ASSERT_NE(w, nullptr);
  // The window counts kilobytes where the block protocols count blocks.
  EXPECT_EQ(w->FieldText(TransferField::BlockNumberOf), "10");
  EXPECT_EQ(w->FieldText(TransferField::BytesCompletedOf), "10000");
  EXPECT_EQ(w->FieldText(TransferField::FileName), "part.bin");
  screen_->Alt('R');
  for (int i = 0; i < 400 && WindowRegistry[kTransferSlot] != nullptr; ++i) screen_->Run(1);
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_TRUE(TempDir::Read(dir_.Path() + "/part.bin") == data);
  host_->Stop();
}

TEST_F(ZmodemWindowTest, AnUploadOfferDeclinedStopsTheHostsReceiver) {
  host_->Start([](const std::string&, size_t) { return std::string(); });
  ZmodemAutoStartOpen(true, kZrinit);
  screen_->Run(1);
  ASSERT_NE(WindowRegistry[kFileAllocationSlot], nullptr);
  screen_->Alt('C');
  screen_->Run();
  EXPECT_EQ(WindowRegistry[kFileAllocationSlot], nullptr);
  EXPECT_TRUE(FarGets(std::string(8, '\x18')));
  host_->Stop();
}

// With files on the upload list the offer is the choice between the list and one file;
// the host hears nothing while either dialog stays open, and the CANs once both closed.
TEST_F(ZmodemWindowTest, AnUploadOfferWithAListDeclinedStopsTheHostsReceiverOnce) {
  host_->Start([](const std::string&, size_t) { return std::string(); });
  TempDir::Write(dir_.Path() + "/up.bin", "data");
  UploadListOpen();
  ASSERT_TRUE(UploadList()->AddEntry(dir_.Path() + "/up.bin"));
  ZmodemAutoStartOpen(true, kZrinit);
  screen_->Run(1);
  ASSERT_NE(WindowRegistry[kUploadChoiceSlot], nullptr);
  screen_->Alt('S');
  screen_->Run();
  ui::Window* single = WindowRegistry[kFileAllocationSlot];
  ASSERT_NE(single, nullptr);
  ui::Windows().Close(WindowRegistry[kUploadChoiceSlot]);
  screen_->RunTicks(5);
  EXPECT_EQ(host_->Received().find('\x18'), std::string::npos);
  ASSERT_TRUE(ui::Windows().Contains(single));
  screen_->Alt('C');
  screen_->Run();
  EXPECT_EQ(WindowRegistry[kFileAllocationSlot], nullptr);
  EXPECT_TRUE(FarGets(std::string(8, '\x18')));
  host_->Stop();
}

}  // namespace
