/*
 * Checks an in-memory serial line whose two ends, device and far, pass bytes, breaks and control
 * signals to each other. What one end writes makes the other end's descriptor readable until it
 * has been taken, so a poll loop can sleep on it. The last test swaps in the test clock to check a
 * timed wait.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include "platform/clock/Clock.h"
#include "platform/line/MemoryLine.h"

namespace {

// A timeout of 0 samples the level without waiting.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(MemoryLine, BytesBothWaysAndTheDeviceFdLevel) {
  auto pair = vt::MemoryLinePair::Create();
  EXPECT_FALSE(Readable(pair.device->Fd()));
  pair.far->Write("hello");
  EXPECT_TRUE(Readable(pair.device->Fd()));
  uint8_t buf[8];
  EXPECT_EQ(pair.device->Read(buf, 3), 3u);
  // Two of the five bytes are left, so a partial read must not clear the level.
  EXPECT_TRUE(Readable(pair.device->Fd()));
  EXPECT_EQ(pair.device->Read(buf, 8), 2u);
  EXPECT_FALSE(Readable(pair.device->Fd()));

  EXPECT_FALSE(Readable(pair.far->Fd()));
  pair.device->Write(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_TRUE(Readable(pair.far->Fd()));
  EXPECT_EQ(pair.far->ReadAll(), "abc");
  EXPECT_FALSE(Readable(pair.far->Fd()));
}

TEST(MemoryLine, BreakKeepsItsPlaceInTheStream) {
  auto pair = vt::MemoryLinePair::Create();
  pair.far->Write("ab");
  pair.far->SendBreak();
  pair.far->Write("cd");
  uint8_t buf[8];
  // The break is queued behind "ab", so it cannot be taken until those bytes are read.
  EXPECT_FALSE(pair.device->TakeBreak());
  EXPECT_EQ(pair.device->Read(buf, 8), 2u);  // stops at the break
  EXPECT_EQ(buf[1], 'b');
  EXPECT_TRUE(pair.device->TakeBreak());
  EXPECT_FALSE(pair.device->TakeBreak());
  EXPECT_EQ(pair.device->Read(buf, 8), 2u);
  EXPECT_EQ(buf[0], 'c');
}

TEST(MemoryLine, ControlAndStatusLines) {
  auto pair = vt::MemoryLinePair::Create();
  pair.device->SetControl(true, false);
  EXPECT_TRUE(pair.far->Dtr());
  EXPECT_FALSE(pair.far->Rts());
  EXPECT_FALSE(pair.device->Status().dcd);
  EXPECT_TRUE(pair.device->Status().cts);
  pair.far->SetDcd(true);
  pair.far->SetCts(false);
  EXPECT_TRUE(Readable(pair.device->Fd()));  // a status change wakes the reader
  EXPECT_TRUE(pair.device->Status().dcd);
  EXPECT_FALSE(pair.device->Status().cts);
  pair.far->Close();
  EXPECT_FALSE(pair.device->Status().dcd);
  // After the close, written bytes are dropped, not kept for a later read.
  pair.device->Write(reinterpret_cast<const uint8_t*>("x"), 1);
  EXPECT_EQ(pair.far->ReadAll(), "");
}

TEST(MemoryLine, WaitForBytesEndsAtItsDeadline) {
  vt::ClockUseTestClock(0);
  // With auto-advance the wait moves the clock itself, so 91 ticks pass without real delay and the
  // end time is exact.
  vt::ClockSetAutoAdvance(true);
  auto pair = vt::MemoryLinePair::Create();
  EXPECT_FALSE(pair.far->WaitForBytes(1, vt::ClockMonoTicks() + 91));
  EXPECT_EQ(vt::ClockMonoTicks(), 91u);
  pair.device->Write(reinterpret_cast<const uint8_t*>("xy"), 2);
  EXPECT_TRUE(pair.far->WaitForBytes(2, vt::ClockMonoTicks() + 91));
  // The clock is shared by the process, so later tests need the real one back.
  vt::ClockUseRealClock();
}

}  // namespace
