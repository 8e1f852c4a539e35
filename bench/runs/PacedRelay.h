// A relay that paces each direction at a line rate, byte by byte, as a serial line of that
// speed would, and measures the line time and its silent part. Shared by the paced runs.
#pragma once

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Shuttles bytes between two sockets; each byte arrives one byte time after the line is
// free and it was read. The queue in each direction is kept small so a fast sender is held
// back by the socket as a UART holds it back, not buffered without end.
class PacedRelay {
 public:
  // source: which of the two ends sends the file (0 or 1); the line time starts at its
  // first byte.
  PacedRelay(int a, int b, double bytesPerSecond, int source)
      : byteTime_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / bytesPerSecond))),
        source_(source),
        stop_(eventfd(0, EFD_CLOEXEC)) {
    fd_[0] = a;
    fd_[1] = b;
    thread_ = std::thread([this] {
      pthread_setname_np(pthread_self(), "relay");  // told apart from the program's threads
      Loop();
    });
  }
  ~PacedRelay() {
    const uint64_t one = 1;
    (void)!write(stop_, &one, sizeof one);
    thread_.join();
    close(stop_);
    close(fd_[0]);
    close(fd_[1]);
  }
  PacedRelay(const PacedRelay&) = delete;
  PacedRelay& operator=(const PacedRelay&) = delete;

  // Seconds from the sender's first byte to the last byte delivered so far.
  double LineSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::chrono::duration<double>(last_ - first_).count();
  }
  // Of those, the seconds the line stood silent both ways for longer than kSilence: an end
  // waiting on a timer of its own rather than on the line.
  double SilentSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::chrono::duration<double>(silent_).count();
  }
  static constexpr std::chrono::steady_clock::duration kSilence = std::chrono::milliseconds(100);

  // The turn-arounds of end 0 or 1 since the line time began, in seconds: from the last
  // byte delivered to it to the first byte it sends after that (an answer, or the next
  // block once an answer came).
  std::vector<double> TurnArounds(int end) {
    std::lock_guard<std::mutex> lock(mutex_);
    return turns_[end];
  }
  // Bytes end 0 or 1 has sent since the line time began.
  size_t BytesFrom(int end) {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_[end];
  }
  // The shortest line time the run could have had with the other end as it was: every
  // byte's line time both ways, and the turn-arounds of `peer`, with none of its partner's.
  double LimitSeconds(int peer) {
    double turns = 0;
    for (double t : TurnArounds(peer)) turns += t;
    return static_cast<double>(BytesFrom(0) + BytesFrom(1)) *
               std::chrono::duration<double>(byteTime_).count() +
           turns;
  }
  std::chrono::steady_clock::duration ByteTime() const { return byteTime_; }

 private:
  struct Direction {
    std::deque<std::pair<std::chrono::steady_clock::time_point, char>>
        queue;  // with the time each byte is in
    std::chrono::steady_clock::time_point lineFree{};
    bool ended = false;  // the reading end closed
  };
  static constexpr size_t kQueueLimit = 1024;

  void Loop() {
    char buf[4096];
    for (;;) {
      const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
      for (int d = 0; d < 2; ++d) Deliver(d, now);
      // Once an end has closed and what it sent is through, the call is over.
      if ((dir_[0].ended && dir_[0].queue.empty()) || (dir_[1].ended && dir_[1].queue.empty())) {
        shutdown(fd_[0], SHUT_RDWR);
        shutdown(fd_[1], SHUT_RDWR);
        return;
      }
      pollfd p[3] = {{stop_, POLLIN, 0}, {fd_[0], 0, 0}, {fd_[1], 0, 0}};
      std::chrono::steady_clock::time_point wake = std::chrono::steady_clock::time_point::max();
      for (int d = 0; d < 2; ++d) {
        if (!dir_[d].ended && dir_[d].queue.size() < kQueueLimit) p[1 + d].events = POLLIN;
        if (!dir_[d].queue.empty()) wake = std::min(wake, dir_[d].queue.front().first);
      }
      timespec ts{}, *timeout = nullptr;
      if (wake != std::chrono::steady_clock::time_point::max()) {
        const auto ns = std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count());
        ts = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        timeout = &ts;
      }
      if (ppoll(p, 3, timeout, nullptr) < 0) continue;
      if (p[0].revents) return;
      for (int d = 0; d < 2; ++d) {
        if (!(p[1 + d].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const size_t room = kQueueLimit - dir_[d].queue.size();
        const ssize_t n = read(fd_[d], buf, std::min(room, sizeof buf));
        if (n <= 0) {
          dir_[d].ended = true;
          continue;
        }
        Take(d, buf, static_cast<size_t>(n));
      }
    }
  }

  void Take(int d, const char* bytes, size_t n) {
    Direction& dir = dir_[d];
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (d == source_ && !started_) {
        started_ = true;
        first_ = last_ = now;
      }
      if (started_) {
        sent_[d] += n;
        // An answer: this end sends after bytes reached it, since the line time began.
        if (deliveredTo_[d] > takenFrom_[d] && deliveredTo_[d] >= first_)
          turns_[d].push_back(std::chrono::duration<double>(now - deliveredTo_[d]).count());
      }
      takenFrom_[d] = now;
    }
    for (size_t i = 0; i < n; ++i) {
      dir.lineFree = std::max(dir.lineFree, now) + byteTime_;
      dir.queue.emplace_back(dir.lineFree, bytes[i]);
    }
  }

  void Deliver(int d, std::chrono::steady_clock::time_point now) {
    Direction& dir = dir_[d];
    std::string out;
    while (!dir.queue.empty() && dir.queue.front().first <= now) {
      out.push_back(dir.queue.front().second);
      dir.queue.pop_front();
    }
    if (out.empty()) return;
    // The other end may be gone; what it would have read no longer matters.
    (void)!send(fd_[1 - d], out.data(), out.size(), MSG_NOSIGNAL);
    std::lock_guard<std::mutex> lock(mutex_);
    const std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
    if (started_ && t - last_ > kSilence) silent_ += t - last_;
    last_ = t;
    deliveredTo_[1 - d] = t;
  }

  std::chrono::steady_clock::duration byteTime_;
  int source_;
  int stop_;
  int fd_[2]{};
  Direction dir_[2];
  bool started_ = false;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point first_{}, last_{};
  std::chrono::steady_clock::duration silent_{};
  // Per end: when bytes last reached it and when it last sent; its turn-arounds; its bytes.
  std::chrono::steady_clock::time_point deliveredTo_[2]{}, takenFrom_[2]{};
  std::vector<double> turns_[2];
  size_t sent_[2]{};
  std::thread thread_;
};

// Runs `sender` in `from` and `receiver` in `to`, each on a socket pair, with a relay
// pacing between them, until both end; the relay keeps the line's figures.
inline std::unique_ptr<PacedRelay> RunPacedPair(const char* const* sender, const std::string& from,
                                                const char* const* receiver, const std::string& to,
                                                double bytesPerSecond) {
  int s[2], r[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s);
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, r);
  const auto start = [](const std::string& dir, int fd, const char* const* argv) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      dup2(fd, 0);
      dup2(fd, 1);
      execvp(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    return pid;
  };
  const pid_t senderPid = start(from, s[0], sender);
  const pid_t receiverPid = start(to, r[0], receiver);
  close(s[0]);
  close(r[0]);
  auto relay = std::make_unique<PacedRelay>(s[1], r[1], bytesPerSecond, 0);
  waitpid(senderPid, nullptr, 0);
  waitpid(receiverPid, nullptr, 0);
  return relay;
}
