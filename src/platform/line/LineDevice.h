// A line device is what stands behind the UART model: the far side of the serial cable.
// Implementations: a tty (real port or pty), the virtual modem, and the memory pair
// for tests. The UART model's hardware thread is the only caller; it polls Fd() and
// then calls Read/Status/TakeBreak, so every method must be non-blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vt {

struct LineStatus {
  bool dcd = false;  // carrier detect
  bool cts = false;  // clear to send
  bool dsr = false;
  bool ri = false;
};

struct LineSettings {
  uint32_t bitsPerSecond = 9600;
  int dataBits = 8;   // 7 or 8
  char parity = 'N';  // 'N' or 'E'
  int stopBits = 1;
};

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  // Readable (POLLIN) when bytes, a break or a status change may be waiting.
  virtual int Fd() const = 0;
  // Readable while a modem line change has not yet been read through Status(); -1 for a
  // device that cannot tell, whose lines the UART model then polls.
  virtual int StatusFd() const { return -1; }
  // Up to n received bytes; 0 when none waits. Never blocks.
  virtual size_t Read(uint8_t* dst, size_t n) = 0;
  // Queues bytes towards the far end; returns how many were taken (may be fewer).
  virtual size_t Write(const uint8_t* src, size_t n) = 0;
  virtual void SetControl(bool dtr, bool rts) = 0;
  virtual LineStatus Status() = 0;
  // True once for each break received since the last call.
  virtual bool TakeBreak() = 0;
  virtual void SetLine(const LineSettings& settings) = 0;
  // One line for messages and the port window, e.g. "virtual modem" or "/dev/ttyS0".
  virtual std::string Describe() const = 0;
  // A modem in software, ready at once: it needs no settling time before a command and
  // no pause between a command's characters.
  virtual bool IsVirtual() const { return false; }
};

}  // namespace vt
