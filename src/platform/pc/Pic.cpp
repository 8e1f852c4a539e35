/*
 * Keeps a mask byte and an in-service byte for each controller and decides from them whether a
 * line may interrupt now. The machine asks CanDeliver, then calls Acknowledge before it runs the
 * handler, and the line stays blocked until an end of interrupt at the command port clears its
 * bit. Line numbers outside 0 to 15 are refused or ignored.
 */
#include "platform/pc/Pic.h"

namespace vt {

namespace {
int Chip(uint16_t port) {
  return port >= 0xA0 ? 1 : 0;
}
}  // namespace

uint8_t Pic::Read(uint16_t port) const {
  int chip = Chip(port);
  return (port & 1) ? mask_[chip] : inService_[chip];
}

void Pic::Write(uint16_t port, uint8_t value) {
  int chip = Chip(port);
  if (port & 1) {
    mask_[chip] = value;
    return;
  }
  if (value == 0x20) {
    // Non-specific end of interrupt: the highest-priority line in service is done.
    for (int bit = 0; bit < 8; ++bit) {
      if (inService_[chip] & (1 << bit)) {
        inService_[chip] = static_cast<uint8_t>(inService_[chip] & ~(1 << bit));
        break;
      }
    }
  }
}

bool Pic::CanDeliver(int irq) const {
  if (irq < 0 || irq > 15) return false;
  if (irq < 8) return !(mask_[0] & (1 << irq)) && !(inService_[0] & (1 << irq));
  int bit = irq - 8;
  return !(mask_[1] & (1 << bit)) && !(mask_[0] & 0x04) && !(inService_[1] & (1 << bit)) &&
         !(inService_[0] & 0x04);
}

void Pic::Acknowledge(int irq) {
  if (irq < 0 || irq > 15) return;
  if (irq < 8) {
    inService_[0] = static_cast<uint8_t>(inService_[0] | (1 << irq));
  } else {
    inService_[1] = static_cast<uint8_t>(inService_[1] | (1 << (irq - 8)));
    inService_[0] |= 0x04;
  }
}

bool Pic::InService(int irq) const {
  if (irq < 0 || irq > 15) return false;
  return irq < 8 ? (inService_[0] & (1 << irq)) != 0 : (inService_[1] & (1 << (irq - 8))) != 0;
}

void Pic::Reset() {
  mask_[0] = 0xB8;
  mask_[1] = 0xFF;
  inService_[0] = inService_[1] = 0;
}

}  // namespace vt
