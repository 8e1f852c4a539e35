#include "platform/line/VirtualModem.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/line/HayesCommand.h"
#include "platform/line/LineAddress.h"
#include "platform/line/LineDialAgent.h"
#include "platform/line/LineWake.h"
#include "platform/line/RloginLink.h"
#include "platform/line/SshLink.h"
#include "platform/line/TcpDial.h"
#include "platform/line/TelnetLink.h"

namespace vt {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Checked before each socket read, not after, so a plain stream can overshoot: with 65535 bytes
// waiting one more read of 4096 is allowed, which makes 69631. Echo and result lines are appended
// without regard to it.
constexpr size_t kRxLimit = 64 * 1024;
// Write never refuses (the UART model would wait for POLLOUT, which an eventfd always
// shows): CTS falls well before this, and only a sender ignoring CTS loses bytes here.
constexpr size_t kTxLimit = 1024 * 1024;
constexpr size_t kCtsOffAt = 32 * 1024;
constexpr size_t kCtsOnAt = 8 * 1024;
// A resolver that never returns must not hold the dial past its time-out.
constexpr auto kResolverGrace = std::chrono::seconds(1);

// One registry for the whole process, with upper-cased keys. Its mutex is taken while a Core mutex
// is held, so code holding this one must not go on to lock a Core.
struct Endpoints {
  std::mutex mutex;
  std::map<std::string, std::function<int()>> byName;
};

Endpoints& TheEndpoints() {
  // Never destroyed, so a thread still running at process exit finds the mutex and the map intact.
  static auto* endpoints = new Endpoints;
  return *endpoints;
}

std::string UpperCase(std::string s) {
  // toupper is undefined for a negative char, hence the cast for bytes above 0x7F.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::function<int()> FindEndpoint(const std::string& number) {
  auto& e = TheEndpoints();
  std::lock_guard lock(e.mutex);
  auto it = e.byName.find(UpperCase(number));
  // Returns a copy, so the connect function runs without the registry lock and survives being
  // unregistered during the dial.
  return it == e.byName.end() ? nullptr : it->second;
}

void Signal(int fd) {
  // An eventfd adds up what is written to it, so several signals before the next poll merge into
  // one wake-up.
  uint64_t one = 1;
  [[maybe_unused]] auto n = write(fd, &one, sizeof one);
}

void Drain(int fd) {
  uint64_t value;
  // One read resets the counter however many signals came in; being non-blocking, it returns at
  // once when there were none.
  [[maybe_unused]] auto n = read(fd, &value, sizeof value);
}

// Bytes a modem ignores while it dials; anything else typed aborts the dial.
bool IgnoredWhileDialling(uint8_t c) {
  // A line feed or NUL sent after the carriage return of a dial command would otherwise abort the
  // call that command just started.
  return c == '\n' || c == 0;
}

}  // namespace

void VirtualModemRegisterEndpoint(const std::string& number, std::function<int()> connect) {
  auto& e = TheEndpoints();
  std::lock_guard lock(e.mutex);
  if (connect) {
    e.byName[UpperCase(number)] = std::move(connect);
  } else {
    e.byName.erase(UpperCase(number));
  }
}

struct DialJob {
  int cancelFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::atomic<bool> done{false};
  std::atomic<bool> asking{false};  // the user decides on a host key: no time-out
  SshDialSocket socket;
  bool plain = false;  // an endpoint's stream
  LineAddress address;
  std::thread thread;
  ~DialJob() { close(cancelFd); }
};

struct VirtualModem::Core {
  enum class Mode { kCommand, kDialling, kOnline };

  std::mutex mutex;
  // Only notes the number: TypeLocked starts the dial once Type has returned, so hayes is not
  // re-entered by a Report from inside its own callback.
  HayesCommand hayes{[this](const std::string& number) {
    pendingDial = number;
    dialRequested = true;
  }};
  std::string pendingDial;
  bool dialRequested = false;

  Mode mode = Mode::kCommand;
  std::string rx;
  size_t rxStart = 0;
  std::string tx;  // towards the network, already telnet-encoded
  int sock = -1;
  std::unique_ptr<NetLink> link;  // null for a stream passed unchanged (raw, SSH, endpoint)
  bool urgentUnread = false;      // rlogin: POLLPRI shows an urgent byte to fetch
  std::shared_ptr<DialJob> dialling;
  SteadyClock::time_point dialDeadline;
  std::vector<std::shared_ptr<DialJob>> jobs;

  bool dtr = true;
  bool cts = true;
  bool statusDirty = false;
  bool breakPending = false;
  bool stop = false;
  LineWake wake;
  LineWake statusWake;  // raised while statusDirty
  // Fd(): the wake and, during a call passed unchanged (raw, SSH, an endpoint), the
  // socket itself, so the reader is woken by the network directly and reads it in Read,
  // with no hand-over through the I/O thread. Telnet and rlogin calls, which answer the
  // host on their own, are read by the I/O thread.
  int readyFd = epoll_create1(EPOLL_CLOEXEC);
  uint32_t watchedEvents = 0;  // the socket's events in readyFd; 0 while not in it
  int controlFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::thread io;
  int sizeWatch = 0;

  size_t RxSize() const { return rx.size() - rxStart; }
  void ToLine(const std::string& s) { rx += s; }
  void ToLine(const uint8_t* p, size_t n) { rx.append(reinterpret_cast<const char*>(p), n); }

  void Report(HayesResult r) {
    std::string out;
    hayes.Report(r, &out);
    rx += out;
  }

  void UpdateLocked() {
    // Between the two limits CTS keeps its last value: at 20 KiB queued it stays on while the
    // queue grows and stays off while it drains from 32 KiB, so it does not flicker around a
    // single threshold.
    bool c = cts;
    if (tx.size() >= kCtsOffAt) c = false;
    if (tx.size() <= kCtsOnAt) c = true;
    if (c != cts) {
      cts = c;
      statusDirty = true;
    }
    wake.Set(breakPending || statusDirty || RxSize() > 0);
    statusWake.Set(statusDirty);
  }

  bool ReaderReadsLocked() const { return sock >= 0 && mode == Mode::kOnline && !link; }
  // The socket's place in readyFd while the reader reads it.
  void WatchSocketLocked() {
    const uint32_t want = ReaderReadsLocked() ? uint32_t{EPOLLIN} : 0u;
    if (want == watchedEvents) return;
    epoll_event e{};
    e.events = want;
    e.data.fd = sock;
    epoll_ctl(readyFd,
              !watchedEvents ? EPOLL_CTL_ADD
              : want         ? EPOLL_CTL_MOD
                             : EPOLL_CTL_DEL,
              sock, &e);
    watchedEvents = want;
  }
  size_t ReadNetworkLocked(uint8_t* dst, size_t n);
  void StartDialLocked(const std::string& number);
  void FinishDialLocked(const std::shared_ptr<DialJob>& job, TcpDialResult result);
  void StartLinkLocked(const DialJob& job);
  void ReadUrgentLocked();
  void WindowSizeChanged(int columns, int rows);
  void EndCallLocked(bool report);
  void TypeLocked(const uint8_t* src, size_t n);
  void ServiceSocketLocked(short revents);
  void SendLocked();
  void Run();
};

void VirtualModem::Core::TypeLocked(const uint8_t* src, size_t n) {
  size_t pos = 0;
  // The mode is looked at again on each pass because a command may have started a dial. The loop
  // ends only if Type takes at least one byte per call.
  while (pos < n) {
    if (mode == Mode::kDialling) {
      // A key pressed while the modem dials abandons the call; the key is not a command.
      while (pos < n && IgnoredWhileDialling(src[pos])) ++pos;
      if (pos == n) return;
      // The bytes after the key are dropped with it.
      EndCallLocked(true);
      return;
    }
    std::string out;
    dialRequested = false;
    pos += hayes.Type(src + pos, n - pos, &out);
    rx += out;
    if (dialRequested) StartDialLocked(pendingDial);
  }
}

void VirtualModem::Core::StartDialLocked(const std::string& number) {
  auto endpoint = FindEndpoint(number);
  auto job = std::make_shared<DialJob>();
  if (!endpoint && !LineAddressParse(number, &job->address)) {
    LineDialNote("dial " + number + ": no address; NO CARRIER");
    Report(HayesResult::kNoCarrier);
    return;
  }
  job->plain = endpoint != nullptr;
  LineDialNote("dial " + (endpoint ? number : LineAddressDescribe(job->address)));
  int seconds = hayes.ConnectSeconds();
  mode = Mode::kDialling;
  dialling = job;
  dialDeadline = SteadyClock::now() + std::chrono::seconds(seconds) + kResolverGrace;
  jobs.push_back(job);
  job->thread = std::thread([this, job, endpoint, seconds] {
    TcpDialResult result;
    if (endpoint) {
      result.fd = endpoint();
      result.outcome = result.fd >= 0 ? TcpDialOutcome::kConnected : TcpDialOutcome::kFailed;
    } else if (job->address.kind == LineLinkKind::kSsh) {
      result = SshDial({job->address, seconds, job->cancelFd, &job->socket, &job->asking});
    } else {
      result = TcpDialConnect(job->address.host, job->address.port, seconds * 1000, job->cancelFd,
                              job->address.kind == LineLinkKind::kRlogin);
    }
    {
      std::lock_guard lock(mutex);
      FinishDialLocked(job, result);
      UpdateLocked();
      job->done = true;
    }
    Signal(controlFd);
  });
  Signal(controlFd);  // the I/O thread keeps the dial's deadline
}

static const char* OutcomeText(TcpDialOutcome outcome) {
  switch (outcome) {
    case TcpDialOutcome::kConnected:
      return "connected";
    case TcpDialOutcome::kRefused:
      return "connection refused; NO CARRIER";
    case TcpDialOutcome::kTimedOut:
      return "timed out; NO ANSWER";
    case TcpDialOutcome::kUnresolved:
      return "the name does not resolve; NO CARRIER";
    case TcpDialOutcome::kCancelled:
      return "called off";
    default:
      return "failed; NO CARRIER";
  }
}

void VirtualModem::Core::FinishDialLocked(const std::shared_ptr<DialJob>& job,
                                          TcpDialResult result) {
  if (job != dialling || mode != Mode::kDialling || stop) {
    if (result.fd >= 0) close(result.fd);  // hung up meanwhile
    return;
  }
  dialling.reset();
  LineDialNote(std::string("dial: ") + OutcomeText(result.outcome));
  switch (result.outcome) {
    case TcpDialOutcome::kConnected:
      break;
    case TcpDialOutcome::kRefused:
      mode = Mode::kCommand;
      Report(HayesResult::kNoCarrier);
      return;
    case TcpDialOutcome::kTimedOut:
      mode = Mode::kCommand;
      Report(HayesResult::kNoAnswer);
      return;
    default:
      mode = Mode::kCommand;
      Report(HayesResult::kNoCarrier);
      return;
  }
  fcntl(result.fd, F_SETFL, fcntl(result.fd, F_GETFL) | O_NONBLOCK);
  sock = result.fd;
  mode = Mode::kOnline;
  statusDirty = true;
  Report(HayesResult::kConnect);
  if (!job->plain) StartLinkLocked(*job);
  WatchSocketLocked();
}

void VirtualModem::Core::StartLinkLocked(const DialJob& job) {
  NetLink::Sinks sinks{
      [this](const uint8_t* p, size_t n) { tx.append(reinterpret_cast<const char*>(p), n); },
      [this](const uint8_t* p, size_t n) { ToLine(p, n); },
      [this] {
        // As on a tty: what came before the break is lost with it.
        rx.clear();
        rxStart = 0;
        breakPending = true;
      }};
  int columns, rows;
  LineWindowSize(&columns, &rows);
  const LineAddress& a = job.address;
  if (a.kind == LineLinkKind::kTelnet) {
    link = std::make_unique<TelnetLink>(std::move(sinks),
                                        TelnetLink::Options{a.enterAsCrLf, columns, rows});
  } else if (a.kind == LineLinkKind::kRlogin) {
    RloginLink::Options options;
    options.user = a.user.empty() ? LineDialCredentials().user : a.user;
    options.speed = hayes.LineSpeed();
    options.columns = columns;
    options.rows = rows;
    options.discardOutput = [this] {
      rx.clear();
      rxStart = 0;
    };
    link = std::make_unique<RloginLink>(std::move(sinks), std::move(options));
  }
  // Telnet's Synch and raw bytes are read inline; rlogin's control bytes come apart.
  int inline_ = link && link->UrgentApart() ? 0 : 1;
  setsockopt(sock, SOL_SOCKET, SO_OOBINLINE, &inline_, sizeof inline_);
  if (link) link->Start();
}

void VirtualModem::Core::ReadUrgentLocked() {
  uint8_t byte;
  ssize_t got = recv(sock, &byte, 1, MSG_OOB);
  // Without the byte (already passed), POLLPRI stays up: wait for ordinary data first.
  urgentUnread = got != 1;
  if (got == 1 && link) link->Urgent(byte);
}

void VirtualModem::Core::WindowSizeChanged(int columns, int rows) {
  std::lock_guard lock(mutex);
  if (!link || sock < 0) return;
  bool wasEmpty = tx.empty();
  link->SetWindowSize(columns, rows);
  if (wasEmpty && !tx.empty()) Signal(controlFd);
}

void VirtualModem::Core::EndCallLocked(bool report) {
  if (dialling) {
    Signal(dialling->cancelFd);
    dialling->socket.ShutDown();
    dialling.reset();
  }
  if (sock >= 0) {
    if (watchedEvents) epoll_ctl(readyFd, EPOLL_CTL_DEL, sock, nullptr);
    watchedEvents = 0;
    // The I/O thread may be polling the socket, which would keep it open past close():
    // shut it down first so the far end sees the hang-up now, and wake the thread.
    shutdown(sock, SHUT_RDWR);
    close(sock);
    Signal(controlFd);
  }
  sock = -1;
  link.reset();
  urgentUnread = false;
  tx.clear();
  if (mode == Mode::kOnline) statusDirty = true;
  mode = Mode::kCommand;
  if (report) Report(HayesResult::kNoCarrier);
}

// The I/O thread's part: the far end's hang-up (what came before it is read first, as
// far as the buffer takes it) and the queue towards the network.
void VirtualModem::Core::ServiceSocketLocked(short revents) {
  if ((revents & POLLPRI) && link && link->UrgentApart()) ReadUrgentLocked();
  if (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
    uint8_t buf[4096];
    while (sock >= 0 && RxSize() < kRxLimit) {
      ssize_t got = read(sock, buf, sizeof buf);
      if (got > 0) {
        urgentUnread = false;
        if (link) {
          link->FromNetwork(buf, static_cast<size_t>(got));
        } else {
          ToLine(buf, static_cast<size_t>(got));
        }
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
      LineDialNote(got == 0 ? "the far end hung up; NO CARRIER"
                            : "the connection broke; NO CARRIER");
      EndCallLocked(true);
      return;
    }
  }
  SendLocked();
}

// On the reader's thread, with nothing buffered: one read of the socket into dst. A
// hang-up ends the call.
size_t VirtualModem::Core::ReadNetworkLocked(uint8_t* dst, size_t n) {
  ssize_t got = read(sock, dst, n);
  if (got > 0) return static_cast<size_t>(got);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  LineDialNote(got == 0 ? "the far end hung up; NO CARRIER" : "the connection broke; NO CARRIER");
  EndCallLocked(true);
  return 0;
}

// What is queued towards the network, as far as the socket takes it without waiting.
void VirtualModem::Core::SendLocked() {
  while (sock >= 0 && !tx.empty()) {
    // Without MSG_NOSIGNAL a send to a closed connection would raise SIGPIPE, whose default action
    // ends the process.
    ssize_t put = send(sock, tx.data(), tx.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // An endpoint's descriptor may be something other than a socket, such as a pty, which send
    // refuses; write then relies on O_NONBLOCK to return at once.
    if (put < 0 && errno == ENOTSOCK) put = write(sock, tx.data(), tx.size());
    if (put > 0) {
      tx.erase(0, static_cast<size_t>(put));
      continue;
    }
    if (put < 0 && (errno == EAGAIN || errno == EINTR)) break;
    EndCallLocked(true);
    return;
  }
}

void VirtualModem::Core::Run() {
  std::unique_lock lock(mutex);
  while (!stop) {
    std::vector<std::shared_ptr<DialJob>> finished;
    for (auto it = jobs.begin(); it != jobs.end();) {
      if ((*it)->done) {
        finished.push_back(*it);
        it = jobs.erase(it);
      } else {
        ++it;
      }
    }
    pollfd fds[2] = {{controlFd, POLLIN, 0}, {-1, 0, 0}};
    if (mode == Mode::kOnline && sock >= 0) {
      // Where the reader reads the socket, this thread wakes for a hang-up only.
      fds[1].fd = sock;
      if (RxSize() < kRxLimit) fds[1].events |= ReaderReadsLocked() ? POLLRDHUP : POLLIN;
      if (!tx.empty()) fds[1].events |= POLLOUT;
      if (link && link->UrgentApart() && !urgentUnread) fds[1].events |= POLLPRI;
    }
    int timeout = -1;
    // A question to the user stops the dial's clock.
    if (mode == Mode::kDialling && dialling && dialling->asking)
      dialDeadline = SteadyClock::now() + std::chrono::seconds(hayes.ConnectSeconds());
    if (mode == Mode::kDialling) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(dialDeadline - SteadyClock::now());
      timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    lock.unlock();
    for (auto& job : finished) job->thread.join();
    finished.clear();
    poll(fds, 2, timeout);
    lock.lock();
    if (fds[0].revents & POLLIN) Drain(controlFd);
    if (mode == Mode::kDialling && SteadyClock::now() >= dialDeadline &&
        !(dialling && dialling->asking)) {
      LineDialNote("dial: no answer in time; NO CARRIER");
      EndCallLocked(false);
      Report(HayesResult::kNoCarrier);
    }
    if (mode == Mode::kOnline && sock >= 0 && fds[1].fd == sock)
      ServiceSocketLocked(fds[1].revents);
    WatchSocketLocked();
    UpdateLocked();
  }
}

VirtualModem::VirtualModem() : core_(std::make_unique<Core>()) {
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = core_->wake.Fd();
  epoll_ctl(core_->readyFd, EPOLL_CTL_ADD, core_->wake.Fd(), &e);
  core_->io = std::thread([c = core_.get()] {
    pthread_setname_np(pthread_self(), "modem");  // told apart in measurements
    c->Run();
  });
  core_->sizeWatch = LineWatchWindowSize(
      [c = core_.get()](int columns, int rows) { c->WindowSizeChanged(columns, rows); });
}

VirtualModem::~VirtualModem() {
  auto& c = *core_;
  LineUnwatchWindowSize(c.sizeWatch);
  std::vector<std::shared_ptr<DialJob>> jobs;
  {
    std::lock_guard lock(c.mutex);
    c.stop = true;
    c.EndCallLocked(false);
    jobs = c.jobs;
    for (auto& job : jobs) Signal(job->cancelFd);
  }
  Signal(c.controlFd);
  c.io.join();
  // A worker still resolving a name finishes on its own; its result is dropped.
  for (auto& job : jobs) {
    if (job->thread.joinable()) job->thread.join();
  }
  close(c.controlFd);
  close(c.readyFd);
}

int VirtualModem::Fd() const {
  return core_->readyFd;
}

int VirtualModem::StatusFd() const {
  return core_->statusWake.Fd();
}

size_t VirtualModem::Read(uint8_t* dst, size_t n) {
  auto& c = *core_;
  std::lock_guard lock(c.mutex);
  if (c.breakPending) return 0;  // what follows a break waits until the break is taken
  if (c.RxSize() == 0 && c.ReaderReadsLocked()) {
    size_t got = c.ReadNetworkLocked(dst, n);
    c.WatchSocketLocked();
    if (got > 0) {
      c.UpdateLocked();
      return got;
    }
  }
  size_t take = std::min(n, c.RxSize());
  std::memcpy(dst, c.rx.data() + c.rxStart, take);
  bool wasFull = c.RxSize() >= kRxLimit;
  c.rxStart += take;
  if (c.RxSize() == 0) {
    c.rx.clear();
    c.rxStart = 0;
  } else if (c.rxStart >= kRxLimit) {
    c.rx.erase(0, c.rxStart);
    c.rxStart = 0;
  }
  if (wasFull && c.RxSize() < kRxLimit) Signal(c.controlFd);
  c.UpdateLocked();
  return take;
}

size_t VirtualModem::Write(const uint8_t* src, size_t n) {
  auto& c = *core_;
  std::lock_guard lock(c.mutex);
  if (c.mode != Core::Mode::kOnline) {
    c.TypeLocked(src, n);
    c.UpdateLocked();
    return n;
  }
  size_t take = std::min(n, kTxLimit - std::min(kTxLimit, c.tx.size()));
  bool wasEmpty = c.tx.empty();
  if (c.link) {
    c.link->FromLine(src, take);
  } else {
    c.tx.append(reinterpret_cast<const char*>(src), take);
  }
  // Sent from here while the socket takes it: the I/O thread is woken only to wait
  // for room, so an idle keep-alive costs no second thread's wake-up.
  if (wasEmpty) c.SendLocked();
  if (wasEmpty && !c.tx.empty()) Signal(c.controlFd);
  c.UpdateLocked();
  return n;
}

void VirtualModem::SetControl(bool dtr, bool /*rts*/) {
  auto& c = *core_;
  std::lock_guard lock(c.mutex);
  // Acts on the falling edge only; a repeated low level does nothing, nor does it stop a dial
  // started while DTR is already low.
  if (c.dtr && !dtr && c.mode != Core::Mode::kCommand) c.EndCallLocked(true);
  c.dtr = dtr;
  c.UpdateLocked();
}

LineStatus VirtualModem::Status() {
  auto& c = *core_;
  std::lock_guard lock(c.mutex);
  c.statusDirty = false;
  LineStatus s;
  s.dcd = c.mode == Core::Mode::kOnline;
  s.cts = c.cts;
  s.dsr = true;
  // Runs after s.cts was copied: should CTS change here, statusDirty is set again and the caller
  // is woken for the new value.
  c.UpdateLocked();
  return s;
}

bool VirtualModem::TakeBreak() {
  auto& c = *core_;
  std::lock_guard lock(c.mutex);
  bool taken = c.breakPending;
  c.breakPending = false;
  // Bytes that came after the break become readable now, and Fd() stays raised if there are some.
  c.UpdateLocked();
  return taken;
}

void VirtualModem::SetLine(const LineSettings& settings) {
  std::lock_guard lock(core_->mutex);
  // Only the speed is used; data bits, parity and stop bits have no effect on a virtual line.
  core_->hayes.SetLineSpeed(settings.bitsPerSecond);
}

std::string VirtualModem::Describe() const {
  return "virtual modem";
}

}  // namespace vt
