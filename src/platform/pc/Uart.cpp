/*
 * Models the UART's registers over two byte rings: the program side reads and writes registers,
 * while the machine feeds received bytes in and takes transmitted bytes out. No handler is called
 * from here; IrqAsserted works out the interrupt line afresh from the enable bits, the queues and
 * the latched causes. The activity count lets the machine tell a handler that touched the chip
 * from one that did nothing. The machine makes these calls with its bus lock held.
 */
#include "platform/pc/Uart.h"

#include <algorithm>
#include <cstring>

namespace vt {

using namespace uart;

const char* UartKindName(UartKind kind) {
  switch (kind) {
    case UartKind::None:
      return "none";
    case UartKind::U8250:
      return "8250";
    case UartKind::U16450:
      return "16450";
    case UartKind::U16550:
      return "16550";
  }
  return "?";
}

// The ring must not be empty: size is unsigned and would wrap.
uint8_t Uart::Fifo::pop() {
  uint8_t b = bytes[head];
  head = (head + 1) % kFifoSize;
  --size;
  return b;
}

size_t Uart::Fifo::take(uint8_t* dst, size_t max) {
  size_t n = std::min(max, size);
  // A run that passes the end of the ring is copied in two pieces: with head two short of the end
  // and five bytes to take, two come from the end and three from the start.
  size_t first = std::min(n, kFifoSize - head);
  std::memcpy(dst, bytes + head, first);
  std::memcpy(dst + first, bytes, n - first);
  head = (head + n) % kFifoSize;
  size -= n;
  return n;
}

size_t Uart::Fifo::put(const uint8_t* src, size_t n, size_t cap) {
  // The test keeps the subtraction from wrapping when more than cap bytes are already queued.
  n = std::min(n, cap > size ? cap - size : 0);
  size_t at = (head + size) % kFifoSize;
  size_t first = std::min(n, kFifoSize - at);
  std::memcpy(bytes + at, src, first);
  std::memcpy(bytes, src + first, n - first);
  size += n;
  return n;
}

Uart::Uart(UartKind kind) : kind_(kind) {}

size_t Uart::TriggerLevel() const {
  static constexpr size_t kLevels[4] = {1, 4, 8, 14};
  // The top two bits choose the level: 0x80 gives index 2, so 8 bytes.
  return kLevels[(fcr_ >> 6) & 3];
}

bool Uart::ReceivePending() const {
  if (rx_.empty()) return false;
  // Three bytes at a trigger level of 8 wait until the line goes idle; without that the tail of a
  // transfer would never interrupt.
  return !fifoOn_ || rx_.size >= TriggerLevel() || lineIdle_;
}

// Tests the causes from highest to lowest priority, so a lower one shows only when those above it
// are cleared or disabled. Bit 0 set means nothing is pending.
uint8_t Uart::Identify() const {
  if ((ier_ & 0x04) && lsrErrors_) return 0x06;
  if ((ier_ & 0x01) && ReceivePending()) {
    // Pending below the trigger level can only come from the idle line, so it is reported as the
    // time-out cause.
    return (fifoOn_ && rx_.size < TriggerLevel()) ? 0x0C : 0x04;
  }
  if ((ier_ & 0x02) && thrInterrupt_) return 0x02;
  if ((ier_ & 0x08) && (msr_ & 0x0F)) return 0x00;
  return 0x01;
}

bool Uart::IrqAsserted() const {
  if (kind_ == UartKind::None || !(mcr_ & kMcrOut2)) return false;
  return (Identify() & 0x01) == 0;
}

uint8_t Uart::Read(int reg) {
  if (kind_ == UartKind::None) return 0xFF;
  ++activity_;
  bool dlab = (lcr_ & 0x80) != 0;
  switch (reg & 7) {
    case kData: {
      if (dlab) return static_cast<uint8_t>(divisor_ & 0xFF);
      if (rx_.empty()) return 0;
      return rx_.pop();
    }
    case kIer:
      return dlab ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case kIir: {
      uint8_t id = Identify();
      // Reporting the transmitter cause acknowledges it; when a higher cause is returned instead,
      // the flag stays for a later read.
      if (id == 0x02) thrInterrupt_ = false;
      return static_cast<uint8_t>(id | (fifoOn_ ? 0xC0 : 0x00));
    }
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr: {
      uint8_t lsr = lsrErrors_;
      if (!rx_.empty()) lsr |= kLsrDataReady;
      if (tx_.empty()) lsr |= kLsrThrEmpty | kLsrTxEmpty;
      // Reading clears the errors and with them their interrupt cause, so the caller must keep the
      // value it got.
      lsrErrors_ = 0;
      return lsr;
    }
    case kMsr: {
      uint8_t msr = msr_;
      // The line levels stay, but the change bits are used up, which ends the modem status
      // interrupt.
      msr_ &= 0xF0;
      return msr;
    }
    default:  // scratch
      return kind_ == UartKind::U8250 ? 0xFF : scratch_;
  }
}

void Uart::Write(int reg, uint8_t value) {
  if (kind_ == UartKind::None) return;
  ++activity_;
  bool dlab = (lcr_ & 0x80) != 0;
  switch (reg & 7) {
    case kData:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
      } else {
        // A full holding register is overwritten on real parts; dropping is the same loss.
        if (tx_.size < Capacity()) tx_.push(value);
        thrInterrupt_ = false;
      }
      break;
    case kIer:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
      } else {
        ier_ = value & 0x0F;
        // Enabling the transmitter interrupt with an empty holding register raises it.
        if ((ier_ & 0x02) && tx_.empty()) thrInterrupt_ = true;
      }
      break;
    case kFcr: {
      if (kind_ != UartKind::U16550) break;
      bool on = (value & 0x01) != 0;
      // Switching the FIFOs on or off changes the capacity, so bytes queued under the old mode are
      // dropped.
      if (on != fifoOn_) {
        rx_.clear();
        tx_.clear();
      }
      fifoOn_ = on;
      if (on && (value & 0x02)) rx_.clear();
      if (on && (value & 0x04)) tx_.clear();
      if (tx_.empty() && (ier_ & 0x02)) thrInterrupt_ = true;
      fcr_ = value;
      break;
    }
    case kLcr:
      lcr_ = value;
      break;
    case kMcr:
      mcr_ = value & 0x1F;
      break;
    case kScratch:
      scratch_ = value;
      break;
    default:  // line and modem status are read-only
      break;
  }
}

size_t Uart::ReadRun(uint8_t* dst, size_t max) {
  // With the divisor latch open the same address is not the data register, so nothing is moved.
  if (kind_ == UartKind::None || (lcr_ & 0x80)) return 0;
  ++activity_;
  return rx_.take(dst, max);
}

size_t Uart::WriteRun(const uint8_t* src, size_t n) {
  if (kind_ == UartKind::None || (lcr_ & 0x80)) return 0;
  ++activity_;
  size_t put = tx_.put(src, n, Capacity());
  if (put > 0) thrInterrupt_ = false;
  return put;
}

size_t Uart::ReceiveRoom() const {
  if (kind_ == UartKind::None) return 0;
  return rx_.size < Capacity() ? Capacity() - rx_.size : 0;
}

void Uart::Receive(const uint8_t* bytes, size_t n) {
  ++activity_;
  // What does not fit is lost, and the line status says so.
  if (rx_.put(bytes, n, Capacity()) < n) lsrErrors_ |= kLsrOverrun;
  // New bytes end the idle state, and the machine sets it again after its receive pass.
  lineIdle_ = false;
}

void Uart::ReceiveBreak() {
  // The break is reported through the line status alone; its zero character is not
  // queued, so the reader sees only what the driver makes of the break.
  ++activity_;
  lsrErrors_ |= kLsrBreak;
}

void Uart::SetLineIdle(bool idle) {
  lineIdle_ = idle;
}

size_t Uart::TakeTransmit(uint8_t* dst, size_t max) {
  size_t n = tx_.take(dst, max);
  // Raised only when this call empties the queue; polling an already empty transmitter must not
  // bring back an acknowledged interrupt.
  if (n > 0 && tx_.empty()) {
    thrInterrupt_ = true;
    ++activity_;
  }
  return n;
}

void Uart::SetModemStatus(const LineStatus& status) {
  uint8_t lines = static_cast<uint8_t>((status.cts ? kMsrCts : 0) | (status.dsr ? kMsrDsr : 0) |
                                       (status.ri ? kMsrRi : 0) | (status.dcd ? kMsrDcd : 0));
  uint8_t old = msr_ & 0xF0;
  if (lines == old) return;
  ++activity_;
  uint8_t changed = lines ^ old;
  uint8_t delta = 0;
  if (changed & kMsrCts) delta |= 0x01;
  if (changed & kMsrDsr) delta |= 0x02;
  if ((changed & kMsrRi) && !(lines & kMsrRi)) delta |= 0x04;  // trailing edge of ring
  if (changed & kMsrDcd) delta |= 0x08;
  // Earlier change bits are kept until read: if CTS drops and returns in between, its level looks
  // unchanged but bit 0 is still set.
  msr_ = static_cast<uint8_t>(lines | (msr_ & 0x0F) | delta);
}

LineSettings Uart::Settings() const {
  LineSettings s;
  // A divisor of 12 gives 9600; zero counts as 1 to avoid a division by zero.
  s.bitsPerSecond = divisor_ ? 115200u / divisor_ : 115200u;
  s.dataBits = 5 + (lcr_ & 0x03);
  s.parity = (lcr_ & 0x08) ? ((lcr_ & 0x10) ? 'E' : 'O') : 'N';
  s.stopBits = (lcr_ & 0x04) ? 2 : 1;
  return s;
}

}  // namespace vt
