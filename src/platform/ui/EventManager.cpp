#include "platform/ui/EventManager.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/clock/Clock.h"

namespace ui {

EventManager::EventManager(Display& display) : display_(display) {}
EventManager::~EventManager() = default;

bool EventManager::Post(const Event& ev, QueueEnd end) {
  if (QueuedCount() >= kCapacity) return false;
  if (end == QueueEnd::Head)
    queue_.push_front(ev);
  else
    queue_.push_back(ev);
  return true;
}

bool EventManager::PostAt(const Event& ev, uint64_t notBefore) {
  if (QueuedCount() >= kCapacity) return false;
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
  for (auto& d : delayed_) d.due = 0;
}

void EventManager::DropFor(const Window* w) {
  if (!w) return;
  std::erase_if(queue_, [w](const Event& e) { return e.target == w; });
  std::erase_if(delayed_, [w](const Delayed& d) { return d.ev.target == w; });
}

int EventManager::WatchFd(int fd, std::function<void()> onReadable) {
  watches_.push_back({nextWatchId_, fd, std::move(onReadable)});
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
  if (on && !inputEnabled_) {
    // Keys typed while input was off are dropped, as with the keyboard switched off.
    ReadDisplayInput();
  }
  inputEnabled_ = on;
}

void EventManager::FlushInput() {
  std::erase_if(queue_, [](const Event& e) {
    return e.kind == EventKind::Key || e.kind == EventKind::Mouse;
  });
  std::erase_if(pendingInput_, [](const Event& e) {
    return e.kind == EventKind::Key || e.kind == EventKind::Mouse;
  });
}

void EventManager::ReadDisplayInput() {
  std::vector<Event> fresh;
  display_.ReadInput(fresh);
  for (auto& e : fresh) {
    bool user = e.kind == EventKind::Key || e.kind == EventKind::Mouse;
    if (user && !inputEnabled_) continue;
    pendingInput_.push_back(e);
  }
  size_t moved = 0;
  while (moved < pendingInput_.size() && QueuedCount() < kCapacity)
    queue_.push_back(pendingInput_[moved++]);
  pendingInput_.erase(pendingInput_.begin(), pendingInput_.begin() + static_cast<long>(moved));
}

void EventManager::MoveDueDelayed() {
  if (delayed_.empty()) return;
  uint64_t now = vt::ClockMonoTicks();
  std::vector<Delayed> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (it->due <= now || (it->arrived && it->arrived())) {
      due.push_back(*it);
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& d : due) {
    d.ev.timed = true;
    queue_.push_back(d.ev);
  }
}

bool EventManager::HasDue() {
  ReadDisplayInput();
  MoveDueDelayed();
  return !queue_.empty();
}

void EventManager::WaitForSomething(uint64_t seen) {
  const int wakeFd = vt::ClockWakeFdArm(seen);
  if (wakeFd < 0) return;  // something moved while the queue was looked at
  std::vector<pollfd> fds;
  fds.push_back({display_.InputFd(), POLLIN, 0});
  fds.push_back({wakeFd, POLLIN, 0});
  for (auto& w : watches_) fds.push_back({w.fd, POLLIN, 0});
  uint64_t deadline = NextDelayedTick();
  int timeout = deadline == UINT64_MAX ? -1 : vt::ClockMillisUntil(deadline);
  int n = poll(fds.data(), fds.size(), timeout);
  vt::ClockWakeFdDisarm();
  if (n == 0) {
    if (deadline != UINT64_MAX) vt::ClockPollTimedOut(deadline);
    return;
  }
  if (n < 0) return;  // EINTR (a resize signal): the caller looks again
  if (fds[1].revents & POLLIN) vt::ClockDrainWakeFd();
  // Copy: a callback may change the watch list.
  std::vector<std::function<void()>> ready;
  for (size_t i = 2; i < fds.size(); ++i)
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ready.push_back(watches_[i - 2].onReadable);
  for (auto& f : ready)
    if (f) f();
}

bool EventManager::Next(Event& out, bool wait) {
  for (;;) {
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
