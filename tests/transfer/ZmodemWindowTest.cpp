// Zmodem in the transfer window: the terminal's protocol choice offers it first, the
// window shows it, and "~Cancel" (Alt+C) stops the sender with eight CANs.
#include "TransferFixture.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestScreen.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "transfer/TransferWindow.h"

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

}  // namespace
