/*
 * Runs a simulated call over a connected stream, one poll loop to a call. Bytes from the caller
 * pass through the telnet filter, if wanted, into the host; the host's output gathers in a buffer
 * that is written as the socket takes it. Host deadlines set the poll timeout, and jobs from other
 * threads arrive through the mailbox, whose eventfd wakes the same loop, so the host is driven
 * from a single thread. The rest opens listening sockets and starts an in-process call on a
 * socketpair.
 */
#include "hostsim/HostSimServe.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hostsim/Telnet.h"
#include "platform/clock/Clock.h"

namespace hostsim {

HostSimMailbox::HostSimMailbox() {
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

HostSimMailbox::~HostSimMailbox() {
  if (fd_ >= 0) close(fd_);
}

void HostSimMailbox::Post(Job job) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Queued before the eventfd is written, so a thread woken by it finds the job.
    jobs_.push_back(std::move(job));
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

std::vector<HostSimMailbox::Job> HostSimMailbox::Take() {
  uint64_t count;
  // The counter is reset before the queue is emptied. A job posted in between costs one empty
  // wake-up at worst; the other way round, its wake-up could be lost.
  [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<Job> jobs;
  // Swapping lets the jobs run after the lock is released, so a job may itself call Post.
  jobs.swap(jobs_);
  return jobs;
}

namespace {

// Writes what it can without blocking; false when the far end is gone.
bool WriteSome(int fd, std::string* pending) {
  while (!pending->empty()) {
    ssize_t n = send(fd, pending->data(), pending->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      pending->erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket buffer is no failure: the rest stays in pending until poll reports room.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

}  // namespace

int HostSimPollTimeout(uint64_t deadline, bool* advance) {
  constexpr int kTestClockCap = 50;
  *advance = false;
  if (deadline == UINT64_MAX) return vt::ClockIsTest() ? kTestClockCap : -1;
  int ms = vt::ClockMillisUntil(deadline);
  // On the test clock a deadline 200 ms away waits 50 and leaves *advance false; one 30 ms away
  // waits 30 and sets it.
  if (vt::ClockIsTest() && (ms < 0 || ms > kTestClockCap)) return kTestClockCap;
  *advance = true;
  return ms;
}

void HostSimServeFd(int fd, const ServeOptions& options, std::shared_ptr<HostSimMailbox> mailbox) {
  auto log = [&](const std::string& line) {
    if (options.log) options.log(line);
  };
  std::string pending;
  bool hungUp = false;
  TelnetFilter telnet;
  HostSimIo io;
  // The callbacks refer to locals declared before host, which therefore outlive it.
  io.output = [&](const std::string& bytes) {
    pending += options.telnet ? TelnetFilter::Escape(bytes) : bytes;
  };
  io.hangup = [&] { hungUp = true; };
  io.backlog = [&] { return pending.size(); };
  HostSim host(options.data ? options.data : BbsDataShared(), options.faults, io);
  if (options.node > 0) host.SetNode(options.node);
  log("node " + std::to_string(host.Node()) + ": call begins");
  host.Start(vt::ClockMonoTicks());
  bool farOpen = WriteSome(fd, &pending);
  uint8_t buf[512];
  // After the host hangs up, the loop runs on until its last output is sent.
  while (farOpen && !(hungUp && pending.empty())) {
    // POLLOUT is asked for only with output pending, or an idle writable socket would keep the
    // loop spinning. poll ignores the -1 that stands for no mailbox.
    pollfd fds[2] = {{fd, short(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                     {mailbox ? mailbox->Fd() : -1, POLLIN, 0}};
    uint64_t deadline = host.NextDeadline();
    bool advance = false;
    int timeout = HostSimPollTimeout(deadline, &advance);
    int r = poll(fds, 2, timeout);
    if (r < 0 && errno != EINTR) break;
    if (r == 0 && advance) vt::ClockPollTimedOut(deadline);
    uint64_t now = vt::ClockMonoTicks();
    if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        host.LineDropped();
        log("node " + std::to_string(host.Node()) + ": the caller hung up");
        break;
      }
      if (n > 0) {
        if (options.telnet) {
          std::string reply;
          std::string data = telnet.Input(buf, size_t(n), &reply);
          // Telnet replies are protocol bytes already, so they skip the escaping that host output
          // gets.
          pending += reply;
          host.Feed(data, now);
        } else {
          host.Feed(buf, size_t(n), now);
        }
      }
    }
    if (r > 0 && mailbox && (fds[1].revents & POLLIN))
      for (auto& job : mailbox->Take()) job(host, now);
    host.Tick(now);
    farOpen = WriteSome(fd, &pending);
  }
  if (hungUp) log("node " + std::to_string(host.Node()) + ": the host hung up");
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

int HostSimListenTcp(const std::string& address, int port, std::string* why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    if (why) *why = "bad address " + address + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  std::string reason = "no usable address";
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 16) != 0) {
      // Saved before close, which may change errno.
      reason = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0 && why) *why = "cannot listen on " + address + ":" + service + ": " + reason;
  return fd;
}

}  // namespace hostsim

// Returns the caller's end, which the caller must close, or -1. The detached thread owns the other
// end and holds its own copy of the options, as this function returns while the call runs.
int HostSimConnectInProcess() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  hostsim::ServeOptions options;
  if (const char* faultText = std::getenv("VANTREL_HOSTSIM_FAULTS")) {
    std::string why;
    if (!hostsim::MisbehaviourParse(faultText, &options.faults, &why))
      std::fprintf(stderr, "VANTREL_HOSTSIM_FAULTS: %s\n", why.c_str());
  }
  int hostEnd = fds[1];
  std::thread([hostEnd, options] {
    pthread_setname_np(pthread_self(), "host");  // told apart in idle measurements
    hostsim::HostSimServeFd(hostEnd, options);
  }).detach();
  return fds[0];
}
