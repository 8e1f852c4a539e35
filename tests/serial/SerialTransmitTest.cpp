/*
 * Exercises the transmit side, mostly with CTS held off so that queued bytes stay in the ring and
 * can be counted, then with CTS back on to see what reaches the far end. The other cases write to
 * a port with CTS on, or to one that was never opened.
 */
#include <atomic>
#include <thread>

#include "SerialFixture.h"

namespace {

void Queue(size_t n) {
  std::string bytes(n, 'q');
  SerialWrite(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(n));
}

class CtsHeldTest : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    Open();
    pair.far->SetCts(false);
    // A byte queued before the port has noticed CTS going off could still leave and upset the
    // counts.
    ASSERT_TRUE(Eventually([] { return SerialPort.cts == 0; }));
  }
};

TEST_F(CtsHeldTest, NothingLeavesWhileCtsIsOff) {
  SerialPutChar('a');
  Queue(10);
  EXPECT_EQ(SerialTxPending(), 11);
  EXPECT_EQ(vt::PortIn(kCom1 + 1), 0x0D);  // the transmitter was not started
  EXPECT_EQ(pair.far->Pending(), 0u);
}

TEST_F(CtsHeldTest, WaitRoomReturnsAtOnceWhileTheBytesFit) {
  // 1947 queued and 100 wanted make 2047, the most that still fits. One byte more, as in the next
  // test, has to wait.
  Queue(2047 - 100);
  SerialWaitRoom(100);
  EXPECT_EQ(SerialTxPending(), 1947);
}

TEST_F(CtsHeldTest, WaitRoomWaitsUntilCtsReturnsAndTheBytesGoOut) {
  Queue(2048 - 100);
  std::atomic<bool> started{false}, returned{false};
  std::thread waiter([&] {
    started = true;
    SerialWaitRoom(100);
    returned = true;
  });
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  // A waiter that wrongly returns does so at once; give it a moment to show it.
  EXPECT_FALSE(Eventually([&] { return returned.load(); }, 20));
  EXPECT_EQ(pair.far->Pending(), 0u);
  pair.far->SetCts(true);
  EXPECT_TRUE(Eventually([&] { return returned.load(); }));
  waiter.join();
  EXPECT_EQ(FarReceives(1948).size(), 1948u);
}

TEST_F(CtsHeldTest, WaitTicksKeepsTheTransmitterGoing) {
  vt::ClockUseTestClock(0);
  Queue(500);
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    WaitTicks(5);
    done = true;
  });
  pair.far->SetCts(true);
  // The bytes leave while the wait is still running: only the kick inside it can start them.
  EXPECT_EQ(FarReceives(500).size(), 500u);
  EXPECT_FALSE(done.load());
  // The test clock stands still until this call, so the wait cannot have ended earlier. The bytes
  // received above show it was already under way, so these 5 ticks count towards it.
  vt::ClockAdvance(5);
  waiter.join();
}

TEST_F(CtsHeldTest, FlushOutputEmptiesTheRingAndStopsTheTransmitter) {
  Queue(300);
  SerialFlushOutput();
  EXPECT_EQ(SerialTxPending(), 0);
  // Bit 0x02, the UART's transmitter empty interrupt, is clear in 0x0D.
  EXPECT_EQ(vt::PortIn(kCom1 + 1), 0x0D);
  // A lone "z" shows both that the 300 flushed bytes are gone and that the transmitter starts
  // again after a flush.
  pair.far->SetCts(true);
  SerialPutChar('z');
  SerialDrain();
  EXPECT_EQ(FarReceives(1), "z");
}

TEST_F(SerialTest, WriteOfTheWholeRingOrMoreStillGoesOut) {
  Open();
  std::string big(5000, 'b');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  // 5000 bytes are more than the ring takes, so the write must wait for room on the way.
  SerialWrite(reinterpret_cast<const uint8_t*>(big.data()), static_cast<uint16_t>(big.size()));
  SerialDrain();
  EXPECT_EQ(FarReceives(big.size()), big);
}

TEST_F(SerialTest, ZeroLengthWriteDoesNothing) {
  Open();
  SerialWrite(nullptr, 0);
  EXPECT_EQ(SerialTxPending(), 0);
}

TEST_F(SerialTest, ClosedPortSwallowsWritesWithoutCrashing) {
  SerialPutChar('x');
  SerialWrite(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(SerialGetChar(), -1);
  EXPECT_EQ(SerialTxPending(), 0);
}

}  // namespace
