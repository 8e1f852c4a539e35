#include "platform/line/TtyLine.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/line/LineWake.h"
#include "platform/line/ParityMark.h"

namespace vt {
namespace {

constexpr size_t kRxLimit = 64 * 1024;
// Write never refuses (the UART model would wait for POLLOUT, which an eventfd always
// shows): CTS falls at kCtsOffAt queued and returns at kCtsOnAt; only a sender ignoring
// CTS past kTxLimit loses bytes, as on a wire nobody reads.
constexpr size_t kTxLimit = 1024 * 1024;
constexpr size_t kCtsOffAt = 16 * 1024;
constexpr size_t kCtsOnAt = 4 * 1024;
// A port whose driver cannot wait for a line change (TIOCMIWAIT) is asked this often.
constexpr int kModemLinePollMillis = 200;
constexpr int kLineMask = TIOCM_CAR | TIOCM_CTS | TIOCM_DSR | TIOCM_RNG;

// Ends the line watcher's wait: a signal with a handler that does nothing, installed
// without SA_RESTART, so TIOCMIWAIT returns EINTR.
int WakeSignal() {
  static const int signal = [] {
    int s = SIGRTMIN + 1;
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
    return s;
  }();
  return signal;
}

std::string OpenFailure(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return path + ": no such device";
    case EACCES:
    case EPERM:
      return path + ": permission denied (the user may need to be in the dialout group)";
    case EBUSY:
      return path + ": busy (in use by another program)";
    default:
      return path + ": " + std::strerror(err);
  }
}

void ApplySettings(int fd, const LineSettings& s) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return;
  tio = TtyMakeTermios(tio, s);
  tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

termios TtyMakeTermios(const termios& base, const LineSettings& s) {
  termios tio = base;
  cfmakeraw(&tio);
  // PARMRK with BRKINT and IGNBRK off turns a break into 0xFF 0x00 0x00 in the data.
  tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | IXON | IXOFF | IXANY | INPCK);
  tio.c_iflag |= PARMRK;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  tcflag_t size = s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
  tio.c_cflag |= CREAD | CLOCAL | CRTSCTS | size;
  if (s.parity == 'E' || s.parity == 'O') {
    tio.c_cflag |= PARENB | (s.parity == 'O' ? PARODD : 0);
    tio.c_iflag |= INPCK;  // bytes with bad parity arrive marked and are dropped
  }
  if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  speed_t speed = TtySpeedConstant(s.bitsPerSecond);
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  return tio;
}

unsigned TtySpeedConstant(uint32_t bps) {
  struct Entry {
    uint32_t bps;
    speed_t constant;
  };
  static const Entry kTable[] = {{300, B300},       {600, B600},      {1200, B1200},
                                 {2400, B2400},     {4800, B4800},    {9600, B9600},
                                 {19200, B19200},   {38400, B38400},  {57600, B57600},
                                 {115200, B115200}, {230400, B230400}};
  const Entry* best = &kTable[0];
  for (const auto& e : kTable) {
    uint32_t d = e.bps > bps ? e.bps - bps : bps - e.bps;
    uint32_t bestD = best->bps > bps ? best->bps - bps : bps - best->bps;
    if (d < bestD) best = &e;
  }
  return best->constant;
}

struct TtyLine::Core {
  std::string path;
  int fd = -1;
  int controlFd = -1;  // wakes the reader thread
  bool modemLines = false;
  std::thread reader;
  std::thread watcher;  // waits for modem line changes on a real port
  std::atomic<bool> watcherDone{false};

  std::mutex mutex;
  bool stop = false;
  std::string rx;
  size_t rxStart = 0;
  std::string tx;
  bool hungUp = false;  // pty far end closed, or the device went away
  LineStatus status;
  bool statusDirty = false;
  bool breakPending = false;
  bool txBacklog = false;       // CTS held off for our own queue
  bool linesSignalled = false;  // the watcher reports line changes; no polling
  ParityMarkDecoder decoder;
  LineWake wake;
  LineWake statusWake;

  size_t RxSize() const { return rx.size() - rxStart; }

  void UpdateWakeLocked() {
    wake.Set(breakPending || statusDirty || RxSize() > 0);
    statusWake.Set(statusDirty);
  }

  void Kick() {
    uint64_t one = 1;
    [[maybe_unused]] auto n = write(controlFd, &one, sizeof one);
  }

  LineStatus ReadLinesLocked() {
    LineStatus s;
    int bits = 0;
    if (modemLines && !hungUp && ioctl(fd, TIOCMGET, &bits) == 0) {
      s.dcd = bits & TIOCM_CAR;
      s.cts = bits & TIOCM_CTS;
      s.dsr = bits & TIOCM_DSR;
      s.ri = bits & TIOCM_RNG;
    } else {
      s.dcd = s.dsr = !hungUp;
      s.cts = true;
    }
    if (tx.size() >= kCtsOffAt) txBacklog = true;
    if (tx.size() <= kCtsOnAt) txBacklog = false;
    if (txBacklog) s.cts = false;
    return s;
  }

  void RefreshStatusLocked() {
    LineStatus s = ReadLinesLocked();
    if (s.dcd != status.dcd || s.cts != status.cts || s.dsr != status.dsr || s.ri != status.ri) {
      status = s;
      statusDirty = true;
    }
  }

  void ReceiveLocked() {
    uint8_t buf[4096];
    while (RxSize() < kRxLimit) {
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0) {
        ParityMarkDecoder::Output out;
        decoder.Feed(buf, static_cast<size_t>(got), &out);
        if (out.broke) {
          rx.clear();
          rxStart = 0;
          breakPending = true;
        }
        rx.append(out.bytes);
        continue;
      }
      // With VMIN and VTIME 0 a tty answers 0 when nothing waits; EIO means the far
      // end of a pty has gone (or the device itself went away).
      if (got == 0 || errno == EAGAIN || errno == EINTR) return;
      hungUp = true;
      return;
    }
  }

  void TransmitLocked() {
    while (!tx.empty() && !hungUp) {
      ssize_t put = write(fd, tx.data(), tx.size());
      if (put > 0) {
        tx.erase(0, static_cast<size_t>(put));
        continue;
      }
      if (put < 0 && (errno == EAGAIN || errno == EINTR)) return;
      hungUp = true;
    }
    if (hungUp) tx.clear();
  }

  void Run() {
    std::unique_lock lock(mutex);
    while (!stop) {
      pollfd fds[2] = {{controlFd, POLLIN, 0}, {hungUp ? -1 : fd, 0, 0}};
      if (RxSize() < kRxLimit) fds[1].events |= POLLIN;
      if (!tx.empty()) fds[1].events |= POLLOUT;
      int timeout = modemLines && !hungUp && !linesSignalled ? kModemLinePollMillis : -1;
      lock.unlock();
      int ready = poll(fds, 2, timeout);
      lock.lock();
      if (ready < 0 && errno != EINTR) break;
      if (fds[0].revents & POLLIN) {
        uint64_t value;
        [[maybe_unused]] auto n = read(controlFd, &value, sizeof value);
      }
      short ev = fds[1].revents;
      if (ev & (POLLIN | POLLHUP | POLLERR)) ReceiveLocked();
      if (ev & (POLLHUP | POLLERR)) hungUp = true;
      if (ev & POLLOUT) TransmitLocked();
      if (hungUp) tx.clear();
      RefreshStatusLocked();
      UpdateWakeLocked();
    }
  }

  // Blocks until a modem line changes and has the reader look; a driver that cannot
  // wait makes the reader poll instead.
  void Watch() {
    sigset_t wakeOnly;
    sigemptyset(&wakeOnly);
    sigaddset(&wakeOnly, WakeSignal());
    pthread_sigmask(SIG_UNBLOCK, &wakeOnly, nullptr);
    for (;;) {
      int r = ioctl(fd, TIOCMIWAIT, kLineMask);
      int err = errno;
      std::lock_guard lock(mutex);
      if (stop) break;
      if (r != 0 && err != EINTR) {
        linesSignalled = false;
        Kick();
        break;
      }
      Kick();
    }
    watcherDone = true;
  }

  void StopWatcher() {
    if (!watcher.joinable()) return;
    // The signal may land just before the thread enters its wait: send it again until
    // the thread has seen stop.
    while (!watcherDone) {
      pthread_kill(watcher.native_handle(), WakeSignal());
      if (!watcherDone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    watcher.join();
  }
};

std::shared_ptr<TtyLine> TtyLine::Open(const std::string& path, std::string* why) {
  auto fail = [&](const std::string& reason, int fd) -> std::shared_ptr<TtyLine> {
    if (fd >= 0) close(fd);
    if (why) *why = reason;
    return nullptr;
  };
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(OpenFailure(path, errno), -1);
  if (!isatty(fd)) return fail(path + ": not a serial device or terminal", fd);
  // Exclusive, as serial programs on Linux open their port; the lock also holds against
  // a second open by a privileged user, whom TIOCEXCL does not stop. A device someone
  // else holds is left as it is: no exclusive mode until the lock is ours.
  int exclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
    return fail(OpenFailure(path, EBUSY), fd);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    return fail(err == EWOULDBLOCK ? OpenFailure(path, EBUSY) : OpenFailure(path, err), fd);
  }
  ioctl(fd, TIOCEXCL);
  auto release = [&](const std::string& reason) {
    ioctl(fd, TIOCNXCL);
    flock(fd, LOCK_UN);
    return fail(reason, fd);
  };
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return release(OpenFailure(path, errno));

  auto core = std::make_unique<Core>();
  core->path = path;
  core->fd = fd;
  core->controlFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int bits = 0;
  core->modemLines = ioctl(fd, TIOCMGET, &bits) == 0;
  core->linesSignalled = core->modemLines;
  ApplySettings(fd, LineSettings{});
  core->status = core->ReadLinesLocked();
  auto line = std::shared_ptr<TtyLine>(new TtyLine(std::move(core)));
  return line;
}

TtyLine::TtyLine(std::unique_ptr<Core> core) : core_(std::move(core)) {
  core_->reader = std::thread([c = core_.get()] { c->Run(); });
  if (core_->modemLines) {
    WakeSignal();
    core_->watcher = std::thread([c = core_.get()] { c->Watch(); });
  }
}

TtyLine::~TtyLine() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stop = true;
  }
  core_->Kick();
  core_->reader.join();
  core_->StopWatcher();
  flock(core_->fd, LOCK_UN);
  ioctl(core_->fd, TIOCNXCL);
  close(core_->fd);
  close(core_->controlFd);
}

int TtyLine::Fd() const {
  return core_->wake.Fd();
}

int TtyLine::StatusFd() const {
  return core_->statusWake.Fd();
}

size_t TtyLine::Read(uint8_t* dst, size_t n) {
  std::lock_guard lock(core_->mutex);
  auto& c = *core_;
  // Bytes after a break wait until the break is taken, so they are not wiped with it.
  if (c.breakPending) return 0;
  size_t take = std::min(n, c.RxSize());
  std::memcpy(dst, c.rx.data() + c.rxStart, take);
  c.rxStart += take;
  bool wasFull = c.RxSize() + take >= kRxLimit;
  if (c.RxSize() == 0) {
    c.rx.clear();
    c.rxStart = 0;
  } else if (c.rxStart > kRxLimit) {
    c.rx.erase(0, c.rxStart);
    c.rxStart = 0;
  }
  if (wasFull && c.RxSize() < kRxLimit) c.Kick();
  c.UpdateWakeLocked();
  return take;
}

size_t TtyLine::Write(const uint8_t* src, size_t n) {
  std::lock_guard lock(core_->mutex);
  auto& c = *core_;
  if (c.hungUp) return n;  // nobody listens; the bytes go nowhere, as on a dead line
  size_t take = std::min(n, kTxLimit - std::min(kTxLimit, c.tx.size()));
  bool wasEmpty = c.tx.empty();
  c.tx.append(reinterpret_cast<const char*>(src), take);
  if (wasEmpty && take > 0) c.Kick();
  if (!c.txBacklog && c.tx.size() >= kCtsOffAt) {
    c.RefreshStatusLocked();
    c.UpdateWakeLocked();
  }
  return n;
}

void TtyLine::SetControl(bool dtr, bool rts) {
  std::lock_guard lock(core_->mutex);
  if (!core_->modemLines) return;
  int dtrBit = TIOCM_DTR, rtsBit = TIOCM_RTS;
  ioctl(core_->fd, dtr ? TIOCMBIS : TIOCMBIC, &dtrBit);
  ioctl(core_->fd, rts ? TIOCMBIS : TIOCMBIC, &rtsBit);
}

LineStatus TtyLine::Status() {
  std::lock_guard lock(core_->mutex);
  // With the watcher running the reader has already looked after every change; asking
  // the driver again on each call would cost a system call per byte read.
  if (!core_->linesSignalled) core_->RefreshStatusLocked();
  core_->statusDirty = false;
  core_->UpdateWakeLocked();
  return core_->status;
}

bool TtyLine::TakeBreak() {
  std::lock_guard lock(core_->mutex);
  bool taken = core_->breakPending;
  core_->breakPending = false;
  core_->UpdateWakeLocked();
  return taken;
}

void TtyLine::SetLine(const LineSettings& settings) {
  std::lock_guard lock(core_->mutex);
  ApplySettings(core_->fd, settings);
}

std::string TtyLine::Describe() const {
  return core_->path;
}

}  // namespace vt
