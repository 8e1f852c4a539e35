// Opening, closing and programming the port, and the interrupt handler.
#include "serial/Serial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/line/LineSelect.h"
#include "platform/pc/Pc.h"
#include "serial/SerialPort.h"
#include "serial/Trace.h"

SerialPortRecord SerialPort;

namespace {

using vt::PortIn;
using vt::PortOut;

constexpr uint8_t kLineControl[2] = {0x03, 0x1A};  // 8N1, 7E1

std::string deviceDescription = "none";
SerialExitHook exitHook = nullptr;

void DefaultExit(int code, const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::exit(code);
}

std::string PortLabel(uint16_t irq, uint16_t base) {
  char text[64];
  std::snprintf(text, sizeof text, "%s (address 0x%X, IRQ %u)", vt::PcPortName(base).c_str(), base,
                irq);
  return text;
}

void Fail(const std::string& message) {
  (exitHook ? exitHook : DefaultExit)(99, message.c_str());
}

uint16_t BaudDivisor(uint32_t speed) {
  switch (speed / 10) {
    case 30:
      return 384;
    case 240:
      return 48;
    case 480:
      return 24;
    case 960:
      return 12;
    case 1920:
      return 6;
    case 3840:
      return 3;
    case 5760:
      return 2;
    case 11520:
      return 1;
    default:
      return 96;
  }
}

void InitialiseRecord(uint8_t* block, uint16_t irq, uint16_t base) {
  auto& p = SerialPort;
  p.rxRing = block;
  p.txRing = block + kRxRingSize;
  p.highWater = kRxRingSize - 1 - 32;
  p.lowWater = kRxRingSize - 1 - 128;
  p.flowControl = true;
  p.cts = 1;
  p.rxRead = p.rxWrite = p.rxCount = 0;
  p.txRead = p.txWrite = p.txCount = 0;
  p.irq = static_cast<uint8_t>(irq);
  p.base = base;
  p.rbr = p.thr = p.dll = base;
  p.ier = p.dlm = static_cast<uint16_t>(base + 1);
  p.iir = p.fcr = static_cast<uint16_t>(base + 2);
  p.lcr = static_cast<uint16_t>(base + 3);
  p.mcr = static_cast<uint16_t>(base + 4);
  p.lsr = static_cast<uint16_t>(base + 5);
  p.msr = static_cast<uint16_t>(base + 6);
  p.scratch = static_cast<uint16_t>(base + 7);
}

void SetRing(uint8_t* block, uint16_t irq, uint16_t base) {
  uint8_t* old = SerialPort.rxRing;
  {
    vt::InterruptsOff off;  // a re-open replaces the rings under a running handler
    InitialiseRecord(block, irq, base);
  }
  std::free(old);
}

void ReleaseRing() {
  uint8_t* old = SerialPort.rxRing;
  {
    vt::InterruptsOff off;
    SerialPort.rxRing = SerialPort.txRing = nullptr;
    SerialPort.rxRead = SerialPort.rxWrite = SerialPort.rxCount = 0;
    SerialPort.txRead = SerialPort.txWrite = SerialPort.txCount = 0;
  }
  std::free(old);
}

void ServeModemStatus() {
  auto& p = SerialPort;
  uint8_t msr = PortIn(p.msr);
  p.carrier = msr & 0x80;
  if (p.flowControl) {
    p.cts = msr & 0x10;
    if (!(msr & 0x10)) PortOut(p.ier, 0x0D);
  }
}

void SendOne() {
  auto& p = SerialPort;
  if (p.txCount == 0) return;  // nothing queued: a flush or a break emptied the ring
  uint16_t at = p.txRead;
  PortOut(p.thr, p.txRing[at]);
  p.txRead = static_cast<uint16_t>((at + 1) % kTxRingSize);
  --p.txCount;
}

// The ring's bytes as far as the transmitter takes them, up to the ring's end and
// then once more from its start.
void SendRun() {
  auto& p = SerialPort;
  for (int part = 0; part < 2 && p.txCount > 0; ++part) {
    uint16_t at = p.txRead;
    uint16_t n = std::min<uint16_t>(p.txCount, static_cast<uint16_t>(kTxRingSize - at));
    auto sent = static_cast<uint16_t>(vt::PortOutRun(p.thr, p.txRing + at, n));
    p.txRead = static_cast<uint16_t>((at + sent) % kTxRingSize);
    p.txCount -= sent;
    if (sent < n) break;
  }
}

void ServeTransmitter() {
  auto& p = SerialPort;
  switch (p.transmitMode) {
    case TransmitMode::Single:
      SendOne();
      break;
    case TransmitMode::Burst:
      // One run with the flag held: a flush cannot empty the ring between the length
      // taken and the count lowered.
      SendRun();
      break;
    case TransmitMode::Polled:
      // Each read of the line status lets the modelled transmitter shift (blocking on
      // the device when it is full), so this loop waits rather than spins.
      while (!(PortIn(p.lsr) & 0x20)) {
      }
      SendOne();
      break;
  }
  if (p.txCount == 0) {
    PortOut(p.ier, 0x0D);
  } else if (p.flowControl) {
    uint8_t msr = PortIn(p.msr);
    p.cts = msr & 0x10;
    if (!(msr & 0x10)) PortOut(p.ier, 0x0D);
  }
}

// The FIFO's bytes and those arriving while they are read, in one run up to the
// high-water mark (or the ring's end); the run that reaches the mark drops RTS.
void ServeReceiver() {
  auto& p = SerialPort;
  uint16_t count = p.rxCount;
  // A far end that ignores RTS finds the ring full: the new byte is dropped.
  if (count >= kRxRingSize) {
    PortIn(p.rbr);
    return;
  }
  uint16_t at = p.rxWrite;
  auto room = static_cast<uint16_t>(std::min<int>(kRxRingSize - count, kRxRingSize - at));
  if (p.flowControl && count < p.highWater) {
    room = std::min<uint16_t>(room, static_cast<uint16_t>(p.highWater - count));
  }
  auto n = static_cast<uint16_t>(vt::PortInRun(p.rbr, p.rxRing + at, room));
  if (n == 0) {
    PortIn(p.rbr);  // no run with the divisor latch open: the one read a byte would take
    return;
  }
  p.rxWrite = static_cast<uint16_t>((at + n) % kRxRingSize);
  count = p.rxCount += n;
  if (count >= p.highWater && p.flowControl) {
    PortOut(p.mcr, PortIn(p.mcr) & 0x1D);
    p.rtsDropped = true;
  }
}

void ServeLineStatus() {
  auto& p = SerialPort;
  uint8_t lsr = PortIn(p.lsr);
  if (!(lsr & 0x10)) return;
  PortOut(p.ier, 0x0D);
  p.txRead = p.txWrite = p.txCount = 0;
  p.rxRing[0] = 0x0B;
  p.rxRead = 0;
  p.rxWrite = 1;
  p.rxCount = 1;
}

}  // namespace

void SerialInterruptHandler() {
  auto& p = SerialPort;
  for (;;) {
    uint8_t iir = PortIn(p.iir);
    if (iir & 0x01) {
      if (p.irq >= 8) PortOut(0xA0, 0x20);
      PortOut(0x20, 0x20);
      return;
    }
    switch ((iir >> 1) & 0x03) {
      case 0:
        ServeModemStatus();
        break;
      case 1:
        ServeTransmitter();
        break;
      case 2:
        ServeReceiver();
        break;
      case 3:
        ServeLineStatus();
        break;
    }
  }
}

void SerialSetExitHook(SerialExitHook hook) {
  exitHook = hook;
}

const char* SerialDeviceDescription() {
  return deviceDescription.c_str();
}

bool SerialIsOpen() {
  return SerialPort.open;
}

void SerialOpen(uint16_t irq, uint16_t base, uint32_t speed, uint16_t dataBits) {
  TraceOpenFromEnvironment();
  auto* block = static_cast<uint8_t*>(std::malloc(kRingAllocation));
  if (!block) {
    Fail("vantrel: cannot open " + PortLabel(irq, base) + ": no memory for the serial buffers");
    return;
  }
  bool wasOpen = SerialPort.open;
  SetRing(block, irq, base);

  if (!wasOpen) {
    std::string why;
    std::shared_ptr<vt::LineDevice> device = vt::LineOpenForPort(base, &why);
    if (!device) {
      ReleaseRing();
      const char* named = std::getenv("VANTREL_DEVICE");
      std::string name = named && *named ? named : "the virtual modem";
      // The device's reason may already start with its path; say it once.
      if (why.rfind(name + ": ", 0) == 0) why.erase(0, name.size() + 2);
      Fail("vantrel: cannot open " + PortLabel(irq, base) + " on " + name + ": " +
           (why.empty() ? "the device cannot be opened" : why));
      return;
    }
    deviceDescription = device->Describe();
    if (TraceEnabled()) {
      vt::PcSetLineObserver(TraceLineEvent);
      TraceNote("open " + PortLabel(irq, base) + " on " + deviceDescription);
    }
    vt::PcConnectLine(base, irq, device);
    PortOut(SerialPort.fcr, 0x00);
    if (PortIn(SerialPort.iir) & 0x30) {
      vt::PcDisconnectLine();
      ReleaseRing();
      std::string on = deviceDescription;
      deviceDescription = "none";
      Fail("vantrel: cannot open " + PortLabel(irq, base) + " on " + on +
           ": no UART answers at that address");
      return;
    }

    SerialSetLine(BaudDivisor(speed), dataBits);
    SerialPort.vector = vt::PcVectorOfIrq(irq);
    SerialPort.previousVector = vt::PcGetVector(SerialPort.vector);
    vt::PcSetVector(SerialPort.vector, SerialInterruptHandler);
    SerialPort.open = true;
    {
      vt::InterruptsOff off;
      SerialSetFifo(0x00);
      PortIn(SerialPort.lsr);
      PortIn(SerialPort.msr);
      PortIn(SerialPort.rbr);
      if (irq < 8) {
        PortOut(0x21, PortIn(0x21) & ~(1 << irq));
      } else {
        PortOut(0xA1, PortIn(0xA1) & ~(1 << (irq - 8)));
      }
      PortOut(SerialPort.ier, 0x0D);
      PortOut(SerialPort.mcr, PortIn(SerialPort.mcr) | 0x0A);
    }
  }
  SerialSetFifo(0x80);
  SerialSetDtr();
  SerialSetRts(true);
}

void SerialReset() {
  if (SerialIsOpen()) SerialClose();
  std::destroy_at(&SerialPort);
  std::construct_at(&SerialPort);
}

void SerialClose() {
  SerialSetRts(false);
  SerialHangup();
  auto& p = SerialPort;
  if (p.open) {
    {
      vt::InterruptsOff off;
      if (p.irq < 8) {
        PortOut(0x21, PortIn(0x21) | (1 << p.irq));
      } else {
        PortOut(0xA1, PortIn(0xA1) | (1 << (p.irq - 8)));
      }
      if (p.fifoPresent) PortOut(p.fcr, 0x00);
      PortOut(p.ier, 0x00);
      PortOut(p.mcr, PortIn(p.mcr) & 0x17);
      vt::PcSetVector(p.vector, p.previousVector);
      p.open = false;
    }
    // The cable comes out only after the lowered lines have reached the device, and
    // before the rings go, so no handler can still be using them.
    vt::PcDisconnectLine();
    if (TraceEnabled()) TraceNote("close");
    deviceDescription = "none";
  }
  ReleaseRing();
}

void SerialSetLine(uint16_t divisor, uint16_t dataBits) {
  auto& p = SerialPort;
  uint8_t value = kLineControl[dataBits & 1];
  vt::InterruptsOff off;
  PortOut(p.lcr, value | 0x80);
  PortOut(p.dlm, static_cast<uint8_t>(divisor >> 8));
  PortOut(p.dll, static_cast<uint8_t>(divisor & 0xFF));
  PortOut(p.lcr, value);
}

void SerialSetFifo(uint8_t trigger) {
  auto& p = SerialPort;
  vt::InterruptsOff off;
  p.fifoPresent = false;
  PortOut(p.fcr, 0x00);
  PortOut(p.fcr, trigger | 0x07);
  if (PortIn(p.iir) & 0xC0) {
    p.fifoPresent = true;
    p.fifoTrigger = trigger;
    p.transmitMode = TransmitMode::Burst;
    return;
  }
  PortOut(p.fcr, 0x00);
  PortOut(p.scratch, 0x41);
  p.transmitMode = PortIn(p.scratch) != 0x41 ? TransmitMode::Polled : TransmitMode::Single;
}
