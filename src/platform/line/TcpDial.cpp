/*
 * Splits a dial string into host and port by syntax alone, then resolves the host and tries its
 * addresses in turn. Each attempt is a non-blocking connect that waits in poll() on both the
 * socket and cancelFd. One deadline covers the whole dial, so an address that hangs can use up the
 * time of those after it. The first socket to connect goes to the caller; the others are closed
 * here.
 */
#include "platform/line/TcpDial.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>

namespace vt {
namespace {

bool ValidName(const std::string& host) {
  bool letterOrDot = false;
  for (char c : host) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) || c == '.') letterOrDot = true;
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return false;
  }
  // Digits and dashes alone are a telephone number, which no TCP host answers.
  return letterOrDot && host.front() != '-' && host.front() != '.';
}

bool ValidV6(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return true;
}

bool ParsePort(const std::string& text, uint16_t* port) {
  // Five digits keep v at 99999 or less, so it cannot overflow before the range check.
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v == 0 || v > 65535) return false;
  *port = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

bool TcpDialParse(const std::string& number, std::string* host, uint16_t* port) {
  *port = 23;
  if (number.empty()) return false;
  if (number.front() == '[') {
    // For "[::1]:992" close is 4, the host becomes "::1" and rest is ":992"; an empty rest keeps
    // port 23.
    size_t close = number.find(']');
    if (close == std::string::npos) return false;
    *host = number.substr(1, close - 1);
    std::string rest = number.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), port))) return false;
    return ValidV6(*host);
  }
  size_t colon = number.find(':');
  // A second colon rules out host:port, so an IPv6 address can name another port only in the
  // bracketed form.
  if (colon != std::string::npos && number.find(':', colon + 1) != std::string::npos) {
    *host = number;  // a bare IPv6 address
    return ValidV6(*host);
  }
  *host = number.substr(0, colon);
  if (colon != std::string::npos && !ParsePort(number.substr(colon + 1), port)) return false;
  return !host->empty() && ValidName(*host);
}

TcpDialResult TcpDialConnect(const std::string& host, uint16_t port, int timeoutMillis,
                             int cancelFd) {
  using Clock = std::chrono::steady_clock;
  // Set before getaddrinfo, so a slow lookup eats into the time left for connecting, though the
  // lookup itself is not cut short.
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
    int err = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd fds[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
      int ready = left.count() > 0 ? poll(fds, 2, static_cast<int>(left.count())) : 0;
      // Cancelling wins even when the connect finished in the same poll().
      if (ready > 0 && (fds[1].revents & POLLIN)) {
        close(fd);
        freeaddrinfo(list);
        result.outcome = TcpDialOutcome::kCancelled;
        return result;
      }
      if (ready <= 0) {
        err = ETIMEDOUT;
      } else {
        // Writability only says the attempt has ended; SO_ERROR tells how, with 0 meaning
        // connected.
        socklen_t len = sizeof err;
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
    // One refusal outweighs time-outs on other addresses, so a refused and a timed-out address
    // together give kRefused.
    result.outcome = refused    ? TcpDialOutcome::kRefused
                     : timedOut ? TcpDialOutcome::kTimedOut
                                : TcpDialOutcome::kFailed;
  }
  return result;
}

}  // namespace vt
