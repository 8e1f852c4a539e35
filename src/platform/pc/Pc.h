// The PC as the serial driver sees it: port I/O, the interrupt flag, the interrupt
// vector table, the UARTs at their base addresses and the interrupt controllers.
//
// A line device plugged into a UART gets a hardware thread that moves bytes between the
// device and the UART, tracks the modem lines, and, when the UART raises its interrupt
// line and the controller lets it through, calls the handler in the line's vector with
// the interrupt flag held. "Interrupts disabled" on the program side is the same flag,
// so a handler never runs inside such a section. As on a PC, an interrupt raised inside
// such a section is taken on the program's own thread when the flag comes back on; the
// hardware thread is woken only for what is left and for the line's own events.
//
// Bytes move in runs: the device is read a run at a time, the receive FIFO is filled
// again while a handler empties it (bytes keep arriving as it reads), and the transmit
// FIFO shifts out while a handler fills it. PortInRun and PortOutRun are the handler's
// string I/O for that; one port access takes the bus once, whatever its length.
//
// Locks: the interrupt flag first, then the bus (every port access and the machine's
// state). Nobody takes the flag while holding the bus. Line events are queued under the
// bus and handed to the observer after it is released; an observer never calls into
// the bus (no port access, no Pc* call), so it may take time (the trace writes a file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/line/LineDevice.h"
#include "platform/pc/Uart.h"

namespace vt {

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
// Repeated reads of a UART's data register: up to max received bytes, as long as the
// line status shows data ready. Repeated writes of it: as many of the n bytes as the
// transmitter takes. Both give 0 for any other port or with the divisor latch open.
size_t PortInRun(uint16_t port, uint8_t* dst, size_t max);
size_t PortOutRun(uint16_t port, const uint8_t* src, size_t n);

// The interrupt flag. Nestable on one thread; an interrupt handler may release it for a
// while (InterruptsEnable) and must take it back (InterruptsDisable) before it returns.
// The outermost InterruptsEnable outside a handler serves the line (see above), so it
// must not be called while holding a lock an observer takes.
void InterruptsDisable();
void InterruptsEnable();
class InterruptsOff {
 public:
  InterruptsOff() { InterruptsDisable(); }
  ~InterruptsOff() { InterruptsEnable(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;
};

using InterruptHandler = void (*)();
InterruptHandler PcGetVector(int vector);
void PcSetVector(int vector, InterruptHandler handler);
// The vector an interrupt line arrives on: 8 + irq, or 0x68 + irq for lines 8-15.
int PcVectorOfIrq(int irq);

// Which UART answers at a base address. By default a 16550 sits at each of the four
// standard addresses and nothing anywhere else. Setting a kind puts a fresh chip there.
void PcSetUartKind(uint16_t base, UartKind kind);
UartKind PcUartKind(uint16_t base);
// Back to the default machine (no line plugged in, empty vectors, controllers reset).
void PcReset();

// Plugs a line device into the UART at base with its interrupt wired to irq, and starts
// the hardware thread. false (nothing plugged in) when no UART answers at base.
bool PcConnectLine(uint16_t base, int irq, std::shared_ptr<LineDevice> device);
// Stops the hardware thread and releases the device. Never call with interrupts disabled.
void PcDisconnectLine();
bool PcLineConnected();

// For a program thread that sleeps in poll(): the device's fd while the line would take
// input from it (-1 otherwise: nothing plugged in, RTS down, the cable still full), and
// one pass over the line on the calling thread when it is readable, as at the end of an
// interrupt-off section. Received bytes then reach the rings without a trip through the
// hardware thread, which leaves them to such a thread for a while after each serve (so
// one thread, not two, wakes for them). PcServeLine does nothing with interrupts
// disabled or in a handler.
int PcLineFd();
void PcServeLine();
// While the line trickles (bytes arriving one at a time, at the line's speed) PcLineFd
// gives -1 and this the nanoseconds a waiting program thread sleeps before it serves the
// line with PcServeGathered: one wake-up for a FIFO's worth of bytes. -1 otherwise, and on
// the test clock (the hardware thread gathers there).
int64_t PcLineGatherNanos();
void PcServeGathered();
// The reader waits for `n` more bytes: a trickle's gather then lasts as long as they take
// at the line's speed, so a block wakes the reader once or twice, not once a FIFO. The
// hint wears off as bytes come and when the program sends.
void PcLineExpect(size_t n);

// What happened on the line, reported from the hardware thread.
struct PcLineEvent {
  enum Kind { Received, Break, Control, Status } kind = Received;
  const uint8_t* bytes = nullptr;  // Received
  size_t n = 0;
  bool dtr = false, rts = false;  // Control
  LineStatus status;              // Status
};
// The observer is called without the bus held, from the hardware thread or the thread
// whose port access caused the event, one call at a time and in the order of the events.
// When this returns, the old observer is no longer being called.
void PcSetLineObserver(std::function<void(const PcLineEvent&)> observer);
// How often the hardware thread has woken from its wait, for idle measurements.
uint64_t PcLineWakeups();
// Whether the plugged-in device is a modem in software (LineDevice::IsVirtual).
bool PcLineIsVirtual();

// "COM1" .. "COM4" for the standard addresses, otherwise the address in hex.
std::string PcPortName(uint16_t base);

}  // namespace vt
