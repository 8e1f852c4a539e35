// Queuing, reading, the modem lines, the flushes and the waits of the serial driver.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/SerialPort.h"
#include "serial/Timers.h"
#include "serial/Trace.h"

namespace {

using vt::PortIn;
using vt::PortOut;

// Waits without a deadline re-check their condition at least this often (ticks).
constexpr uint64_t kWaitSlice = 18;
// SerialWrite splits a block of the ring's size or more, which could never find room.
constexpr uint16_t kWriteChunk = 1024;

bool secret = false;

// A kick while the transmitter runs changes nothing; skipping it keeps the waiter off
// the interrupt flag the handler is using.
void KickIfIdle() {
  if (vt::PortIn(SerialPort.ier) != 0x0F) SerialKick();
}

void WaitFor(bool (*done)(uint16_t), uint16_t n) {
  while (!done(n)) {
    SerialKick();
    vt::ClockWaitUntil(vt::ClockMonoTicks() + kWaitSlice, [done, n] {
      if (done(n)) return true;
      KickIfIdle();
      return false;
    });
  }
}

bool HasRoom(uint16_t n) {
  return SerialPort.txCount + n < kTxRingSize;
}
bool IsDrained(uint16_t) {
  return SerialPort.txCount == 0;
}

SerialReceiveWatcher Watcher = nullptr;

void AfterRead(const uint8_t* bytes, uint16_t n) {
  auto& p = SerialPort;
  if (p.rtsDropped && p.rxCount <= p.lowWater) SerialSetRts(true);
  if (Watcher) Watcher(bytes, n);
}

}  // namespace

uint16_t SerialTxPending() {
  return SerialPort.txCount;
}
uint16_t SerialRxPending() {
  return SerialPort.rxCount;
}
bool SerialRtsDropped() {
  return SerialPort.rtsDropped;
}

void SerialMarkSecret(bool on) {
  secret = on;
}

// Copies the bytes in at the write index and counts them in one interrupt-off section
// (a break served in between would reset the ring under a half-made update), then starts
// the transmitter unless CTS holds it.
void SerialQueue(const uint8_t* bytes, uint16_t n) {
  auto& p = SerialPort;
  vt::InterruptsOff off;
  if (!p.txRing) return;  // the port is closed: the bytes have nowhere to go
  uint16_t at = p.txWrite;
  uint16_t first = std::min<uint16_t>(n, static_cast<uint16_t>(kTxRingSize - at));
  std::memcpy(p.txRing + at, bytes, first);
  std::memcpy(p.txRing, bytes + first, n - first);
  p.txWrite = static_cast<uint16_t>((at + n) % kTxRingSize);
  p.txCount += n;
  uint8_t msr = PortIn(p.msr);
  p.carrier = msr & 0x80;
  if (p.flowControl) p.cts = msr & 0x10;
  if (!p.flowControl || (msr & 0x10)) PortOut(p.ier, 0x0F);
}

void SerialPutChar(uint8_t b) {
  SerialWaitRoom(1);
  if (!SerialPort.txRing) return;
  TraceBytes('>', &b, 1, secret);
  SerialQueue(&b, 1);
}

void SerialWrite(const uint8_t* bytes, uint16_t n) {
  while (n > 0) {
    uint16_t part = n < kTxRingSize ? n : kWriteChunk;
    SerialWaitRoom(part);
    if (!SerialPort.txRing) return;
    TraceBytes('>', bytes, part, secret);
    SerialQueue(bytes, part);
    bytes += part;
    n = static_cast<uint16_t>(n - part);
  }
}

// Reads take the byte and move the read index and the count in one interrupt-off
// section: a break resets all three, and a read index moved after it would point at
// stale bytes.
int SerialGetChar() {
  auto& p = SerialPort;
  if (p.rxCount == 0) return -1;
  uint8_t b;
  {
    vt::InterruptsOff off;
    if (p.rxCount == 0) return -1;
    uint16_t at = p.rxRead;
    b = p.rxRing[at];
    p.rxRead = static_cast<uint16_t>((at + 1) % kRxRingSize);
    --p.rxCount;
  }
  AfterRead(&b, 1);
  return b;
}

uint16_t SerialReadBlock(uint8_t* destination, uint16_t max) {
  auto& p = SerialPort;
  if (p.rxCount == 0 || max == 0) return 0;
  uint16_t n;
  {
    vt::InterruptsOff off;
    uint16_t at = p.rxRead;
    n = std::min<uint16_t>({p.rxCount.load(), max, static_cast<uint16_t>(kRxRingSize - at)});
    if (n == 0) return 0;
    std::memcpy(destination, p.rxRing + at, n);
    p.rxRead = static_cast<uint16_t>((at + n) % kRxRingSize);
    p.rxCount -= n;
  }
  AfterRead(destination, n);
  return n;
}

void SerialSetReceiveWatcher(SerialReceiveWatcher watcher) {
  Watcher = watcher;
}

uint16_t SerialRead(uint8_t* destination, uint16_t size) {
  if (size <= 1) return 0;
  uint16_t n = SerialReadBlock(destination, static_cast<uint16_t>(size - 1));
  destination[n] = 0;
  return n;
}

uint8_t SerialCarrier() {
  auto& p = SerialPort;
  uint8_t msr = PortIn(p.msr);
  p.carrier = msr & 0x80;
  p.cts = msr & 0x10;
  return p.carrier;
}

int SerialCarrierCheck() {
  auto& p = SerialPort;
  if (p.carrier) return 1;
  PortOut(p.ier, 0x0D);
  for (int i = 0; i < 15; ++i) {
    Delay(10);
    uint8_t msr = PortIn(p.msr);
    if (p.flowControl) p.cts = msr & 0x10;
    p.carrier = msr & 0x80;
    if (msr & 0x80) return 1;
  }
  SerialFlushOutput();
  SerialFlushInput();
  return 0;
}

void SerialFlushInput() {
  auto& p = SerialPort;
  {
    vt::InterruptsOff off;
    p.rxRead = p.rxWrite = p.rxCount = 0;
    if (p.fifoPresent) PortOut(p.fcr, p.fifoTrigger | 0x07);
  }
  // An empty ring has room again: a far end stopped by the high-water mark may resume.
  if (p.rtsDropped) SerialSetRts(true);
}

void SerialFlushOutput() {
  auto& p = SerialPort;
  vt::InterruptsOff off;
  PortOut(p.ier, 0x0D);
  p.txRead = p.txWrite = p.txCount = 0;
  if (p.fifoPresent) {
    PortOut(p.fcr, 0x47);
    p.fifoTrigger = 0x40;
  }
}

void SerialSetDtr() {
  vt::InterruptsOff off;
  PortOut(SerialPort.mcr, PortIn(SerialPort.mcr) | 0x01);
}

void SerialHangup() {
  vt::InterruptsOff off;
  PortOut(SerialPort.mcr, PortIn(SerialPort.mcr) & 0x1E);
}

void SerialSetRts(bool on) {
  auto& p = SerialPort;
  if (!p.flowControl) return;
  vt::InterruptsOff off;
  if (on) {
    PortOut(p.mcr, PortIn(p.mcr) | 0x02);
    p.rtsDropped = false;
  } else {
    PortOut(p.mcr, PortIn(p.mcr) & 0x1D);
    p.rtsDropped = true;
  }
}

void SerialKick() {
  auto& p = SerialPort;
  vt::InterruptsOff off;
  if (p.txCount == 0) return;
  uint8_t msr = PortIn(p.msr);
  p.carrier = msr & 0x80;
  if (p.flowControl) {
    p.cts = msr & 0x10;
    if (!(msr & 0x10)) return;
  }
  PortOut(p.ier, 0x0F);
}

void SerialWaitRoom(uint16_t n) {
  WaitFor(HasRoom, n);
}

void SerialDrain() {
  WaitFor(IsDrained, 0);
}

namespace {
const SerialWaitHooks* waitHooks = nullptr;
}  // namespace

void SerialSetWaitHooks(const SerialWaitHooks* hooks) {
  waitHooks = hooks;
}

bool SerialWaitCalledOff() {
  return waitHooks && waitHooks->calledOff();
}

bool SerialWaitInput(uint32_t ticks) {
  const uint64_t deadline = vt::ClockMonoTicks() + ticks;
  if (waitHooks) {
    if (SerialPort.rxCount == 0) waitHooks->wait(deadline, true);
    return SerialPort.rxCount > 0;
  }
  if (vt::ClockIsTest()) return vt::ClockWaitUntil(deadline, [] { return SerialPort.rxCount > 0; });
  // On the real clock this thread serves the line itself, waiting on the device (a
  // trickle: gathering a FIFO's worth of bytes at a time): the bytes wake one thread.
  int emptyServes = 0;
  while (SerialPort.rxCount == 0) {
    const uint64_t seen = vt::ClockNotifyCount();
    if (vt::ClockMonoTicks() >= deadline) break;
    const int64_t gather = vt::PcLineGatherNanos();
    if (gather >= 0) {
      // Served at the deadline at the latest, so what came by then counts.
      const int64_t left = int64_t{vt::ClockMillisUntil(deadline)} * 1000000;
      std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(gather, left)));
      vt::PcServeGathered();
      if (SerialPort.rxCount == 0 && vt::ClockMonoTicks() >= deadline) break;
      continue;
    }
    const int fd = vt::PcLineFd();
    // A device readable with nothing to read (a hung-up tty) is left to the hardware
    // thread, whose back-off keeps it from spinning.
    if (fd < 0 || emptyServes > 1) {
      return vt::ClockWaitUntil(deadline, [] { return SerialPort.rxCount > 0; });
    }
    const int wakeFd = vt::ClockWakeFdArm(seen);
    if (wakeFd < 0) continue;  // something moved meanwhile: look again
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, vt::ClockMillisUntil(deadline));
    vt::ClockWakeFdDisarm();
    if (ready > 0 && (fds[1].revents & POLLIN)) vt::ClockDrainWakeFd();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      vt::PcServeLine();
      emptyServes = SerialPort.rxCount == 0 ? emptyServes + 1 : 0;
    }
  }
  return SerialPort.rxCount > 0;
}

void SerialExpectInput(uint16_t n) {
  vt::PcLineExpect(n);
}

void SerialPause(uint32_t ticks) {
  const uint64_t deadline = vt::ClockMonoTicks() + ticks;
  if (waitHooks) {
    waitHooks->wait(deadline, false);
    return;
  }
  // Woken by the port's progress, so a transmitter released by CTS keeps going.
  vt::ClockWaitUntil(deadline, [] {
    if (SerialPort.txCount > 0) SerialKick();
    return false;
  });
}
