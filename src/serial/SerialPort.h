// The driver's one port state record, shared by the program side and the interrupt
// handler. Each index has one writer (the handler: receive write and transmit read; the
// program: the other two), except that a received break resets both rings; so the
// program side moves its index and the count together with interrupts disabled.
// Counts and indices are atomics because the handler's burst runs with the interrupt
// flag released.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/pc/Pc.h"

enum class TransmitMode : uint8_t { Single, Burst, Polled };

constexpr uint16_t kRxRingSize = 4096;
constexpr uint16_t kTxRingSize = 2048;
constexpr uint16_t kRingAllocation = kRxRingSize + kTxRingSize;

struct SerialPortRecord {
  uint8_t* rxRing = nullptr;
  uint8_t* txRing = nullptr;
  uint8_t irq = 0;
  uint16_t base = 0;
  // Register addresses.
  uint16_t rbr = 0, thr = 0, dll = 0;  // base+0
  uint16_t ier = 0, dlm = 0;           // base+1
  uint16_t iir = 0, fcr = 0;           // base+2
  uint16_t lcr = 0, mcr = 0, lsr = 0, msr = 0, scratch = 0;
  std::atomic<uint16_t> rxRead{0}, rxWrite{0}, rxCount{0};
  std::atomic<uint16_t> txRead{0}, txWrite{0}, txCount{0};
  uint16_t highWater = kRxRingSize - 1 - 32;
  uint16_t lowWater = kRxRingSize - 1 - 128;
  bool open = false;
  bool flowControl = false;
  std::atomic<uint8_t> cts{0};
  std::atomic<uint8_t> carrier{0};
  std::atomic<bool> rtsDropped{false};
  bool fifoPresent = false;
  TransmitMode transmitMode = TransmitMode::Single;
  uint8_t fifoTrigger = 0;  // receive trigger bits in force
  vt::InterruptHandler previousVector = nullptr;
  int vector = 0;
};

extern SerialPortRecord SerialPort;

// The handler installed in the line's vector.
void SerialInterruptHandler();
// Puts n bytes (room already waited for) into the transmit ring and starts the
// transmitter unless CTS holds it.
void SerialQueue(const uint8_t* bytes, uint16_t n);
