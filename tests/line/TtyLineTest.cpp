// The tty device on a pty pair: we hold the master as the far end, the device opens the
// slave by its path as it would open /dev/ttyS0.
#include "platform/line/TtyLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "LineTestUtil.h"

namespace vt {
namespace {

using linetest::Collect;
using linetest::ReadBytes;
using linetest::Send;
using linetest::Signalled;
using linetest::Type;

class TtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    path = ptsname(master);
  }
  void TearDown() override {
    if (master >= 0) close(master);
  }
  std::shared_ptr<TtyLine> OpenLine() {
    std::string why;
    auto line = TtyLine::Open(path, &why);
    EXPECT_TRUE(line) << why;
    return line;
  }
  int master = -1;
  std::string path;
};

TEST_F(TtyLineTest, BytesTravelBothWaysUnchanged) {
  auto line = OpenLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Describe(), path);
  // 0xFF arrives doubled under PARMRK and must come out single; CR and LF untouched.
  Send(master, std::string("hello\r\n\xFF", 8) + std::string(1, '\0') + "end");
  std::string want = std::string("hello\r\n\xFF", 8) + std::string(1, '\0') + "end";
  EXPECT_EQ(Collect(*line, "end"), want);
  EXPECT_FALSE(Signalled(*line));
  std::string out = std::string("world\xFF\r\n", 8);
  Type(*line, out);
  EXPECT_EQ(ReadBytes(master, out.size()), out);
}

TEST_F(TtyLineTest, CarrierIsTheFarEndBeingOpen) {
  auto line = OpenLine();
  ASSERT_TRUE(line);
  LineStatus s = line->Status();
  EXPECT_TRUE(s.dcd);
  EXPECT_TRUE(s.cts);
  line->SetControl(false, false);  // no modem lines on a pty: accepted, no effect
  pollfd st{line->StatusFd(), POLLIN, 0};
  EXPECT_EQ(poll(&st, 1, 0), 0);  // nothing changed yet
  close(master);
  master = -1;
  // The hang-up is signalled on the status fd; reading the status lowers it again.
  EXPECT_EQ(poll(&st, 1, 3000), 1);
  EXPECT_FALSE(line->Status().dcd);
  EXPECT_EQ(poll(&st, 1, 0), 0);
  EXPECT_TRUE(line->Status().cts);
  // A hung-up pty must not leave the fd readable for ever.
  line->Status();
  EXPECT_FALSE(Signalled(*line));
  Type(*line, "into the void");  // taken and dropped, no error
}

TEST_F(TtyLineTest, SecondOpenIsRefusedAsBusyUntilTheFirstCloses) {
  auto first = OpenLine();
  ASSERT_TRUE(first);
  std::string why;
  EXPECT_FALSE(TtyLine::Open(path, &why));
  EXPECT_NE(why.find(path), std::string::npos) << why;
  EXPECT_NE(why.find("busy"), std::string::npos) << why;
  first.reset();
  EXPECT_TRUE(TtyLine::Open(path, &why)) << why;
}

// Someone else's device: a refused open leaves it as it found it.
TEST_F(TtyLineTest, RefusedOpenLeavesSomeoneElsesDeviceAsItWas) {
  int other = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  auto exclusive = [other] {
    int on = -1;
    EXPECT_EQ(ioctl(other, TIOCGEXCL, &on), 0);
    return on;
  };
  std::string why;
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(TtyLine::Open(path, &why));
  EXPECT_NE(why.find("busy"), std::string::npos) << why;
  EXPECT_EQ(exclusive(), 0);

  // Exclusive without a lock (a privileged user's open gets through TIOCEXCL): busy too,
  // and still exclusive afterwards.
  flock(other, LOCK_UN);
  ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
  EXPECT_FALSE(TtyLine::Open(path, &why));
  EXPECT_NE(why.find("busy"), std::string::npos) << why;
  EXPECT_EQ(exclusive(), 1);
  ioctl(other, TIOCNXCL);

  // Our own open is exclusive while it lasts and gives it back at the end.
  auto line = OpenLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(exclusive(), 1);
  line.reset();
  EXPECT_EQ(exclusive(), 0);
  close(other);
}

TEST(TtyLineOpen, MissingOrWrongDevicesSayWhy) {
  std::string why;
  EXPECT_FALSE(TtyLine::Open("/dev/no-such-serial-port", &why));
  EXPECT_EQ(why, "/dev/no-such-serial-port: no such device");
  EXPECT_FALSE(TtyLine::Open("/dev/null", &why));
  EXPECT_EQ(why, "/dev/null: not a serial device or terminal");
}

TEST_F(TtyLineTest, SpeedReachesTheTerminal) {
  auto line = OpenLine();
  ASSERT_TRUE(line);
  LineSettings s;
  s.bitsPerSecond = 2400;
  line->SetLine(s);
  termios tio{};
  ASSERT_EQ(tcgetattr(master, &tio), 0);  // a pty master reports its slave's settings
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B2400));
  EXPECT_TRUE(tio.c_iflag & PARMRK);
  EXPECT_FALSE(tio.c_iflag & (BRKINT | IGNBRK | ISTRIP));
  s.bitsPerSecond = 115200;
  line->SetLine(s);
  ASSERT_EQ(tcgetattr(master, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
}

// A pty forces 8 data bits without parity, so the framing is checked on the settings.
TEST(TtyMakeTermios, FramingFromTheLineSettings) {
  termios base{};
  base.c_iflag = IXON | ISTRIP | BRKINT | ICRNL;
  base.c_oflag = OPOST | ONLCR;
  base.c_lflag = ECHO | ICANON | ISIG;
  LineSettings s;
  s.bitsPerSecond = 9600;
  s.dataBits = 7;
  s.parity = 'E';
  termios t = TtyMakeTermios(base, s);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_TRUE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_iflag & INPCK);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_iflag & PARMRK);
  EXPECT_FALSE(t.c_iflag & (BRKINT | IGNBRK | ISTRIP | IXON | ICRNL));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));

  s.dataBits = 8;
  s.parity = 'N';
  t = TtyMakeTermios(t, s);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_iflag & INPCK);

  s.parity = 'O';
  s.stopBits = 2;
  t = TtyMakeTermios(t, s);
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST(TtySpeed, OddSpeedsTakeTheNearestTerminalSpeed) {
  EXPECT_EQ(TtySpeedConstant(9600), static_cast<unsigned>(B9600));
  EXPECT_EQ(TtySpeedConstant(23040), static_cast<unsigned>(B19200));  // divisor 5
  EXPECT_EQ(TtySpeedConstant(1200), static_cast<unsigned>(B1200));
  EXPECT_EQ(TtySpeedConstant(0), static_cast<unsigned>(B300));
  EXPECT_EQ(TtySpeedConstant(1000000), static_cast<unsigned>(B230400));
}

}  // namespace
}  // namespace vt
