// Utilities for the line device tests: draining a device through its Fd the way the
// UART model does, and a loopback TCP listener playing the far end.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/line/LineDevice.h"
#include "support/LoopbackListen.h"

namespace linetest {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

inline int MillisLeft(steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads from the device until `until` appears in what arrived (or the time is up);
// waits on Fd() between reads and reads Status() as the model does.
inline std::string Collect(vt::LineDevice& device, const std::string& until, int timeoutMs = 3000) {
  std::string got;
  auto deadline = steady_clock::now() + milliseconds(timeoutMs);
  while (true) {
    uint8_t buf[512];
    size_t n;
    while ((n = device.Read(buf, sizeof buf)) > 0) got.append(reinterpret_cast<char*>(buf), n);
    device.Status();
    if (!until.empty() && got.find(until) != std::string::npos) return got;
    int left = MillisLeft(deadline);
    if (left == 0) return got;
    pollfd p{device.Fd(), POLLIN, 0};
    poll(&p, 1, left);
  }
}

inline void Type(vt::LineDevice& device, const std::string& s) {
  device.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// True when the device's fd is readable right now.
inline bool Signalled(const vt::LineDevice& device) {
  pollfd p{device.Fd(), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

class TcpListener {
 public:
  TcpListener() : fd_(LoopbackListen(&port_)) {}
  ~TcpListener() { close(fd_); }
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // The accepted connection, or -1 after timeoutMs.
  int Accept(int timeoutMs = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int port_ = 0;  // set while fd_ is made
  int fd_ = -1;
};

// Reads from a socket until `want` bytes arrived, the peer closed, or the time is up.
inline std::string ReadBytes(int fd, size_t want, int timeoutMs = 3000) {
  std::string got;
  auto deadline = steady_clock::now() + milliseconds(timeoutMs);
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MillisLeft(deadline)) != 1) break;
    char buf[512];
    ssize_t n = read(fd, buf, std::min(sizeof buf, want - got.size()));
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// True when the peer of fd closed within the time.
inline bool PeerClosed(int fd, int timeoutMs = 3000) {
  auto deadline = steady_clock::now() + milliseconds(timeoutMs);
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MillisLeft(deadline)) != 1) return false;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

inline void Send(int fd, const std::string& s) {
  [[maybe_unused]] auto n = write(fd, s.data(), s.size());
}

}  // namespace linetest
