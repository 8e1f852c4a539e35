// The line of the seam over the serial driver: reads block on the driver's one wait, so
// the screen and the keys are served meanwhile and Esc or Cancel calls the wait off.
#include "transfer/TransferIoSerial.h"

#include "platform/clock/Clock.h"
#include "platform/ui/Kit.h"
#include "serial/Serial.h"

namespace {

class SerialLine final : public TransferIo {
 public:
  uint64_t TransferNow() override { return vt::ClockMonoTicks(); }

  int TransferRead(uint8_t* bytes, size_t size, uint64_t deadline) override {
    for (;;) {
      const uint16_t max = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
      const uint16_t n = SerialReadBlock(bytes, max);
      if (n > 0) return n;
      if (!SerialCarrier() || SerialWaitCalledOff()) return -1;
      const uint64_t now = vt::ClockMonoTicks();
      if (now >= deadline) return 0;
      // A wait for a silent line may be long: what the steps showed is drawn first (at
      // most twice a second, so a running transfer is not slowed).
      if (ui::KitInstalled() && now >= drawnAt_ + 9) {
        drawnAt_ = now;
        ui::Refresh();
      }
      SerialWaitInput(static_cast<uint32_t>(deadline - now));
    }
  }

  bool TransferWrite(const uint8_t* bytes, size_t size) override {
    while (size > 0) {
      // A block in one piece: the driver splits only what its ring cannot take.
      const uint16_t n = static_cast<uint16_t>(size > 2047 ? 2047 : size);
      SerialWrite(bytes, n);
      bytes += n;
      size -= n;
    }
    return SerialCarrier() != 0;
  }

  void TransferExpect(size_t n) override {
    SerialExpectInput(static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n));
  }
  void TransferFlush() override { SerialDrain(); }
  void TransferPurge() override { SerialFlushInput(); }
  bool TransferCarrier() override { return SerialCarrierCheck() != 0; }
  bool TransferCancelled() override { return SerialWaitCalledOff(); }

 private:
  uint64_t drawnAt_ = 0;
};

}  // namespace

TransferIo& TransferSerialIo() {
  static SerialLine line;
  return line;
}
