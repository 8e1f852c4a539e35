/*
 * Runs a simulated host on its own thread at the far end of a memory line. Only that thread
 * touches the HostSim: tests send it work through the mailbox and read copies of its state kept
 * under lock_. Each pass of the loop takes input, runs posted jobs, looks at DTR, ticks the host,
 * publishes the state, sends the output and then sleeps in poll().
 */
#include "support/HostSimLine.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cctype>

#include "platform/clock/Clock.h"

namespace hostsim {
namespace {
// The line's control signals have no fd: look at them at least this often (real ms).
constexpr int kSignalCheckMillis = 20;
}  // namespace

HostSimLine::HostSimLine(std::shared_ptr<vt::MemoryLineEnd> far)
    : HostSimLine(std::move(far), Options{}) {}

// Parses the fault text before delegating. A text that does not parse is reported as a test
// failure, but construction still goes on.
HostSimLine::HostSimLine(std::shared_ptr<vt::MemoryLineEnd> far, const std::string& faultText)
    : HostSimLine(std::move(far), [&] {
        Options o;
        std::string why;
        EXPECT_TRUE(MisbehaviourParse(faultText, &o.faults, &why)) << why;
        return o;
      }()) {}

HostSimLine::HostSimLine(std::shared_ptr<vt::MemoryLineEnd> far, Options options)
    : far_(std::move(far)), options_(std::move(options)) {
  mailbox_ = std::make_shared<HostSimMailbox>();
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The host answering is part of what a test waits for before its clock moves.
  busySource_ = vt::ClockAddBusySource([this] { return working_ || far_->Pending() > 0; });
  // Started last, because Run uses the mailbox and the stop descriptor from its first pass.
  thread_ = std::thread([this] { Run(); });
}

HostSimLine::~HostSimLine() {
  Stop();
  if (stopFd_ >= 0) close(stopFd_);
}

// Can be called more than once: the source id is zeroed and a joined thread is skipped. The busy
// source captures `this`, so it must be gone before the object is.
void HostSimLine::Stop() {
  if (busySource_ != 0) vt::ClockRemoveBusySource(busySource_);
  busySource_ = 0;
  if (!thread_.joinable()) return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(stopFd_, &one, sizeof one);
  thread_.join();
}

// The text is copied into the job, which runs later on the host's thread. A job taken while no
// call is up is dropped.
void HostSimLine::SendNotice(Notice notice, const std::string& text, int node) {
  mailbox_->Post([=](HostSim& host, uint64_t now) { host.SendNotice(notice, now, text, node); });
}

void HostSimLine::SendRaw(const std::string& bytes) {
  mailbox_->Post([=](HostSim& host, uint64_t now) { host.SendRaw(bytes, now); });
}

std::string HostSimLine::Received() const {
  std::lock_guard<std::mutex> hold(lock_);
  return received_;
}
std::vector<std::string> HostSimLine::Lines() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}
std::vector<std::string> HostSimLine::Requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}
bool HostSimLine::Connected() const {
  std::lock_guard<std::mutex> hold(lock_);
  return connected_;
}
bool HostSimLine::Online() const {
  std::lock_guard<std::mutex> hold(lock_);
  return online_;
}
bool HostSimLine::FrontEnd() const {
  std::lock_guard<std::mutex> hold(lock_);
  return frontEnd_;
}
int HostSimLine::Prompt() const {
  std::lock_guard<std::mutex> hold(lock_);
  return prompt_;
}
Step HostSimLine::CurrentStep() const {
  std::lock_guard<std::mutex> hold(lock_);
  return step_;
}
std::vector<BbsMessage> HostSimLine::Messages() const {
  std::lock_guard<std::mutex> hold(lock_);
  return messages_;
}

// lock_ is not held around `pred`, since the getters it calls take that lock themselves and the
// mutex is not recursive.
bool HostSimLine::WaitUntil(const std::function<bool(const HostSimLine&)>& pred,
                            uint64_t deadline) const {
  return vt::ClockWaitUntil(deadline, [&] { return pred(*this); });
}

// Called twice in a pass, before and after the output is sent. online_ can only go from true to
// false here.
void HostSimLine::Snapshot(const HostSim& host, bool lineSettled) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    lines_ = host.Lines();
    requests_ = host.Requests();
    messages_ = host.Messages();
    // Offline shows only once the carrier has dropped as well.
    if (lineSettled) online_ = online_ && host.Online();
    frontEnd_ = host.FrontEnd();
    prompt_ = host.Prompt();
    step_ = host.CurrentStep();
  }
  // Outside the lock, so that a woken waiter can take it at once.
  vt::ClockNotify();
}

void HostSimLine::TakeModemLine(const std::string& line) {
  std::string up;
  for (char c : line) up += char(std::toupper(static_cast<unsigned char>(c)));
  // ATD has to be tested first, as it starts with AT too: "atdt1" gets CONNECT, "ATZ" gets OK, and
  // anything without AT gets no answer.
  if (up.rfind("ATD", 0) == 0) {
    far_->Write("\r\nCONNECT 9600\r\n");
    dialled_ = true;
  } else if (up.rfind("AT", 0) == 0) {
    far_->Write("\r\nOK\r\n");
  }
}

void HostSimLine::Run() {
  std::string pending;
  bool hungUp = false;
  HostSimIo io;
  // Output is only collected here; the loop sends it after the state is published and RTS allows
  // it.
  io.output = [&](const std::string& bytes) { pending += bytes; };
  io.hangup = [&] { hungUp = true; };
  HostSim host(options_.data ? options_.data : BbsDataShared(), options_.faults, io);
  bool started = false, sawDtr = false, ended = false;
  auto start = [&] {
    started = true;
    far_->SetDcd(true);
    {
      std::lock_guard<std::mutex> hold(lock_);
      connected_ = true;
    }
    host.Start(vt::ClockMonoTicks());
  };
  if (!options_.answerModem) start();
  uint8_t buf[512];
  for (;;) {
    uint64_t now = vt::ClockMonoTicks();
    // Set before reading, because the read empties the line's pending count. Otherwise the clock
    // could see the host as idle between taking input and answering it.
    working_ = true;
    size_t n;
    while ((n = far_->Read(buf, sizeof buf)) > 0) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        received_.append(reinterpret_cast<char*>(buf), n);
      }
      if (started) {
        // After the call has ended, bytes are still read and recorded but no longer reach the
        // host.
        if (!ended) host.Feed(buf, n, now);
        continue;
      }
      for (size_t i = 0; i < n; ++i) {
        if (buf[i] == '\r') {
          TakeModemLine(modemLine_);
          modemLine_.clear();
        } else if (buf[i] >= 0x20 && modemLine_.size() < 80) {
          modemLine_ += char(buf[i]);
        }
      }
      if (dialled_) start();
    }
    for (auto& job : mailbox_->Take())
      if (started && !ended) job(host, now);
    // DTR is low until the port is opened, so only a fall after it has been seen high ends the
    // call.
    if (far_->Dtr()) sawDtr = true;
    if (started && !ended && options_.dtrDropEndsCall && sawDtr && !far_->Dtr()) {
      host.LineDropped();
      far_->SetDcd(false);
      ended = true;
      std::lock_guard<std::mutex> hold(lock_);
      online_ = false;
    }
    if (started && !ended) host.Tick(now);
    // The state goes out before the bytes do: a test that sees the host's answer must
    // also see what the host made of the input that caused it.
    Snapshot(host, false);
    if (!pending.empty() && (!options_.honourRts || far_->Rts())) {
      far_->Write(pending);
      pending.clear();
    }
    // The carrier waits for the last output, which RTS may be holding back, so the host's final
    // words are not cut off.
    if (hungUp && pending.empty() && !ended) {
      far_->SetDcd(false);
      ended = true;
    }
    Snapshot(host, true);

    working_ = false;
    bool advance = false;
    uint64_t deadline = started && !ended ? host.NextDeadline() : UINT64_MAX;
    int timeout = HostSimPollTimeout(deadline, &advance);
    // Negative means no time limit to poll(). A shortened sleep ends before the host's deadline,
    // so it must not move the clock there.
    if (timeout < 0 || timeout > kSignalCheckMillis) {
      timeout = kSignalCheckMillis;
      advance = false;
    }
    pollfd fds[3] = {{far_->Fd(), POLLIN, 0}, {mailbox_->Fd(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    int r = poll(fds, 3, timeout);
    if (r > 0 && (fds[2].revents & POLLIN)) break;
    // Reached only after a full, quiet sleep; input, a posted job or a stop makes r positive.
    if (r == 0 && advance) vt::ClockPollTimedOut(deadline);
  }
}

}  // namespace hostsim
