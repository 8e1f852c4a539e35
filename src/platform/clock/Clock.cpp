#include "platform/clock/Clock.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vt {
namespace {

using Steady = std::chrono::steady_clock;

// A tick is 1/18.2065 s: 65536 PIT periods of 1.193182 MHz.
constexpr double kTickSeconds = 65536.0 / 1193182.0;
constexpr int kGraceMillis = 3;
// How long something still in motion may hold the test clock back.
constexpr auto kBusyCap = std::chrono::milliseconds(1000);

struct ClockState {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t generation = 0;  // bumped by every notify, so waiters see activity
  bool test = false;
  bool autoAdvance = false;
  uint64_t testMono = 0;
  uint32_t testBase = 0;  // daily count at testMono == 0
  Steady::time_point start = Steady::now();
  uint32_t realBase = 0;  // daily count at start
  int wakeFd = -1;
  int wakeFdArmed = 0;        // loops sleeping on the fd now
  bool wakeFdShared = false;  // handed out by ClockWakeFd: written at every notify
  std::map<int, std::function<bool()>> busySources;
  int nextBusyId = 1;
  std::optional<Steady::time_point> pollBusySince;
  // Test clock: the deadline each thread waits for now (or waited for last), so that an
  // auto-advance stops at the earliest one and no thread's time-out is jumped over.
  std::map<std::thread::id, uint64_t> awaited;
};

ClockState& State() {
  static ClockState* state = [] {
    auto* s = new ClockState;
    s->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    auto now = std::chrono::system_clock::now();
    auto t = std::chrono::system_clock::to_time_t(now);
    struct tm local {};
    localtime_r(&t, &local);
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    s->realBase = static_cast<uint32_t>(seconds / kTickSeconds) % kTicksPerDay;
    return s;
  }();
  return *state;
}

// Where an auto-advance towards `deadline` stops: at the earliest deadline still ahead
// that any thread waits for.
uint64_t AdvanceTargetLocked(const ClockState& s, uint64_t deadline) {
  uint64_t target = deadline;
  for (const auto& [thread, awaited] : s.awaited) {
    if (awaited > s.testMono && awaited < target) target = awaited;
  }
  return target;
}

uint64_t MonoLocked(ClockState& s) {
  if (s.test) return s.testMono;
  auto elapsed = std::chrono::duration<double>(Steady::now() - s.start).count();
  return static_cast<uint64_t>(elapsed / kTickSeconds);
}

void SignalLocked(ClockState& s) {
  ++s.generation;
  s.changed.notify_all();
  if (s.wakeFdArmed == 0 && !s.wakeFdShared) return;
  uint64_t one = 1;
  [[maybe_unused]] auto n = write(s.wakeFd, &one, sizeof one);
}

// Called without the clock's lock: a source may take locks of its own whose holders
// notify the clock.
bool AnyBusy(ClockState& s) {
  std::vector<std::function<bool()>> sources;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [id, source] : s.busySources) sources.push_back(source);
  }
  for (auto& source : sources) {
    if (source()) return true;
  }
  // Work can pass from a source not yet asked to one already asked (a reply leaving its
  // writer for the line) while the pass runs; a second pass the other way round sees it.
  for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
    if ((*it)()) return true;
  }
  return false;
}

// Whether auto-advance may move the clock now; `since` remembers when the caller
// first found something in motion.
bool MayAdvance(ClockState& s, std::optional<Steady::time_point>& since) {
  if (!AnyBusy(s)) {
    since.reset();
    return true;
  }
  auto now = Steady::now();
  if (!since) since = now;
  return now - *since >= kBusyCap;
}

}  // namespace

void ClockSettle() {
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (!s.test) return;
  }
  auto until = Steady::now() + kBusyCap;
  while (AnyBusy(s) && Steady::now() < until) {
    std::unique_lock lock(s.mutex);
    uint64_t seen = s.generation;
    s.changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return s.generation != seen; });
  }
}

int ClockAddBusySource(std::function<bool()> busy) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextBusyId++;
  s.busySources[id] = std::move(busy);
  return id;
}

void ClockRemoveBusySource(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.busySources.erase(id);
}

uint64_t ClockMonoTicks() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return MonoLocked(s);
}

uint32_t ClockTicks() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  uint64_t base = s.test ? s.testBase : s.realBase;
  return static_cast<uint32_t>((base + MonoLocked(s)) % kTicksPerDay);
}

void ClockUseTestClock(uint32_t ticksSinceMidnight) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.test = true;
  s.testMono = 0;
  s.testBase = ticksSinceMidnight % kTicksPerDay;
  SignalLocked(s);
}

void ClockUseRealClock() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.test = false;
  s.autoAdvance = false;
  SignalLocked(s);
}

bool ClockIsTest() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.test;
}

void ClockSetAutoAdvance(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.autoAdvance = on;
  SignalLocked(s);
}

void ClockAdvance(uint32_t ticks) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.testMono += ticks;
  SignalLocked(s);
}

void ClockSet(uint32_t ticksSinceMidnight) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Keep the monotonic count: only the daily count jumps.
  s.testBase = static_cast<uint32_t>(
      (ticksSinceMidnight + kTicksPerDay - (s.testMono % kTicksPerDay)) % kTicksPerDay);
  SignalLocked(s);
}

bool ClockWaitUntil(uint64_t deadline, const std::function<bool()>& pred) {
  auto& s = State();
  std::optional<Steady::time_point> busySince;
  for (;;) {
    // Take the generation before testing pred: a notify that lands between the test
    // and the wait below must still end the wait.
    uint64_t seen;
    {
      std::lock_guard lock(s.mutex);
      seen = s.generation;
    }
    if (pred()) return true;
    std::unique_lock lock(s.mutex);
    uint64_t now = MonoLocked(s);
    if (now >= deadline) {
      lock.unlock();
      return pred();
    }
    if (s.test) {
      s.awaited[std::this_thread::get_id()] = deadline;
      bool woke = s.changed.wait_for(lock, std::chrono::milliseconds(kGraceMillis),
                                     [&] { return s.generation != seen; });
      if (woke) {
        busySince.reset();
      } else if (s.autoAdvance && s.testMono < deadline) {
        lock.unlock();
        bool may = MayAdvance(s, busySince);
        lock.lock();
        if (may && s.testMono < deadline) {
          s.testMono = AdvanceTargetLocked(s, deadline);
          SignalLocked(s);
        }
      }
    } else {
      auto wait = std::chrono::duration<double>((deadline - now) * kTickSeconds);
      // Wake at least every 50 ms: a test may switch clocks under a waiter.
      auto cap = std::chrono::milliseconds(50);
      auto d = std::chrono::duration_cast<std::chrono::milliseconds>(wait) +
               std::chrono::milliseconds(1);
      s.changed.wait_for(lock, d < cap ? d : cap, [&] { return s.generation != seen; });
    }
  }
}

void ClockNotify() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  SignalLocked(s);
}

int ClockWakeFd() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.wakeFdShared = true;
  return s.wakeFd;
}

uint64_t ClockNotifyCount() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.generation;
}

int ClockWakeFdArm(uint64_t seen) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.generation != seen) return -1;
  ++s.wakeFdArmed;
  return s.wakeFd;
}

void ClockWakeFdDisarm() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  --s.wakeFdArmed;
}

void ClockDrainWakeFd() {
  uint64_t value;
  [[maybe_unused]] auto n = read(State().wakeFd, &value, sizeof value);
}

void ClockWakeFdRelease() {
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.wakeFdShared = false;
  }
  ClockDrainWakeFd();
}

int ClockMillisUntil(uint64_t deadline) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  uint64_t now = MonoLocked(s);
  if (now >= deadline) return 0;
  if (s.test) {
    s.awaited[std::this_thread::get_id()] = deadline;
    return s.autoAdvance ? kGraceMillis : -1;
  }
  double ms = (deadline - now) * kTickSeconds * 1000.0;
  return static_cast<int>(ms) + 1;
}

void ClockPollTimedOut(uint64_t deadline) {
  auto& s = State();
  std::optional<Steady::time_point> since;
  {
    std::lock_guard lock(s.mutex);
    if (!s.test || !s.autoAdvance || s.testMono >= deadline) return;
    since = s.pollBusySince;
  }
  bool may = MayAdvance(s, since);
  std::lock_guard lock(s.mutex);
  s.pollBusySince = may ? std::nullopt : since;
  if (may && s.test && s.autoAdvance && s.testMono < deadline) {
    s.testMono = AdvanceTargetLocked(s, deadline);
    SignalLocked(s);
  }
}

void ClockSleepRealMillis(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vt
