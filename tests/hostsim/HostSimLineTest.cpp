// The test harness: the host on the far end of a memory line pair.
#include <gmock/gmock.h>
#include <poll.h>

#include <chrono>

#include "platform/clock/Clock.h"
#include "support/HostSimLine.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;

// The program's side: reads until `want` arrived or 5 real seconds (a failure only).
std::string ReadUntil(vt::LineDevice& device, const std::string& want) {
  // Gathers all that arrives, so the result may run on past `want`; after the 5 seconds it returns
  // what it has and the caller's check fails.
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
    uint8_t buf[256];
    size_t n = device.Read(buf, sizeof buf);
    if (n > 0) {
      got.append(reinterpret_cast<char*>(buf), n);
      continue;
    }
    pollfd p{device.Fd(), POLLIN, 0};
    // Waits at most 50 ms at a time, so the end time is looked at even when no byte comes.
    poll(&p, 1, 50);
  }
  return got;
}

void Write(vt::LineDevice& device, const std::string& s) {
  device.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

uint64_t Soon() {
  // 91 ticks at 18.2 a second are 5 seconds, as long as ReadUntil waits.
  return vt::ClockMonoTicks() + 91;
}

TEST(HostSimLine, CallUpProbeNoticesAndDtrEndsIt) {
  auto pair = vt::MemoryLinePair::Create();
  // The first flag is DTR, the second RTS; both are up before the host starts, so it may send at
  // once.
  pair.device->SetControl(true, true);
  HostSimLine host(pair.far);
  EXPECT_THAT(ReadUntil(*pair.device, "ge #"), HasSubstr("Select language"));
  EXPECT_TRUE(pair.device->Status().dcd);
  Write(*pair.device, "\033[0t\b\b\b\b");
  EXPECT_THAT(ReadUntil(*pair.device, "\x02"), HasSubstr("\x01ORV145a\x02"));
  // The host runs apart from the test, so its state is waited for and not read straight away.
  EXPECT_TRUE(host.WaitUntil([](const HostSimLine& h) { return h.FrontEnd(); }, Soon()));
  host.SendNotice(Notice::TimeWarning, "5");
  // The literal is split because a hex escape takes all the hex digits that follow: \x035 would be
  // the one character 5, and the \x03 before the value would be lost.
  EXPECT_THAT(ReadUntil(*pair.device,
                        "\x01TXT76\x03"
                        "5\x02"),
              HasSubstr("TXT76"));
  Write(*pair.device, "\r");
  EXPECT_TRUE(host.WaitUntil([](const HostSimLine& h) { return h.Prompt() == 149; }, Soon()));
  EXPECT_EQ(host.Received(), "\033[0t\b\b\b\b\r");
  pair.device->SetControl(false, true);  // the program hangs up
  EXPECT_TRUE(host.WaitUntil([](const HostSimLine& h) { return !h.Online(); }, Soon()));
  EXPECT_FALSE(pair.device->Status().dcd);
}

TEST(HostSimLine, RtsLowHoldsTheHostsOutput) {
  auto pair = vt::MemoryLinePair::Create();
  pair.device->SetControl(true, true);
  HostSimLine host(pair.far);
  // The opening question is taken off the line first, or the empty read below would find it.
  ReadUntil(*pair.device, "ge #");
  pair.device->SetControl(true, false);
  Write(*pair.device, "\033[0t\b\b\b\b");
  // Front-end mode shows that the host has handled the probe; without this wait the empty read
  // would prove nothing.
  ASSERT_TRUE(host.WaitUntil([](const HostSimLine& h) { return h.FrontEnd(); }, Soon()));
  uint8_t buf[64];
  EXPECT_EQ(pair.device->Read(buf, sizeof buf), 0u);  // answered, but held back
  pair.device->SetControl(true, true);
  EXPECT_THAT(ReadUntil(*pair.device, "\x02"), HasSubstr("ORV145a"));
}

TEST(HostSimLine, PlaysTheModemBeforeTheCall) {
  auto pair = vt::MemoryLinePair::Create();
  pair.device->SetControl(true, true);
  HostSimLine::Options options;
  options.answerModem = true;
  HostSimLine host(pair.far, options);
  Write(*pair.device, "ATZ\r");
  EXPECT_THAT(ReadUntil(*pair.device, "OK"), HasSubstr("OK"));
  EXPECT_FALSE(host.Connected());
  Write(*pair.device, "ATDT DEMO\r");
  // Reads on to the language question, since stopping at CONNECT could miss it.
  std::string after = ReadUntil(*pair.device, "ge #");
  EXPECT_THAT(after, HasSubstr("CONNECT 9600"));
  EXPECT_THAT(after, HasSubstr("Select language"));
  EXPECT_TRUE(host.Connected());
}

TEST(HostSimLine, FaultTextReachesTheHost) {
  auto pair = vt::MemoryLinePair::Create();
  pair.device->SetControl(true, true);
  HostSimLine host(pair.far, "dropAt=graphics");
  ReadUntil(*pair.device, "ge #");
  // Enter answers the language question and leads to the graphics question, where the fault drops
  // the line though DTR is still up.
  Write(*pair.device, "\r");
  EXPECT_TRUE(host.WaitUntil([](const HostSimLine& h) { return !h.Online(); }, Soon()));
  EXPECT_FALSE(pair.device->Status().dcd);
}

}  // namespace
}  // namespace hostsim
