// Zmodem from the terminal window against the simulated host: "SZ -Z" typed at the
// host's prompt starts the download by itself, the files land in the download folder and
// the host's text after the session shows in the terminal.
#include <gmock/gmock.h>

#include "hostlink/RoadFixture.h"
#include "platform/ui/Keys.h"
#include "services/Configuration.h"
#include "support/TempDir.h"
#include "terminal/TerminalWindow.h"

namespace {

class ZmodemRoad : public RoadTest {
 protected:
  // At the host's prompt in the terminal window; downloads go to "down/".
  void ToTerminal(const std::string& faults) {
    Call(faults);
    ToHostMainMenu();
    std::filesystem::create_directory("down");
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/down/",
                  std::filesystem::current_path().c_str());
    Choose('O', 'T');
    ASSERT_TRUE(RunUntil([] { return WindowRegistry[kTerminalSlot] != nullptr; }));
    ASSERT_TRUE(RunUntilShown("Command?"));
  }
  void Type(const std::string& text) {
    screen->Type(text);
    screen->Key('\r');
    screen->Run();
  }
  static std::string Shipped(const std::string& name) {
    return TempDir::Read(std::string(VANTREL_DATA_DIR) + "/demo-bbs/files/tools/" + name);
  }
};

TEST_F(ZmodemRoad, TheHostsStartBeginsTheDownloadAndTheTerminalComesBack) {
  ToTerminal("corruptBlocks=2");
  Type("SZ -Z SAMPLE.BIN CHECKSUM.TXT");
  ASSERT_TRUE(RunUntilShown("Transfer complete: 2 file(s)."));
  EXPECT_EQ(TempDir::Read("down/sample.bin"), Shipped("SAMPLE.BIN"));
  EXPECT_EQ(TempDir::Read("down/checksum.txt"), Shipped("CHECKSUM.TXT"));
  EXPECT_EQ(Front(), Slot(kTerminalSlot));
  // The start sequence never reached the screen.
  EXPECT_FALSE(screen->Find("B00000000"));
}

TEST_F(ZmodemRoad, WithAutoStartOffTheStartIsOnlyText) {
  ToTerminal("");
  Config.zmodemAutoStartOff = 1;
  Type("SZ -Z CHECKSUM.TXT");
  ASSERT_TRUE(RunUntilShown("B00000000"));
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
}

}  // namespace
