// The terminal's transfer menu: "~Download" and "~Upload" run the engine through the
// openers table, and the terminal comes back to the front when the transfer ends.
#include "TerminalFixture.h"
#include "platform/ui/Keys.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "services/Openers.h"
#include "support/TempDir.h"
#include "support/YmodemPeer.h"

namespace {

class TerminalTransferTest : public TerminalWindowTest {
 protected:
  void SetUp() override {
    TerminalWindowTest::SetUp();
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", dir.Path().c_str());
    Config.transferType = kTransferYmodem;
  }
  // Opens the terminal, then lets the far end play `feed` and brings the menu forward.
  template <class Peer>
  TerminalWindow* OpenWithPeer(Peer& peerSide) {
    TerminalWindow* w = Open(TerminalMode::LoginTerminalMode);
    vt::ClockSetAutoAdvance(true);
    host = std::make_unique<PlayedHost>(pair.far);
    host->Start([&peerSide](const std::string& all, size_t fresh) {
      return peerSide.Feed(all.substr(all.size() - fresh));
    });
    screen->Key(ui::key::kF6);
    screen->Run();
    return w;
  }

  TempDir dir;
};

TEST_F(TerminalTransferTest, DownloadReceivesTheBatchAndGivesTheTerminalBack) {
  peer::Sender sender({{"menu.txt", "from the menu"}, {"more.bin", std::string(3000, 'z')}});
  TerminalWindow* w = OpenWithPeer(sender);
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(w->IsFront());
  screen->Type("d");
  screen->Run();
  ASSERT_TRUE(screen->Find("Download protocol"));
  screen->Alt('O');  // the configured protocol, marked
  screen->Run();
  EXPECT_EQ(TempDir::Read(dir.Path() + "/MENU.TXT"), "from the menu");
  EXPECT_EQ(TempDir::Read(dir.Path() + "/MORE.BIN"), std::string(3000, 'z'));
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_TRUE(w->IsFront());
  EXPECT_TRUE(TerminalModeActive);
  host->Stop();  // before the peer it reads into goes
}

TEST_F(TerminalTransferTest, UploadAsksForTheFileAndSendsIt) {
  TempDir::Write("out.txt", "to the host");
  peer::Receiver receiver('C');
  TerminalWindow* w = OpenWithPeer(receiver);
  ASSERT_NE(w, nullptr);
  screen->Type("u");
  screen->Run();
  ASSERT_TRUE(screen->Find("Upload protocol"));
  screen->Alt('O');
  screen->Run();
  ASSERT_NE(WindowRegistry[kFileAllocationSlot], nullptr);
  screen->Type("out.txt");
  // The receiver asks once the sender first waits for it: sent earlier, the sender's
  // purge of old input would take it.
  std::atomic<bool> asked{false};
  const int source = vt::ClockAddBusySource([&] {
    if (asked.exchange(true)) return false;
    pair.far->Write(receiver.Begin());
    return true;
  });
  screen->Alt('O');
  screen->Run();
  vt::ClockRemoveBusySource(source);
  ASSERT_EQ(receiver.files.size(), 1u);
  EXPECT_EQ(receiver.files[0].data, "to the host");
  EXPECT_EQ(WindowRegistry[kFileAllocationSlot], nullptr);
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  EXPECT_TRUE(w->IsFront());
  host->Stop();
}

}  // namespace
