/*
 * Turns a host name and port into a connected TCP socket, or an outcome saying why there is none.
 * Addresses are tried one after another in the resolver's order, sharing one deadline that is set
 * before the lookup. Each socket that does not connect is closed here.
 */
#include "platform/line/TcpDial.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vt {
namespace {

// The first free port from 1023 down to 512; none (and no harm) without the privilege.
void BindReserved(int fd, int family) {
  for (int p = 1023; p >= 512; --p) {
    sockaddr_storage local{};
    socklen_t length;
    if (family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&local);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(static_cast<uint16_t>(p));
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&local);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<uint16_t>(p));
      length = sizeof *a;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), length) == 0) return;
    // Without the privilege a lower port would be denied too, so the search stops; a port in use
    // moves on to the next.
    if (errno == EACCES || errno == EPERM) return;
  }
}

}  // namespace

TcpDialResult TcpDialConnect(const std::string& host, uint16_t port, int timeoutMillis,
                             int cancelFd, bool reservedPort) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
  TcpDialResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
    result.outcome = TcpDialOutcome::kUnresolved;
    return result;
  }
  bool refused = false, timedOut = false;
  for (addrinfo* a = list; a && result.fd < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (reservedPort) BindReserved(fd, a->ai_family);
    int err = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
      // With 20000 ms in all, a lookup and first address that use 15000 leave the second 5000.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // poll skips a negative descriptor, so a cancelFd of -1 means the wait cannot be cancelled.
      pollfd fds[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
      int ready = left.count() > 0 ? poll(fds, 2, static_cast<int>(left.count())) : 0;
      // Checked before the connect result, so a cancel wins even when the connection completes in
      // the same wait.
      if (ready > 0 && (fds[1].revents & POLLIN)) {
        close(fd);
        freeaddrinfo(list);
        result.outcome = TcpDialOutcome::kCancelled;
        return result;
      }
      if (ready <= 0) {
        err = ETIMEDOUT;
      } else {
        socklen_t len = sizeof err;
        // POLLOUT shows only that the attempt has ended; SO_ERROR tells success (0) from failure.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
    if (err == 0) {
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      result.fd = fd;
      break;
    }
    close(fd);
    refused |= err == ECONNREFUSED;
    timedOut |= err == ETIMEDOUT;
    if (Clock::now() >= deadline) break;
  }
  freeaddrinfo(list);
  if (result.fd >= 0) {
    result.outcome = TcpDialOutcome::kConnected;
  } else {
    // A refusal outranks a time-out: one address refusing and another timing out gives kRefused.
    result.outcome = refused    ? TcpDialOutcome::kRefused
                     : timedOut ? TcpDialOutcome::kTimedOut
                                : TcpDialOutcome::kFailed;
  }
  return result;
}

}  // namespace vt
