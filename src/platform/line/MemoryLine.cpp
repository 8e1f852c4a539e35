/*
 * Passes bytes, breaks and control lines between two ends that share one mutex-guarded state.
 * Far-end writes go through toDevice to the device's Read, and device writes go through toFar to
 * the far end's Read or ReadAll. Breaks are stored apart from the bytes as stream positions, so
 * the device side has to call TakeBreak before Read can get past one. Queues and their eventfds
 * change under the same lock, which keeps poll() in step with them.
 */
#include "platform/line/MemoryLine.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/clock/Clock.h"
#include "platform/line/LineWake.h"

namespace vt {

struct MemoryLineShared {
  mutable std::mutex mutex;
  std::deque<uint8_t> toDevice;
  std::deque<uint8_t> toFar;
  // Breaks as positions in the stream towards the program (bytes written before them).
  std::deque<uint64_t> breaks;
  // Both counters run for the life of the pair and are never reset; a break is due when
  // readByDevice reaches the writtenToDevice value recorded for it.
  uint64_t writtenToDevice = 0;
  uint64_t readByDevice = 0;
  bool dcd = false;
  bool cts = true;
  bool dtr = false;
  bool rts = false;
  bool closed = false;
  LineSettings settings;
  LineWake deviceWake;  // raised: something waits for the program's side
  LineWake statusWake;  // raised: a line changed since the program's side last looked
  LineWake farWake;     // raised: bytes wait for the far side

  // Lowers the device side's fd once nothing is left for it to take.
  void SettleDeviceLocked() {
    // Status changes are not looked at here, so an fd raised only for one drops at the next Read,
    // even if that returns 0; statusWake stays up until Status().
    if (toDevice.empty() && breaks.empty()) deviceWake.Set(false);
  }
};

namespace {

class MemoryLineDevice : public LineDevice {
 public:
  explicit MemoryLineDevice(std::shared_ptr<MemoryLineShared> shared)
      : shared_(std::move(shared)) {}

  int Fd() const override { return shared_->deviceWake.Fd(); }
  int StatusFd() const override { return shared_->statusWake.Fd(); }

  size_t Read(uint8_t* dst, size_t n) override {
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    size_t limit = std::min(n, s.toDevice.size());
    // Stop at the next break so its place among the bytes is kept. With 3 bytes, a break, then 2
    // bytes, Read gives the first 3, then 0 until TakeBreak, then the last 2. The subtraction
    // cannot wrap, since no Read passes the front break.
    if (!s.breaks.empty()) {
      limit = std::min<size_t>(limit, s.breaks.front() - s.readByDevice);
    }
    std::copy_n(s.toDevice.begin(), limit, dst);
    s.toDevice.erase(s.toDevice.begin(), s.toDevice.begin() + static_cast<long>(limit));
    s.readByDevice += limit;
    s.SettleDeviceLocked();
    return limit;
  }

  size_t Write(const uint8_t* src, size_t n) override {
    auto& s = *shared_;
    {
      std::lock_guard lock(s.mutex);
      // After Close the bytes are dropped but still reported as taken, so the caller has nothing
      // to retry.
      if (!s.closed) {
        s.toFar.insert(s.toFar.end(), src, src + n);
        s.farWake.Set(true);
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
    s.statusWake.Set(false);
    LineStatus status;
    // Hanging up masks dcd instead of clearing it, so a later SetDcd(true) cannot bring carrier
    // back.
    status.dcd = s.dcd && !s.closed;
    status.cts = s.cts;
    status.dsr = true;
    return status;
  }

  bool TakeBreak() override {
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    // A break is due only once the bytes written before it have been read. Two breaks in a row
    // share one position and take two calls.
    if (s.breaks.empty() || s.breaks.front() != s.readByDevice) return false;
    s.breaks.pop_front();
    s.SettleDeviceLocked();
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
  s.toDevice.insert(s.toDevice.end(), bytes, bytes + n);
  s.writtenToDevice += n;
  s.deviceWake.Set(true);
}

size_t MemoryLineEnd::Read(uint8_t* buf, size_t n) {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  size_t count = std::min(n, s.toFar.size());
  std::copy_n(s.toFar.begin(), count, buf);
  s.toFar.erase(s.toFar.begin(), s.toFar.begin() + static_cast<long>(count));
  s.farWake.Set(!s.toFar.empty());
  return count;
}

std::string MemoryLineEnd::ReadAll() {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  std::string out(s.toFar.begin(), s.toFar.end());
  s.toFar.clear();
  s.farWake.Set(false);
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
  s.statusWake.Set(true);
  s.deviceWake.Set(true);
}

void MemoryLineEnd::SetCts(bool on) {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.cts = on;
  s.statusWake.Set(true);
  s.deviceWake.Set(true);
}

void MemoryLineEnd::SendBreak() {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.breaks.push_back(s.writtenToDevice);
  s.deviceWake.Set(true);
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
  return shared_->farWake.Fd();
}

void MemoryLineEnd::Close() {
  auto& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.closed = true;
  s.statusWake.Set(true);
  // Only bytes from the program are thrown away; those still in toDevice can be read after the
  // hang-up.
  s.toFar.clear();
  s.deviceWake.Set(true);
  // Raised although toFar is empty, so a far side waiting in poll() wakes and can check Closed();
  // its next Read or ReadAll lowers it again.
  s.farWake.Set(true);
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
