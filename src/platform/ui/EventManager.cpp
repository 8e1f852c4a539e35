/*
 * Merges display input, posted commands, timers and polls into one queue, and sleeps in ppoll
 * while nothing is due. Next notes the clock's notify count, has HasDue read input and move due
 * delayed events to the tail, then takes the front or waits in PollOnce and looks again. Display
 * input passes through pendingInput_ on its way to queue_, or into heldInput_ while input is off.
 * Pump runs the same PollOnce for a wait inside a handler, but delivers nothing itself.
 */
#include "platform/ui/EventManager.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/clock/Clock.h"

namespace ui {

// Keeps only a reference, so the display must outlive this object.
EventManager::EventManager(Display& display) : display_(display) {}
EventManager::~EventManager() = default;

bool EventManager::Post(const Event& ev, QueueEnd end) {
  // Delayed events count too: 150 queued and 50 delayed refuse the next post. This reserves a
  // queue place for each delayed event.
  if (QueuedCount() >= kCapacity) return false;
  if (end == QueueEnd::Head)
    queue_.push_front(ev);
  else
    queue_.push_back(ev);
  return true;
}

bool EventManager::PostAt(const Event& ev, uint64_t notBefore) {
  if (QueuedCount() >= kCapacity) return false;
  // seq_ keeps posting order among events due at the same tick; the empty predicate leaves release
  // to the clock.
  delayed_.push_back({ev, notBefore, seq_++, {}});
  return true;
}

bool EventManager::PostAfter(int code, Window* target, uint32_t ticks) {
  return PostAt(Event::MakeCommand(code, target), vt::ClockMonoTicks() + ticks);
}

bool EventManager::PostPoll(int code, Window* target, uint32_t ticks,
                            std::function<bool()> arrived) {
  if (QueuedCount() >= kCapacity) return false;
  delayed_.push_back(
      {Event::MakeCommand(code, target), vt::ClockMonoTicks() + ticks, seq_++, std::move(arrived)});
  return true;
}

void EventManager::ReleaseDelayed() {
  // With every due tick equal, MoveDueDelayed sorts by seq alone, so they come out in posting
  // order, whatever their delays were.
  for (auto& d : delayed_) d.due = 0;
}

void EventManager::DropFor(const Window* w) {
  // A null target marks input and commands for the front window; without this check a null `w`
  // would drop them all.
  if (!w) return;
  std::erase_if(queue_, [w](const Event& e) { return e.target == w; });
  std::erase_if(delayed_, [w](const Delayed& d) { return d.ev.target == w; });
}

int EventManager::WatchFd(int fd, std::function<void()> onReadable) {
  watches_.push_back({nextWatchId_, fd, std::move(onReadable), {}, {}, {}});
  return nextWatchId_++;
}

int EventManager::WatchFd(std::function<int()> fd, std::function<void()> onReadable) {
  return WatchFd(std::move(fd), std::move(onReadable), {}, {});
}

int EventManager::WatchFd(std::function<int()> fd, std::function<void()> onReadable,
                          std::function<int64_t()> dueNanos, std::function<void()> onDue) {
  watches_.push_back({nextWatchId_, -1, std::move(onReadable), std::move(fd), std::move(dueNanos),
                      std::move(onDue)});
  return nextWatchId_++;
}

void EventManager::Unwatch(int id) {
  std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
}

uint64_t EventManager::NextDelayedTick() const {
  uint64_t best = UINT64_MAX;
  for (auto& d : delayed_) best = std::min(best, d.due);
  return best;
}

void EventManager::SetInputEnabled(bool on) {
  if (on == inputEnabled_) return;
  if (!on) {
    // What is queued but not yet handled waits with what comes meanwhile.
    ReadDisplayInput();
    std::vector<Event> keep;
    std::erase_if(queue_, [&keep](const Event& e) {
      const bool user = e.IsUserInput();
      if (user) keep.push_back(e);
      return user;
    });
    heldInput_.insert(heldInput_.begin(), keep.begin(), keep.end());
    inputEnabled_ = false;
    return;
  }
  // Read while input still counts as off, so that this input passes the filter and lands behind
  // what was held earlier.
  ReadDisplayInput();
  inputEnabled_ = true;
  // Held input is older than anything in pendingInput_, so it goes in front; the read below then
  // moves as much as fits into the queue.
  pendingInput_.insert(pendingInput_.begin(), heldInput_.begin(), heldInput_.end());
  heldInput_.clear();
  ReadDisplayInput();
}

void EventManager::FlushInput() {
  std::erase_if(queue_, [](const Event& e) { return e.IsUserInput(); });
  std::erase_if(pendingInput_, [](const Event& e) { return e.IsUserInput(); });
  heldInput_.clear();
}

bool EventManager::ReadDisplayInput() {
  std::vector<Event> fresh;
  display_.ReadInput(fresh);
  for (auto& e : fresh) {
    if (e.IsUserInput() && !inputEnabled_) {
      // Input the filter takes still makes this function return true, since the result tells only
      // that something was read.
      if (!(heldFilter_ && heldFilter_(e))) heldInput_.push_back(e);
      continue;
    }
    pendingInput_.push_back(e);
  }
  // Input that finds the queue full is kept for a later read, not dropped: with 198 events counted
  // and 5 keys pending, 2 move and 3 stay, in order.
  size_t moved = 0;
  while (moved < pendingInput_.size() && QueuedCount() < kCapacity)
    queue_.push_back(pendingInput_[moved++]);
  pendingInput_.erase(pendingInput_.begin(), pendingInput_.begin() + static_cast<long>(moved));
  return !fresh.empty();
}

void EventManager::MoveDueDelayed() {
  if (delayed_.empty()) return;
  uint64_t now = vt::ClockMonoTicks();
  std::vector<Delayed> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    // The predicate is asked only when the tick has not come. It runs while delayed_ is being
    // walked, so it must not post or drop delayed events.
    if (it->due <= now || (it->arrived && it->arrived())) {
      due.push_back(*it);
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  // A poll released early keeps its later due tick: at tick 100, events due at 90 and 95 go before
  // one due at 120 whose predicate answered true.
  std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& d : due) {
    d.ev.timed = true;
    // Needs no capacity check, because the event was already counted while it sat in delayed_.
    queue_.push_back(d.ev);
  }
}

bool EventManager::HasDue() {
  // Input is read first, so waiting keys queue ahead of timers that fall due in the same pass.
  ReadDisplayInput();
  MoveDueDelayed();
  return !queue_.empty();
}

int EventManager::PollOnce(int timeoutMillis, uint64_t seen) {
  const int wakeFd = vt::ClockWakeFdArm(seen);
  if (wakeFd < 0) return 1;  // something moved while the queue was looked at: look again
  std::vector<pollfd> fds;
  // Slot 0 is the display and slot 1 the wake fd, so watch i sits at i + 2; the loop after the
  // poll relies on this. Negative fds are ignored by ppoll.
  fds.push_back({display_.InputFd(), POLLIN, 0});
  fds.push_back({wakeFd, POLLIN, 0});
  int64_t timeoutNanos = timeoutMillis < 0 ? -1 : int64_t{timeoutMillis} * 1000000;
  std::vector<bool> hasDue(watches_.size(), false);
  for (size_t i = 0; i < watches_.size(); ++i) {
    const Watch& w = watches_[i];
    fds.push_back({w.currentFd ? w.currentFd() : w.fd, POLLIN, 0});
    const int64_t d = w.dueNanos ? w.dueNanos() : -1;
    hasDue[i] = d >= 0;
    // The shortest limit wins: a 50 ms timeout is 50000000 ns, and a watch due in 2000000 ns cuts
    // the wait to 2 ms.
    if (d >= 0 && (timeoutNanos < 0 || d < timeoutNanos)) timeoutNanos = d;
  }
  timespec limit{};
  if (timeoutNanos >= 0)
    limit = {static_cast<time_t>(timeoutNanos / 1000000000),
             static_cast<long>(timeoutNanos % 1000000000)};
  int n = ppoll(fds.data(), fds.size(), timeoutNanos < 0 ? nullptr : &limit, nullptr);
  vt::ClockWakeFdDisarm();
  if (n < 0) return n;  // EINTR (a resize signal): the caller looks again
  if (n > 0 && (fds[1].revents & POLLIN)) vt::ClockDrainWakeFd();
  // Copy: a callback may change the watch list. A time-out runs every watch that has a
  // deadline (early for some, which then serve what has come so far).
  std::vector<std::function<void()>> ready;
  for (size_t i = 2; i < fds.size(); ++i) {
    const Watch& w = watches_[i - 2];
    // POLLHUP and POLLERR are reported without being asked for; passing them to onReadable lets
    // the owner notice a closed or failed fd.
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
      ready.push_back(w.onReadable);
    } else if (n == 0 && hasDue[i - 2] && w.onDue) {
      ready.push_back(w.onDue);
    }
  }
  for (auto& f : ready)
    if (f) f();
  // A deadline callback that ran on a time-out turns 0 into 1, so callers do not take the wait for
  // an idle one.
  return ready.empty() ? n : std::max(n, 1);
}

void EventManager::WaitForSomething(uint64_t seen) {
  uint64_t deadline = NextDelayedTick();
  int timeout = deadline == UINT64_MAX ? -1 : vt::ClockMillisUntil(deadline);
  // The clock is told of the time-out only when a delayed event set a deadline and no watch ran.
  if (PollOnce(timeout, seen) == 0 && deadline != UINT64_MAX) vt::ClockPollTimedOut(deadline);
}

bool EventManager::Pump(int timeoutMillis, uint64_t seen) {
  const int n = PollOnce(timeoutMillis, seen);
  ReadDisplayInput();
  // An interrupted poll (-1) also counts as true, so the caller checks its condition again.
  return n != 0;
}

bool EventManager::ReadInputNow() {
  return ReadDisplayInput();
}

bool EventManager::Next(Event& out, bool wait) {
  // Runs once per call, not once per pass of the loop below.
  if (betweenEvents_) betweenEvents_();
  for (;;) {
    // Must be taken before HasDue looks: a clock change after that makes PollOnce return at once
    // instead of sleeping through it.
    const uint64_t seen = vt::ClockNotifyCount();
    if (HasDue()) {
      out = queue_.front();
      queue_.pop_front();
      return true;
    }
    if (!wait) return false;
    WaitForSomething(seen);
  }
}

}  // namespace ui
