// The two cascaded interrupt controllers of the PC: command ports 0x20/0xA0 (end of
// interrupt), mask ports 0x21/0xA1. Lines 8-15 reach the processor through line 2 of
// the first controller. Not thread-safe; the machine serialises every access.
#pragma once

#include <cstdint>

namespace vt {

class Pic {
 public:
  static bool Owns(uint16_t port) {
    return port == 0x20 || port == 0x21 || port == 0xA0 || port == 0xA1;
  }
  uint8_t Read(uint16_t port) const;
  void Write(uint16_t port, uint8_t value);
  // The line is unmasked and not already being served.
  bool CanDeliver(int irq) const;
  void Acknowledge(int irq);  // the processor takes the interrupt: line in service
  bool InService(int irq) const;
  void Reset();

 private:
  // As the start-up code of a PC leaves them: timer, keyboard, cascade and floppy open.
  uint8_t mask_[2] = {0xB8, 0xFF};
  uint8_t inService_[2] = {0, 0};
};

}  // namespace vt
