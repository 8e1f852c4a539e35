/*
 * Drives the models of a PC serial chip and of the interrupt controller through their registers,
 * as a driver would. Receive, ReceiveBreak, SetModemStatus and TakeTransmit play the line side,
 * while Read and Write play the processor side. Several reads have side effects that clear a
 * condition, so the order of the expectations is part of the tests.
 */
#include <gtest/gtest.h>

#include "platform/pc/Pic.h"
#include "platform/pc/Uart.h"

namespace {

using namespace vt::uart;
using vt::Uart;
using vt::UartKind;

TEST(UartModel, NothingAtTheAddressReadsAllOnes) {
  Uart u(UartKind::None);
  for (int reg = 0; reg < 8; ++reg) EXPECT_EQ(u.Read(reg), 0xFF) << reg;
  EXPECT_NE(u.Read(kIir) & 0x30, 0);  // what the driver's presence test looks for
}

// The 8250 keeps no scratch value, the 16450 does but has no FIFO, and the 16550 has both and
// reports an enabled FIFO in the top two identification bits.
TEST(UartModel, ScratchAndFifoAnswerPerKind) {
  struct Case {
    UartKind kind;
    bool keepsScratch;
    uint8_t fifoBits;
  };
  for (Case c : {Case{UartKind::U8250, false, 0x00}, Case{UartKind::U16450, true, 0x00},
                 Case{UartKind::U16550, true, 0xC0}}) {
    Uart u(c.kind);
    u.Write(kScratch, 0x41);
    EXPECT_EQ(u.Read(kScratch) == 0x41, c.keepsScratch) << vt::UartKindName(c.kind);
    u.Write(kFcr, 0x87);
    uint8_t iir = u.Read(kIir);
    EXPECT_EQ(iir & 0xC0, c.fifoBits) << vt::UartKindName(c.kind);
    EXPECT_EQ(iir & 0x30, 0);
    u.Write(kFcr, 0x00);
    EXPECT_EQ(u.Read(kIir) & 0xC0, 0);
  }
}

TEST(UartModel, DivisorLatchSharesTheFirstTwoRegisters) {
  Uart u;
  // Bit 7 of the line control register switches the first two registers to the divisor: high byte
  // 0x01 and low byte 0x80 give 0x180 = 384, and 115200 / 384 = 300. Writing 0x1A clears that bit
  // and selects 7 data bits, even parity and 1 stop bit.
  u.Write(kLcr, 0x83);
  u.Write(kIer, 0x01);
  u.Write(kData, 0x80);
  u.Write(kLcr, 0x1A);
  EXPECT_EQ(u.Divisor(), 0x180);
  EXPECT_EQ(u.Read(kIer), 0x00);  // the interrupt enable was not touched
  auto s = u.Settings();
  EXPECT_EQ(s.bitsPerSecond, 300u);
  EXPECT_EQ(s.dataBits, 7);
  EXPECT_EQ(s.parity, 'E');
  EXPECT_EQ(s.stopBits, 1);
}

// Four causes are pending together and the identification register shows the highest first: 06
// line status, 04 data, 02 transmitter, 00 modem status, then 01 for none. A cause has to be
// cleared before the next one shows.
TEST(UartModel, InterruptPrioritiesAndHowEachIsCleared) {
  Uart u(UartKind::U16450);
  u.Write(kMcr, kMcrOut2);
  u.Write(kIer, 0x0F);  // holding register empty: transmitter interrupt at once
  vt::LineStatus lines;
  lines.cts = true;
  u.SetModemStatus(lines);
  uint8_t b = 'x';
  u.Receive(&b, 1);
  u.ReceiveBreak();
  EXPECT_TRUE(u.IrqAsserted());
  EXPECT_EQ(u.Read(kIir), 0x06);
  EXPECT_EQ(u.Read(kLsr) & kLsrBreak, kLsrBreak);
  EXPECT_EQ(u.Read(kIir), 0x04);
  EXPECT_EQ(u.Read(kData), 'x');
  EXPECT_EQ(u.Read(kIir), 0x02);  // reading the identification clears this one
  uint8_t msr = u.Read(kIir);
  EXPECT_EQ(msr, 0x00);
  EXPECT_EQ(u.Read(kMsr), kMsrCts | 0x01);  // delta CTS, cleared by the read
  EXPECT_EQ(u.Read(kMsr), kMsrCts);
  EXPECT_EQ(u.Read(kIir), 0x01);
  EXPECT_FALSE(u.IrqAsserted());
}

TEST(UartModel, InterruptLineNeedsOut2) {
  Uart u;
  u.Write(kIer, 0x02);
  EXPECT_EQ(u.Read(kIir) & 0x0F, 0x02);
  // The identification read above cleared the transmitter interrupt; writing the enable again
  // raises it. Without this the next check would pass whatever OUT2 did.
  u.Write(kIer, 0x02);
  EXPECT_FALSE(u.IrqAsserted());
  u.Write(kMcr, kMcrOut2);
  EXPECT_TRUE(u.IrqAsserted());
}

TEST(UartModel, FifoTriggerLevelAndCharacterTimeOut) {
  Uart u;
  u.Write(kMcr, kMcrOut2);
  u.Write(kIer, 0x01);
  u.Write(kFcr, 0x87);  // trigger at 8
  ASSERT_EQ(u.TriggerLevel(), 8u);
  uint8_t bytes[16] = {};
  u.Receive(bytes, 7);
  EXPECT_FALSE(u.IrqAsserted());  // still arriving, below the trigger
  u.Receive(bytes, 1);
  EXPECT_EQ(u.Read(kIir), 0xC4);
  // Six of eight bytes go, leaving two, which is below the trigger.
  for (int i = 0; i < 6; ++i) u.Read(kData);
  EXPECT_FALSE(u.IrqAsserted());
  u.SetLineIdle(true);
  EXPECT_EQ(u.Read(kIir), 0xCC);  // time-out with bytes below the trigger
  u.Read(kData);
  u.Read(kData);
  EXPECT_EQ(u.Read(kIir), 0xC1);
}

TEST(UartModel, FifoHoldsSixteenThenOverruns) {
  Uart u;
  u.Write(kFcr, 0x01);
  uint8_t bytes[20] = {};
  EXPECT_EQ(u.ReceiveRoom(), 16u);
  // Four of the 20 bytes find no room and set the overrun flag.
  u.Receive(bytes, 20);
  EXPECT_EQ(u.ReceiveRoom(), 0u);
  EXPECT_EQ(u.Read(kLsr) & (kLsrOverrun | kLsrDataReady), kLsrOverrun | kLsrDataReady);
  u.Write(kFcr, 0x03);  // clear the receive FIFO
  EXPECT_EQ(u.Read(kLsr) & kLsrDataReady, 0);
}

TEST(UartModel, TransmitHoldingAndFifo) {
  Uart plain(UartKind::U16450);
  plain.Write(kData, 'a');
  plain.Write(kData, 'b');  // no room: lost
  EXPECT_EQ(plain.Read(kLsr) & kLsrThrEmpty, 0);
  uint8_t out[32];
  EXPECT_EQ(plain.TakeTransmit(out, 32), 1u);
  EXPECT_EQ(out[0], 'a');
  EXPECT_NE(plain.Read(kLsr) & kLsrThrEmpty, 0);

  Uart fifo;
  fifo.Write(kFcr, 0x07);
  for (int i = 0; i < 16; ++i) fifo.Write(kData, static_cast<uint8_t>(i));
  EXPECT_EQ(fifo.TakeTransmit(out, 32), 16u);
  EXPECT_EQ(out[15], 15);
}

TEST(InterruptController, MaskInServiceAndEndOfInterrupt) {
  vt::Pic pic;
  EXPECT_FALSE(pic.CanDeliver(4));  // masked from the start
  pic.Write(0x21, pic.Read(0x21) & ~0x10);
  EXPECT_TRUE(pic.CanDeliver(4));
  pic.Acknowledge(4);
  EXPECT_FALSE(pic.CanDeliver(4));
  pic.Write(0x20, 0x20);
  EXPECT_TRUE(pic.CanDeliver(4));

  pic.Write(0xA1, pic.Read(0xA1) & ~0x08);  // line 11
  EXPECT_TRUE(pic.CanDeliver(11));
  pic.Acknowledge(11);
  EXPECT_FALSE(pic.CanDeliver(11));
  pic.Write(0xA0, 0x20);
  EXPECT_FALSE(pic.CanDeliver(11));  // the cascade line is still in service
  pic.Write(0x20, 0x20);
  EXPECT_TRUE(pic.CanDeliver(11));
}

}  // namespace
