// Register model of an 8250-family UART: eight registers at base+0..7, the divisor
// latch, receive and transmit FIFOs (16550), line and modem status with their delta
// bits, and the interrupt identification with its priorities. The class is pure state:
// the machine (Pc.h) moves bytes between it and the line device and delivers its
// interrupt line. Not thread-safe; the machine serialises every access.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/line/LineDevice.h"

namespace vt {

enum class UartKind {
  None,    // nothing answers at the address: every read is 0xFF
  U8250,   // no FIFO, no scratch register
  U16450,  // no FIFO, scratch register
  U16550,  // 16-byte FIFOs with receive trigger levels
};

const char* UartKindName(UartKind kind);

// Register offsets and bits the driver and the tests use.
namespace uart {
constexpr int kData = 0, kIer = 1, kIir = 2, kFcr = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6,
              kScratch = 7;
constexpr uint8_t kLsrDataReady = 0x01, kLsrOverrun = 0x02, kLsrBreak = 0x10, kLsrThrEmpty = 0x20,
                  kLsrTxEmpty = 0x40;
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08, kMcrLoop = 0x10;
constexpr uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrRi = 0x40, kMsrDcd = 0x80;
constexpr size_t kFifoSize = 16;
}  // namespace uart

class Uart {
 public:
  explicit Uart(UartKind kind = UartKind::U16550);

  UartKind Kind() const { return kind_; }
  uint8_t Read(int reg);
  void Write(int reg, uint8_t value);
  // Reads of the receive buffer in a row: up to max queued bytes, as many reads of the
  // data register would give them. 0 with the divisor latch open.
  size_t ReadRun(uint8_t* dst, size_t max);
  // Writes of the holding register in a row, as far as the transmitter has room; the
  // bytes not taken are not lost, they are left to the caller. 0 with the latch open.
  size_t WriteRun(const uint8_t* src, size_t n);

  // Line side, used by the machine.
  size_t ReceiveRoom() const;  // bytes the receiver takes without overrun
  void Receive(const uint8_t* bytes, size_t n);
  void ReceiveBreak();
  // Nothing more is arriving for now: a FIFO below its trigger level reports its
  // character time-out, as after four idle character times.
  void SetLineIdle(bool idle);
  size_t ReceiveQueued() const { return rx_.size; }
  size_t TransmitPending() const { return tx_.size; }
  // Moves up to max queued bytes onto the wire; the holding register empties.
  size_t TakeTransmit(uint8_t* dst, size_t max);
  void SetModemStatus(const LineStatus& status);

  bool IrqAsserted() const;  // OUT2 on and an enabled interrupt pending
  bool Dtr() const { return (mcr_ & uart::kMcrDtr) != 0; }
  bool Rts() const { return (mcr_ & uart::kMcrRts) != 0; }
  LineSettings Settings() const;
  bool FifoEnabled() const { return fifoOn_; }
  size_t TriggerLevel() const;
  uint16_t Divisor() const { return divisor_; }
  uint8_t Lcr() const { return lcr_; }
  // Counts register accesses and line events; the machine uses it to see progress.
  uint64_t Activity() const { return activity_; }

 private:
  // A FIFO of at most kFifoSize bytes (one when the FIFOs are off).
  struct Fifo {
    uint8_t bytes[uart::kFifoSize] = {};
    size_t head = 0, size = 0;
    bool empty() const { return size == 0; }
    void clear() { head = size = 0; }
    void push(uint8_t b) { bytes[(head + size++) % uart::kFifoSize] = b; }
    uint8_t pop();
    size_t take(uint8_t* dst, size_t max);
    size_t put(const uint8_t* src, size_t n, size_t cap);
  };

  uint8_t Identify() const;
  bool ReceivePending() const;
  size_t Capacity() const { return fifoOn_ ? uart::kFifoSize : 1; }

  UartKind kind_;
  uint16_t divisor_ = 12;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, lsrErrors_ = 0, scratch_ = 0, fcr_ = 0;
  uint8_t msr_ = 0;  // current lines (high nibble) and deltas (low nibble)
  bool fifoOn_ = false;
  bool lineIdle_ = true;
  bool thrInterrupt_ = false;  // transmitter-empty interrupt waiting to be identified
  Fifo rx_;
  Fifo tx_;
  uint64_t activity_ = 0;
};

}  // namespace vt
