// Running the simulated host on a stream fd: the in-process DEMO connection (a
// socketpair, no telnet) and the TCP server's connections (telnet). One thread per
// call; other threads reach a running call only through its mailbox.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/HostSim.h"

namespace hostsim {

// Jobs for a call's thread; Post may be called from any thread.
class HostSimMailbox {
 public:
  using Job = std::function<void(HostSim& host, uint64_t now)>;
  HostSimMailbox();
  ~HostSimMailbox();
  HostSimMailbox(const HostSimMailbox&) = delete;
  HostSimMailbox& operator=(const HostSimMailbox&) = delete;
  void Post(Job job);
  // Readable while jobs wait.
  int Fd() const { return fd_; }
  std::vector<Job> Take();

 private:
  int fd_ = -1;  // eventfd
  std::mutex lock_;
  std::vector<Job> jobs_;
};

struct ServeOptions {
  std::shared_ptr<const BbsData> data;  // null: the shipped data set
  Misbehaviour faults;
  bool telnet = false;
  int node = 0;  // 0: the data set's node
  std::function<void(const std::string& line)> log;
};

// Serves one connected stream until either end hangs up, then closes fd. Blocks.
void HostSimServeFd(int fd, const ServeOptions& options,
                    std::shared_ptr<HostSimMailbox> mailbox = nullptr);

// The poll() timeout for a wait until the host's next deadline (UINT64_MAX: none). On
// the test clock the wait is capped so a moved clock is seen; *advance tells whether a
// time-out should be reported with vt::ClockPollTimedOut (it was the deadline's own).
int HostSimPollTimeout(uint64_t deadline, bool* advance);

// A listening TCP socket on address:port (address numeric, e.g. "127.0.0.1" or "::1"),
// or -1 with a reason.
int HostSimListenTcp(const std::string& address, int port, std::string* why);

}  // namespace hostsim
