#include <vector>

#include "SerialFixture.h"

namespace {

// Since 13 is odd, the sequence runs through all 256 byte values before it repeats, so zero and
// control bytes are covered and a lost or swapped byte shows. Seed 1 starts 1, 14, 27.
std::string Pattern(size_t n, int seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 13 + seed) & 0xFF);
  return s;
}

class ReceiveKindTest : public SerialTest, public ::testing::WithParamInterface<vt::UartKind> {};

TEST_P(ReceiveKindTest, BytesArriveInOrder) {
  Open(GetParam());
  std::string sent = Pattern(3000, 1);
  Receive(sent, 3000);
  std::vector<uint8_t> got(3000);
  size_t n = 0;
  // Ends on the first 0. Once all 3000 bytes are in, the size passed is 0 as well, so the call
  // never gets room past the vector's end.
  while (uint16_t k = SerialReadBlock(got.data() + n, static_cast<uint16_t>(got.size() - n))) {
    n += k;
  }
  EXPECT_EQ(std::string(got.begin(), got.begin() + static_cast<long>(n)), sent);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReceiveKindTest,
                         ::testing::Values(vt::UartKind::U16550, vt::UartKind::U16450,
                                           vt::UartKind::U8250));

TEST_F(SerialTest, GetCharOnEmptyRingReturnsMinusOne) {
  Open();
  EXPECT_EQ(SerialGetChar(), -1);
  Receive("A", 1);
  EXPECT_EQ(SerialGetChar(), 'A');
  EXPECT_EQ(SerialGetChar(), -1);
}

TEST_F(SerialTest, ReadLeavesRoomForTheTerminatingZero) {
  Open();
  Receive(Pattern(150, 2), 150);
  uint8_t buf[200];
  buf[0] = 0xEE;
  EXPECT_EQ(SerialRead(buf, 1), 0);
  EXPECT_EQ(buf[0], 0xEE);  // size 1 writes nothing
  // Size 100 yields 99 bytes plus the zero at index 99, which leaves 150 - 99 = 51 in the ring.
  EXPECT_EQ(SerialRead(buf, 100), 99);
  EXPECT_EQ(buf[99], 0);
  EXPECT_EQ(std::string(buf, buf + 99), Pattern(150, 2).substr(0, 99));
  EXPECT_EQ(SerialRxPending(), 51);
  EXPECT_EQ(SerialRead(buf, 100), 51);
  // An empty ring still gets its terminating zero, unlike the size 1 call above.
  EXPECT_EQ(SerialRead(buf, 100), 0);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(SerialTest, ReadStopsAtTheEndOfTheRingThenContinues) {
  Open();
  std::vector<uint8_t> buf(4096);
  // Filling and draining 4000 bytes moves the ring position to 4000 of 4096. The next 200 bytes
  // then wrap: 96 up to the end, 104 from the start.
  Receive(Pattern(4000, 3), 4000);
  size_t n = 0;
  while (uint16_t k = SerialReadBlock(buf.data(), 4096)) n += k;
  ASSERT_EQ(n, 4000u);
  std::string wrapped = Pattern(200, 4);
  Receive(wrapped, 200);
  // A count below the size asked for does not mean the ring is empty; a caller has to read again
  // for the wrapped part.
  EXPECT_EQ(SerialRead(buf.data(), 300), 96);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 96), wrapped.substr(0, 96));
  EXPECT_EQ(SerialRead(buf.data(), 300), 104);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 104), wrapped.substr(96));
}

TEST_F(SerialTest, RtsDropsAtHighWaterAndReturnsAtLowWater) {
  Open();
  // Without this wait the later check that RTS is down at the far end could pass because it had
  // not come up yet.
  ASSERT_TRUE(Eventually([&] { return pair.far->Rts(); }));
  // The two marks differ so that RTS does not flap: it drops on reaching 4063 bytes and returns
  // only below 3968. At 3968 it is still down, at 3967 it is up.
  Receive(Pattern(4062, 5), 4062);
  EXPECT_FALSE(SerialRtsDropped());
  Receive("x", 4063);
  EXPECT_TRUE(SerialRtsDropped());
  EXPECT_TRUE(Eventually([&] { return !pair.far->Rts(); }));

  while (SerialRxPending() > 3968) ASSERT_NE(SerialGetChar(), -1);
  EXPECT_TRUE(SerialRtsDropped());
  uint8_t one;
  EXPECT_EQ(SerialReadBlock(&one, 1), 1);
  EXPECT_EQ(SerialRxPending(), 3967);
  EXPECT_FALSE(SerialRtsDropped());
  EXPECT_TRUE(Eventually([&] { return pair.far->Rts(); }));
}

// The program's thread may wait on the device itself and serve the line; while RTS is
// down the device stays readable, and a poller offered its fd then would never sleep.
TEST_F(SerialTest, AProgramThreadIsOfferedTheLineOnlyWhileItTakesInput) {
  Open();
  ASSERT_TRUE(Eventually([&] { return pair.far->Rts(); }));
  EXPECT_GE(vt::PcLineFd(), 0);
  const std::string sent = Pattern(6000, 7);
  pair.far->Write(sent);
  ASSERT_TRUE(Eventually([&] { return !pair.far->Rts(); }));
  EXPECT_EQ(vt::PcLineFd(), -1);
  std::string got;
  ASSERT_TRUE(Eventually([&] {
    uint8_t buf[512];
    while (uint16_t k = SerialReadBlock(buf, sizeof buf)) got.append(buf, buf + k);
    vt::PcServeLine();
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent);
  EXPECT_GE(vt::PcLineFd(), 0);
}

TEST_F(SerialTest, FarEndStopsWhileRtsIsDownAndNothingIsLost) {
  Open();
  std::string sent = Pattern(6000, 6);
  // Nothing is read until RTS is down, so the 6000 bytes cannot fit. The 4096 - 4063 = 33 places
  // above the high water mark take what still arrives after the drop.
  pair.far->Write(sent);
  ASSERT_TRUE(Eventually([&] { return !pair.far->Rts(); }));
  ASSERT_TRUE(Eventually([] { return SerialRxPending() >= 4063; }));
  EXPECT_LE(SerialRxPending(), 4096);
  std::string got;
  // Draining happens inside the condition because each drain lets RTS rise and more bytes come;
  // `got` keeps growing from one try to the next.
  ASSERT_TRUE(Eventually([&] {
    uint8_t buf[512];
    while (uint16_t k = SerialReadBlock(buf, sizeof buf)) got.append(buf, buf + k);
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent);
}

TEST_F(SerialTest, BreakLeavesOnlyCtrlKAndEmptiesTheTransmitRing) {
  Open();
  pair.far->SetCts(false);
  ASSERT_TRUE(Eventually([] { return SerialPort.cts == 0; }));
  SerialWrite(reinterpret_cast<const uint8_t*>("queued"), 6);
  EXPECT_EQ(SerialTxPending(), 6);
  Receive("before", 6);
  pair.far->SendBreak();
  // With CTS off the six bytes cannot have been sent, so an empty transmit ring shows that the
  // break has been handled.
  ASSERT_TRUE(Eventually([] { return SerialTxPending() == 0; }));
  EXPECT_EQ(SerialGetChar(), 0x0B);
  EXPECT_EQ(SerialGetChar(), -1);
  // Bytes after the break follow it.
  Receive("after", 5);
  uint8_t buf[8];
  EXPECT_EQ(SerialRead(buf, sizeof buf), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "after");
}

TEST_F(SerialTest, FlushInputEmptiesTheRingAndReleasesRts) {
  Open();
  Receive(Pattern(4063, 7), 4063);
  ASSERT_TRUE(SerialRtsDropped());
  // With the ring emptied no later read would cross the low water mark, so the flush has to raise
  // RTS itself.
  SerialFlushInput();
  EXPECT_EQ(SerialRxPending(), 0);
  EXPECT_EQ(SerialGetChar(), -1);
  EXPECT_FALSE(SerialRtsDropped());
  EXPECT_TRUE(Eventually([&] { return pair.far->Rts(); }));
}

TEST_F(SerialTest, CarrierFollowsTheFarEnd) {
  Open();
  EXPECT_EQ(SerialCarrier(), 0);
  pair.far->SetDcd(true);
  EXPECT_TRUE(Eventually([] { return SerialCarrier() == 0x80; }));
  EXPECT_EQ(SerialCarrierCheck(), 1);
}

// A host's last words before it hangs up are in the ring by the time the carrier reads low.
TEST_F(SerialTest, BytesSentBeforeTheDropArriveBeforeTheCarrierGoes) {
  Open();
  pair.far->SetDcd(true);
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0x80; }));
  const std::string last(200, 'x');
  // Data and carrier race each other across threads, so one good round could be luck. The count is
  // checked without waiting, as bytes arriving late would be the failure.
  for (int round = 0; round < 20; ++round) {
    pair.far->Write(last);
    pair.far->SetDcd(false);
    ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
    EXPECT_EQ(SerialRxPending(), last.size()) << "round " << round;
    SerialFlushInput();
    pair.far->SetDcd(true);
    ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0x80; }));
  }
}

// A quiet line leaves the hardware thread asleep: the memory line signals its modem
// lines, so nothing polls them, and a change still wakes it at once.
TEST_F(SerialTest, AQuietLineLeavesTheHardwareThreadAsleep) {
  Open();
  pair.far->SetDcd(true);
  ASSERT_TRUE(Eventually([] { return SerialCarrier() == 0x80; }));
  uint64_t seen = vt::PcLineWakeups();
  // Settled once two looks agree that lie further apart than the hardware thread leaves
  // the line to a program thread after it served it (133 ms at 9600 bit/s): that thread
  // looks once more when the hold ends.
  for (int i = 0; i < 10; ++i) {
    vt::ClockSleepRealMillis(200);
    uint64_t now = vt::PcLineWakeups();
    if (now == seen) break;
    seen = now;
  }
  // No real time-out is waited for here: this is the window in which a 100 ms poll of
  // the lines would have woken the thread three times.
  vt::ClockSleepRealMillis(350);
  EXPECT_EQ(vt::PcLineWakeups(), seen);
  pair.far->SetDcd(false);
  EXPECT_TRUE(Eventually([] { return SerialCarrier() == 0; }));
  EXPECT_GT(vt::PcLineWakeups(), seen);
}

TEST_F(SerialTest, CarrierCheckGivesUpAndFlushesWhenCarrierStaysAway) {
  vt::ClockUseTestClock(1000);
  vt::ClockSetAutoAdvance(true);
  Open();
  // CTS is held off so that "abc" stays queued; the transmit ring can then be empty at the end
  // only through the flush.
  pair.far->SetCts(false);
  ASSERT_TRUE(Eventually([] { return SerialPort.cts == 0; }));
  SerialWrite(reinterpret_cast<const uint8_t*>("abc"), 3);
  Receive("xyz", 3);
  uint64_t start = vt::ClockMonoTicks();
  EXPECT_EQ(SerialCarrierCheck(), 0);
  // 1.5 s at 18.2 ticks a second is about 27 ticks; 25 leaves room for rounding.
  EXPECT_GE(vt::ClockMonoTicks() - start, 25u);  // 15 pauses of 100 ms
  EXPECT_EQ(SerialRxPending(), 0);
  EXPECT_EQ(SerialTxPending(), 0);
}

}  // namespace
