/*
 * Checks which device LineOpenForPort hands out. One set with LineUseDevice is returned until it
 * is cleared; otherwise VANTREL_DEVICE selects the virtual modem or a tty path, with the modem as
 * default. Both settings are shared by the whole process, so the fixture clears them after each
 * test.
 */
#include "platform/line/LineSelect.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace vt {
namespace {

// Only its identity matters here: the tests compare the pointer and never send data through it.
class NullLine : public LineDevice {
 public:
  int Fd() const override { return -1; }
  size_t Read(uint8_t*, size_t) override { return 0; }
  size_t Write(const uint8_t*, size_t n) override { return n; }
  void SetControl(bool, bool) override {}
  LineStatus Status() override { return {}; }
  bool TakeBreak() override { return false; }
  void SetLine(const LineSettings&) override {}
  std::string Describe() const override { return "null"; }
};

class LineSelectTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so no setting leaks into the next test.
  void TearDown() override {
    LineUseDevice(nullptr);
    unsetenv("VANTREL_DEVICE");
  }
};

TEST_F(LineSelectTest, OverrideHoldsUntilCleared) {
  auto device = std::make_shared<NullLine>();
  LineUseDevice(device);
  std::string why;
  EXPECT_EQ(LineOpenForPort(0x3F8, &why), device);
  EXPECT_EQ(LineOpenForPort(0x3F8, &why), device);  // re-opening the port finds it again
  LineUseDevice(nullptr);
  unsetenv("VANTREL_DEVICE");
  auto chosen = LineOpenForPort(0x3F8, &why);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->Describe(), "virtual modem");
}

TEST_F(LineSelectTest, ModemIsTheDefaultAndShared) {
  std::string why;
  unsetenv("VANTREL_DEVICE");
  auto a = LineOpenForPort(0x3F8, &why);
  // The capital M shows that case is ignored, and the other port address still yields the same
  // modem.
  setenv("VANTREL_DEVICE", "Modem", 1);
  auto b = LineOpenForPort(0x2F8, &why);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Describe(), "virtual modem");
}

TEST_F(LineSelectTest, PathOpensATtyOrSaysWhyNot) {
  std::string why;
  setenv("VANTREL_DEVICE", "/dev/no-such-serial-port", 1);
  EXPECT_FALSE(LineOpenForPort(0x3F8, &why));
  EXPECT_EQ(why, "/dev/no-such-serial-port: no such device");

  // A pseudo-terminal serves as a real tty. Its slave side can be opened only after grantpt and
  // unlockpt.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  std::string path = ptsname(master);
  setenv("VANTREL_DEVICE", path.c_str(), 1);
  auto tty = LineOpenForPort(0x3F8, &why);
  ASSERT_TRUE(tty) << why;
  EXPECT_EQ(tty->Describe(), path);
  // The slave is released before its master closes, so the device never sees a hang-up.
  tty.reset();
  close(master);
}

}  // namespace
}  // namespace vt
