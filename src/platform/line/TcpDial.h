// Dialling a telnet host for the virtual modem: a host and port (see LineAddress.h) are resolved
// and connected with a time-out. TcpDialConnect blocks (getaddrinfo cannot be made
// non-blocking), so the modem runs it on a worker thread and can cancel it.
#pragma once

#include <cstdint>
#include <string>

namespace vt {

enum class TcpDialOutcome { kConnected, kRefused, kTimedOut, kFailed, kUnresolved, kCancelled };

struct TcpDialResult {
  TcpDialOutcome outcome = TcpDialOutcome::kFailed;
  int fd = -1;  // connected, non-blocking; the caller owns it
};

// Tries every address of host until one connects or timeoutMillis have passed; returns
// early with kCancelled when cancelFd becomes readable. reservedPort: connect from a
// port below 1024 where the process may bind one (rlogin hosts trust only those), else
// from any.
TcpDialResult TcpDialConnect(const std::string& host, uint16_t port, int timeoutMillis,
                             int cancelFd, bool reservedPort = false);

}  // namespace vt
