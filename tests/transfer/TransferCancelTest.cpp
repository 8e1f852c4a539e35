// The user's Cancel while a transfer step waits on the line: the wait ends at once, the
// other side gets its CANs and the line stays up.
#include <atomic>
#include <thread>

#include "UploadFixture.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/Kinds.h"
#include "services/WindowRegistry.h"
#include "transfer/TransferWindow.h"

namespace {

std::vector<std::string> statuses;

// The transfer window, noting every status it shows.
class StatusSpy : public TransferWindow {
 public:
  using TransferWindow::TransferWindow;
  void TransferShow(TransferField field, const std::string& text) override {
    if (field == TransferField::Status && !text.empty()) statuses.push_back(text);
    TransferWindow::TransferShow(field, text);
  }
};

class TransferCancel : public UploadTest {
 protected:
  void TearDown() override {
    if (typist_.joinable()) typist_.join();
    if (hold_) vt::ClockRemoveBusySource(hold_);
    TerminalModeActive = false;
    UploadTest::TearDown();
  }
  // Types Alt+C from a second thread once the program blocks in a wait; the clock stands
  // still until then.
  void CancelInTheWait() {
    hold_ = vt::ClockAddBusySource([this] { return !typed_; });
    typist_ = std::thread([this] {
      if (!Eventually([] { return HostWaitRunning(); }, 20000)) return;
      typedAt_ = vt::ClockMonoTicks();
      screen->Display().Inject(ui::Event::MakeKey(ui::KeyAlt('C')));
      typed_ = true;
    });
  }

  std::thread typist_;
  int hold_ = 0;
  std::atomic<bool> typed_{false};
  std::atomic<uint64_t> typedAt_{0};
};

TEST_F(TransferCancel, CancelDuringASilentWaitEndsItAtOnceAndTellsTheSender) {
  Config.downloadDir[0] = '\0';
  TerminalModeActive = true;
  statuses.clear();
  host->Start([](const std::string&, size_t) { return std::string(); });  // a silent sender
  auto* w =
      WindowRegistryOpen<StatusSpy>(kTransferSlot, SlotTaken::BringForward, "Download", nullptr);
  ASSERT_NE(w, nullptr);
  CancelInTheWait();
  w->Engine().Receive(nullptr, kTransferYmodem);
  screen->Run();
  ASSERT_TRUE(typed_);
  // The first wait for the sender was cut short: no time-out came before the abort.
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Cancelled: telling the other side");
  EXPECT_EQ(statuses.back(), "Transfer Aborted!");
  EXPECT_EQ(host->Received(), "C" + std::string(8, '\x18') + "\r");
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_TRUE(SerialCarrier());  // the line stays up
}

}  // namespace
