// Dialling a telnet host for the virtual modem: the number is "host[:port]", resolved
// and connected with a time-out. TcpDialConnect blocks (getaddrinfo cannot be made
// non-blocking), so the modem runs it on a worker thread and can cancel it.
#pragma once

#include <cstdint>
#include <string>

namespace vt {

// "host", "host:port", "[v6]:port" or a bare IPv6 address; port 23 when none. False for
// what is no host name: empty, a bad port, stray characters, or a telephone number.
bool TcpDialParse(const std::string& number, std::string* host, uint16_t* port);

enum class TcpDialOutcome { kConnected, kRefused, kTimedOut, kFailed, kUnresolved, kCancelled };

struct TcpDialResult {
  TcpDialOutcome outcome = TcpDialOutcome::kFailed;
  int fd = -1;  // connected, non-blocking; the caller owns it
};

// Tries every address of host until one connects or timeoutMillis have passed; returns
// early with kCancelled when cancelFd becomes readable.
TcpDialResult TcpDialConnect(const std::string& host, uint16_t port, int timeoutMillis,
                             int cancelFd);

}  // namespace vt
