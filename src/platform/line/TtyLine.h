// A tty behind the UART model: a real serial port or a pty. Opened exclusively (a tty
// already exclusive or locked by someone else counts as busy) and non-blocking; a reader thread
// moves received bytes into a buffer, decodes breaks and watches the modem lines, so Fd() is an
// eventfd with level semantics.
//
// A pty has no modem lines: carrier (and DSR) is "the far end is open", CTS is always on,
// and DTR/RTS changes are accepted and go nowhere. On any tty, CTS also reads off while
// more than 16 KiB wait to be written; Write takes every byte (up to 1 MiB queued).
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/line/LineDevice.h"

namespace vt {

class TtyLine : public LineDevice {
 public:
  // nullptr with a one-line reason in *why (missing, busy, not a tty, no permission).
  static std::shared_ptr<TtyLine> Open(const std::string& path, std::string* why);
  ~TtyLine() override;

  int Fd() const override;
  // A pty's carrier is its far end, seen as it goes; a real port's lines are waited for
  // with TIOCMIWAIT on a thread of their own (polled where the driver cannot wait).
  int StatusFd() const override;
  size_t Read(uint8_t* dst, size_t n) override;
  size_t Write(const uint8_t* src, size_t n) override;
  void SetControl(bool dtr, bool rts) override;
  LineStatus Status() override;
  bool TakeBreak() override;
  void SetLine(const LineSettings& settings) override;
  std::string Describe() const override;

  struct Core;

 private:
  explicit TtyLine(std::unique_ptr<Core> core);
  std::unique_ptr<Core> core_;
};

// The termios speed constant nearest to bitsPerSecond (pure, for the tests).
unsigned TtySpeedConstant(uint32_t bitsPerSecond);
// The raw settings the device applies: speed, 8N1 or 7E1, RTS/CTS, breaks marked in
// the data (pure; a pty keeps only some of them, so the tests check this).
termios TtyMakeTermios(const termios& base, const LineSettings& settings);

}  // namespace vt
