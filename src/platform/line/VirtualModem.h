// The virtual modem: a line device that answers Hayes commands and dials network hosts
// by telnet, SSH, rlogin or raw TCP (the address forms of LineAddress.h, e.g. "ATDT
// host:port" or "ATDT ssh://user@host") or registered endpoints (ATDT DEMO) instead of
// telephone numbers. During a raw, SSH or endpoint call Read takes the network's bytes
// from the socket itself, so a received run reaches the reader without waking another
// thread; an I/O thread sends what the socket did not take at once, notices the far end
// hanging up, and reads telnet and rlogin calls (which answer the host on their own). Dials run on
// worker threads, so no call of the device ever blocks.
//
// Fd() is readable while the network has bytes for Read, or a result line, a break
// (telnet IAC BREAK) or a status change waits; it is lowered once Read has returned the
// last byte, Status has been read since the last change and TakeBreak has taken any break.
//
// A call's login, host-key question, trace notes and the host's screen size (telnet NAWS,
// the SSH PTY, rlogin's window size) come from LineDialAgent.h.
//
// Status: DCD is on exactly while a call is up; DSR is always on; CTS is on unless the
// network falls far behind (off above 32 KiB queued, on again below 8 KiB). Write takes
// every byte; only a sender that ignores CTS for a whole MiB loses bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/line/LineDevice.h"

namespace vt {

// Dialling `number` (matched without regard to case) calls connect(), which returns a
// connected stream fd (no telnet on it; the modem owns it from then on) or -1, which
// answers NO CARRIER. An empty connect removes the number. Safe from any thread.
void VirtualModemRegisterEndpoint(const std::string& number, std::function<int()> connect);

class VirtualModem : public LineDevice {
 public:
  VirtualModem();
  ~VirtualModem() override;
  VirtualModem(const VirtualModem&) = delete;
  VirtualModem& operator=(const VirtualModem&) = delete;

  int Fd() const override;
  // Software lines: every change raises it.
  int StatusFd() const override;
  size_t Read(uint8_t* dst, size_t n) override;
  size_t Write(const uint8_t* src, size_t n) override;
  // DTR falling while a call is up or being dialled hangs up (NO CARRIER).
  void SetControl(bool dtr, bool rts) override;
  LineStatus Status() override;
  bool TakeBreak() override;
  void SetLine(const LineSettings& settings) override;
  std::string Describe() const override;
  bool IsVirtual() const override { return true; }

  struct Core;

 private:
  std::unique_ptr<Core> core_;
};

}  // namespace vt
