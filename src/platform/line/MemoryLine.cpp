#include "platform/line/MemoryLine.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/clock/Clock.h"

namespace vt {

struct MemoryLineShared {
  mutable std::mutex mutex;
  std::deque<uint8_t> toDevice;
  std::deque<uint8_t> toFar;
  // Breaks as positions in the stream towards the program (bytes written before them).
  std::deque<uint64_t> breaks;
  uint64_t writtenToDevice = 0;
  uint64_t readByDevice = 0;
  bool dcd = false;
  bool cts = true;
  bool dtr = false;
  bool rts = false;
  bool closed = false;
  LineSettings settings;
  int deviceFd = -1;  // readable: something waits for the program's side
  int farFd = -1;     // readable: bytes wait for the far side

  MemoryLineShared() {
    deviceFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    farFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  ~MemoryLineShared() {
    close(deviceFd);
    close(farFd);
  }
  static void Signal(int fd) {
    uint64_t one = 1;
    [[maybe_unused]] auto n = write(fd, &one, sizeof one);
  }
  static void Reset(int fd) {
    uint64_t value;
    [[maybe_unused]] auto n = read(fd, &value, sizeof value);
  }
};

namespace {

class MemoryLineDevice : public LineDevice {
 public:
  explicit MemoryLineDevice(std::shared_ptr<MemoryLineShared> shared)
      : shared_(std::move(shared)) {}

  int Fd() const override { return shared_->deviceFd; }

  size_t Read(uint8_t* dst, size_t n) override {
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    size_t limit = std::min(n, s.toDevice.size());
    if (!s.breaks.empty()) {
      limit = std::min<size_t>(limit, s.breaks.front() - s.readByDevice);
    }
    std::copy_n(s.toDevice.begin(), limit, dst);
    s.toDevice.erase(s.toDevice.begin(), s.toDevice.begin() + static_cast<long>(limit));
    s.readByDevice += limit;
    if (s.toDevice.empty() && s.breaks.empty()) MemoryLineShared::Reset(s.deviceFd);
    return limit;
  }

  size_t Write(const uint8_t* src, size_t n) override {
    auto& s = *shared_;
    {
      std::lock_guard lock(s.mutex);
      if (!s.closed) {
        bool wasEmpty = s.toFar.empty();
        s.toFar.insert(s.toFar.end(), src, src + n);
        if (wasEmpty) MemoryLineShared::Signal(s.farFd);
      }
    }
    // Waiters on the far side are woken by the UART model's ClockNotify after it moved
    // the bytes; one notification per burst is enough.
    return n;
  }

  void SetControl(bool dtr, bool rts) override {
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    s.dtr = dtr;
    s.rts = rts;
  }

  LineStatus Status() override {
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    LineStatus status;
    status.dcd = s.dcd && !s.closed;
    status.cts = s.cts;
    status.dsr = true;
    return status;
  }

  bool TakeBreak() override {
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    if (s.breaks.empty() || s.breaks.front() != s.readByDevice) return false;
    s.breaks.pop_front();
    if (s.toDevice.empty() && s.breaks.empty()) MemoryLineShared::Reset(s.deviceFd);
    return true;
  }

  void SetLine(const LineSettings& settings) override {
    std::lock_guard lock(shared_->mutex);
    shared_->settings = settings;
  }

  std::string Describe() const override { return "memory line"; }

 private:
  std::shared_ptr<MemoryLineShared> shared_;
};

}  // namespace

MemoryLineEnd::MemoryLineEnd(std::shared_ptr<MemoryLineShared> shared)
    : shared_(std::move(shared)) {}

void MemoryLineEnd::Write(std::string_view bytes) {
  Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void MemoryLineEnd::Write(const uint8_t* bytes, size_t n) {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  bool wasEmpty = s.toDevice.empty();
  s.toDevice.insert(s.toDevice.end(), bytes, bytes + n);
  s.writtenToDevice += n;
  if (wasEmpty) MemoryLineShared::Signal(s.deviceFd);
}

size_t MemoryLineEnd::Read(uint8_t* buf, size_t n) {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  size_t count = std::min(n, s.toFar.size());
  std::copy_n(s.toFar.begin(), count, buf);
  s.toFar.erase(s.toFar.begin(), s.toFar.begin() + static_cast<long>(count));
  if (s.toFar.empty()) MemoryLineShared::Reset(s.farFd);
  return count;
}

std::string MemoryLineEnd::ReadAll() {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  std::string out(s.toFar.begin(), s.toFar.end());
  s.toFar.clear();
  MemoryLineShared::Reset(s.farFd);
  return out;
}

bool MemoryLineEnd::WaitForBytes(size_t n, uint64_t deadlineMonoTicks) {
  return ClockWaitUntil(deadlineMonoTicks, [this, n] { return Pending() >= n; });
}

size_t MemoryLineEnd::Pending() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->toFar.size();
}

void MemoryLineEnd::SetDcd(bool on) {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.dcd = on;
  MemoryLineShared::Signal(s.deviceFd);
}

void MemoryLineEnd::SetCts(bool on) {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.cts = on;
  MemoryLineShared::Signal(s.deviceFd);
}

void MemoryLineEnd::SendBreak() {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.breaks.push_back(s.writtenToDevice);
  MemoryLineShared::Signal(s.deviceFd);
}

bool MemoryLineEnd::Dtr() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->dtr;
}

bool MemoryLineEnd::Rts() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->rts;
}

LineSettings MemoryLineEnd::Settings() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->settings;
}

int MemoryLineEnd::Fd() const {
  return shared_->farFd;
}

void MemoryLineEnd::Close() {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.closed = true;
  s.toFar.clear();
  MemoryLineShared::Signal(s.deviceFd);
  MemoryLineShared::Signal(s.farFd);
}

bool MemoryLineEnd::Closed() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->closed;
}

MemoryLinePair MemoryLinePair::Create() {
  auto shared = std::make_shared<MemoryLineShared>();
  MemoryLinePair pair;
  pair.device = std::make_shared<MemoryLineDevice>(shared);
  pair.far = std::make_shared<MemoryLineEnd>(shared);
  return pair;
}

}  // namespace vt
