// The event queue (200 events) and the wait for the next one.
//
// Input from the display (keyboard, mouse) is appended at the tail as it arrives. Program
// code posts command events at the head or the tail; a delayed event waits until a given
// clock tick (vt::ClockMonoTicks) before it joins the tail. Next() blocks in poll() on the
// display's input fd, the clock's wake fd (armed for the wait) and the fds registered with
// WatchFd, with a timeout from the earliest delayed event: nothing spins.
// Post* return false when the queue is full (the event is dropped).
// Keys and mouse input that arrive while input is off are held, in order, and join the
// queue when it comes back on; a filter may take some of them meanwhile (a wait's Esc).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/Display.h"
#include "platform/ui/Event.h"

namespace ui {

enum class QueueEnd { Head, Tail };

class EventManager {
 public:
  static constexpr int kCapacity = 200;

  explicit EventManager(Display& display);
  ~EventManager();

  bool Post(const Event& ev, QueueEnd end = QueueEnd::Tail);
  bool Post(int code, Window* target = nullptr, QueueEnd end = QueueEnd::Tail) {
    return Post(Event::MakeCommand(code, target), end);
  }
  // Delivered (at the tail) no sooner than monotonic tick `notBefore`.
  bool PostAt(const Event& ev, uint64_t notBefore);
  // Delivered no sooner than `ticks` clock ticks from now (ticks 0 = the next pass).
  bool PostAfter(int code, Window* target, uint32_t ticks);
  // A poll: delivered no sooner than `ticks` from now, or as soon as `arrived` answers
  // true (asked whenever the event manager wakes, e.g. on a received byte), so a window
  // that waits for input reacts at once and costs nothing while nothing comes.
  bool PostPoll(int code, Window* target, uint32_t ticks, std::function<bool()> arrived);
  // Makes every delayed event due now (e.g. when a serial notification says bytes came).
  void ReleaseDelayed();
  // Drops every queued or delayed event addressed to `w` (done when a window closes).
  void DropFor(const Window* w);

  // Watches an extra fd: when it is readable, Next() runs `onReadable`, which must clear
  // the readiness (e.g. read the eventfd). Returns an id for Unwatch.
  int WatchFd(int fd, std::function<void()> onReadable);
  // The same for an fd that may change: `fd` is asked before each poll (-1: none now).
  int WatchFd(std::function<int()> fd, std::function<void()> onReadable);
  // The same with a deadline: `dueNanos` is also asked before each poll (-1: none), and
  // `onDue` runs once that many nanoseconds have passed without the fd becoming readable,
  // or earlier when the wait's own time-out comes first (a line whose bytes are gathered
  // a few at a time rather than waited for one by one).
  int WatchFd(std::function<int()> fd, std::function<void()> onReadable,
              std::function<int64_t()> dueNanos, std::function<void()> onDue);
  void Unwatch(int id);

  // Takes the next due event. With wait, blocks until there is one; without, returns
  // false when none is due now.
  bool Next(Event& out, bool wait = true);
  // Reads waiting input into the queue and tells whether an event is due now.
  bool HasDue();
  int QueuedCount() const { return static_cast<int>(queue_.size() + delayed_.size()); }
  // Earliest tick of a delayed event, or UINT64_MAX.
  uint64_t NextDelayedTick() const;

  // Keyboard and mouse "off": while disabled, key and mouse input (also what is already
  // queued) is held back and delivered, in order, once input is on again.
  void SetInputEnabled(bool on);
  bool InputEnabled() const { return inputEnabled_; }
  // Discards key and mouse events already queued or held.
  void FlushInput();
  // Sees each key or mouse event about to be held while input is off (or read by Pump);
  // returning true takes it out of the stream. Empty: nothing is taken.
  void SetHeldInputFilter(std::function<bool(const Event&)> filter) {
    heldFilter_ = std::move(filter);
  }

  // Runs each time the next event is asked for, i.e. once the handler of the last one
  // has returned.
  void SetBetweenEventsHook(std::function<void()> hook) { betweenEvents_ = std::move(hook); }

  // For a wait that runs inside an event handler: blocks in poll() on the display's
  // input, the clock's wake fd and the watched fds for at most `timeoutMillis` (-1: no
  // limit), runs the watches that are ready and reads the display's input (which the
  // filter sees first, and which is held while input is off). Delayed events are left
  // alone. `seen` is ClockNotifyCount() taken before the caller looked at what it waits
  // for, so a change in between ends the pump at once. False when the time ran out with
  // nothing ready.
  bool Pump(int timeoutMillis, uint64_t seen);
  // Reads the display's waiting input as Pump does, without blocking; true when any came.
  bool ReadInputNow();

  Display& GetDisplay() { return display_; }

 private:
  struct Delayed {
    Event ev;
    uint64_t due;
    uint64_t seq;
    std::function<bool()> arrived;  // a poll's early release; empty for plain delays
  };
  struct Watch {
    int id, fd;
    std::function<void()> onReadable;
    std::function<int()> currentFd;  // asked before each poll when set
    std::function<int64_t()> dueNanos;
    std::function<void()> onDue;
  };
  // True when any event came from the display.
  bool ReadDisplayInput();
  // One poll() over the input, the clock's wake fd and the watches; runs the ready
  // watches. Returns poll's result (1 without polling when the clock moved since `seen`).
  int PollOnce(int timeoutMillis, uint64_t seen);
  void MoveDueDelayed();
  void WaitForSomething(uint64_t seen);

  Display& display_;
  std::deque<Event> queue_;
  std::vector<Delayed> delayed_;
  std::vector<Event> pendingInput_;  // input waiting for room in the queue
  std::vector<Event> heldInput_;     // keys and mouse input held while input is off
  std::function<bool(const Event&)> heldFilter_;
  std::function<void()> betweenEvents_;
  std::vector<Watch> watches_;
  uint64_t seq_ = 0;
  int nextWatchId_ = 1;
  bool inputEnabled_ = true;
};

}  // namespace ui
