// The program's clock: BIOS-style ticks (18.2 a second, back to 0 at midnight) from the
// monotonic clock, or a settable test clock.
//
// Every wait of the program blocks in ClockWaitUntil (or polls an fd with a timeout from
// ClockMillisUntil) instead of spinning; whoever changes what a waiter is waiting for calls
// ClockNotify. With the test clock, time moves only through ClockAdvance/ClockSet, or, when
// auto-advance is on, by itself to a waiter's deadline once nothing has happened for a
// moment, so whole-program tests run their time-outs in virtual time.
#pragma once

#include <cstdint>
#include <functional>

namespace vt {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // the BIOS count at midnight

// Ticks since midnight, 0 .. kTicksPerDay-1, as the BIOS counter at 0040:006C.
uint32_t ClockTicks();
// Ticks since the program started; never wraps. Deadlines are kept in this count.
uint64_t ClockMonoTicks();

// Switch to the settable clock: the daily count starts at `ticksSinceMidnight`.
void ClockUseTestClock(uint32_t ticksSinceMidnight = 0);
void ClockUseRealClock();
bool ClockIsTest();
// With auto-advance, a ClockWaitUntil on the test clock that sees no ClockNotify for
// a few real milliseconds moves the clock to its deadline.
void ClockSetAutoAdvance(bool on);
void ClockAdvance(uint32_t ticks);  // test clock only; wraps the daily count at midnight
void ClockSet(uint32_t ticksSinceMidnight);

// Blocks until pred() holds or ClockMonoTicks() reaches deadline; returns pred().
// pred is evaluated without any lock held.
bool ClockWaitUntil(uint64_t deadline, const std::function<bool()>& pred);
// Wakes every ClockWaitUntil and makes ClockWakeFd readable.
void ClockNotify();
// An fd (eventfd) that is readable after ClockNotify or a test clock change, for a
// poller of its own. ClockDrainWakeFd resets it.
int ClockWakeFd();
void ClockDrainWakeFd();
// The poller of its own is done with the fd: notifies write it only for an armed loop
// again (and the fd is drained).
void ClockWakeFdRelease();
// The same fd for a loop that sleeps in poll() only now and then (the main loop): it
// takes ClockNotifyCount before it looks at what it waits for, then arms the fd for one
// poll. -1 when a notify came in between (look again instead of sleeping). While no such
// loop sleeps and nobody took ClockWakeFd, a notify leaves the fd alone, so a thread
// busy with the line or the loop's own notifies cost no write.
uint64_t ClockNotifyCount();
int ClockWakeFdArm(uint64_t seen);
void ClockWakeFdDisarm();
// Real milliseconds a poll() should wait for the given deadline: 0 when it has passed;
// with the test clock, a short grace (after which auto-advance applies) or -1 (forever).
int ClockMillisUntil(uint64_t deadline);
// For poll loops on the test clock: call when a poll timed out waiting for `deadline`.
void ClockPollTimedOut(uint64_t deadline);

// Test clock only: while a busy source answers true (bytes still on their way between
// threads), auto-advance waits, for at most a second of real time, so a thread
// slowed by a loaded machine is not overtaken by a time-out. Sources are called from
// waiting threads without the clock's lock.
int ClockAddBusySource(std::function<bool()> busy);
// Test clock only: waits, as auto-advance does, until no busy source answers true (at
// most a second); a test calls it before moving the clock by hand.
void ClockSettle();
void ClockRemoveBusySource(int id);

// Sleeps ms milliseconds of real time, whichever clock is in use.
void ClockSleepRealMillis(int ms);

}  // namespace vt
