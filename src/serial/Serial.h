// The serial port driver: one UART for the whole run, interrupt-driven receive and
// transmit rings, RTS/CTS flow control, carrier tracking, DTR for the modem.
// Failure convention: SerialGetChar returns -1 when nothing waits; SerialOpen ends the
// program with exit code 99 when the port cannot be opened.
#pragma once

#include <cstdint>

void SerialOpen(uint16_t irq, uint16_t base, uint32_t speed, uint16_t dataBits);
void SerialClose();
// Closes the port if open and forgets it: the driver as at start-up, whose carrier and
// registers are those of no port (for a fresh start in the same process).
void SerialReset();
void SerialSetLine(uint16_t divisor, uint16_t dataBits);
void SerialSetFifo(uint8_t trigger);
void SerialPutChar(uint8_t b);
void SerialWrite(const uint8_t* bytes, uint16_t n);
int SerialGetChar();
uint16_t SerialReadBlock(uint8_t* destination, uint16_t max);
uint16_t SerialRead(uint8_t* destination, uint16_t size);
// Told of every byte taken from the receive ring, on the reading thread (one watcher;
// nullptr removes it). For what the host says in passing, whoever reads it.
using SerialReceiveWatcher = void (*)(const uint8_t* bytes, uint16_t n);
void SerialSetReceiveWatcher(SerialReceiveWatcher watcher);
uint8_t SerialCarrier();
int SerialCarrierCheck();
void SerialFlushInput();
void SerialFlushOutput();
void SerialSetDtr();
void SerialHangup();
void SerialSetRts(bool on);
void SerialKick();
void SerialWaitRoom(uint16_t n);
void SerialDrain();

// The counters and flag other subsystems read directly.
uint16_t SerialTxPending();
uint16_t SerialRxPending();
bool SerialRtsDropped();
bool SerialIsOpen();

// Blocks until a received byte waits or `ticks` clock ticks pass; true when a byte waits.
// The one blocking primitive for every "poll the ring until a timer runs out" loop.
bool SerialWaitInput(uint32_t ticks);
// The reader waits for `n` more bytes: while the line trickles they are gathered before
// the reader is woken (until the next byte is sent). Only a hint.
void SerialExpectInput(uint16_t n);
// Blocks for `ticks` clock ticks whatever arrives (the pauses of hang-ups and commands).
void SerialPause(uint32_t ticks);

// How the waits above leave room for the rest of the program: whoever serves the screen
// and the keyboard meanwhile installs them; without them the waits simply block.
struct SerialWaitHooks {
  // Blocks until the monotonic tick `deadline`, until a byte is received (when
  // `forByte`), or until the waits are called off.
  void (*wait)(uint64_t deadline, bool forByte);
  // True while the waits under way are called off (the user gave up, a stop request):
  // every loop that waits for the line then ends as if its time had run out.
  bool (*calledOff)();
};
// nullptr removes them. The hooks must outlive their installation.
void SerialSetWaitHooks(const SerialWaitHooks* hooks);
bool SerialWaitCalledOff();
// Bytes written while secret is on appear masked in the trace (the login's password).
void SerialMarkSecret(bool on);
// One line naming the device behind the port, for the port window and messages.
const char* SerialDeviceDescription();

// How SerialOpen ends the program when the port cannot be opened: the hook gets the exit
// code (99) and a one-line message naming the port, the device and the reason. The
// default prints the message on standard error and exits. A hook that returns leaves
// the port closed. nullptr restores the default.
using SerialExitHook = void (*)(int code, const char* message);
void SerialSetExitHook(SerialExitHook hook);
