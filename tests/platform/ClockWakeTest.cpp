// The clock's wake fd: written for a loop that sleeps on it, left alone otherwise.
#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "platform/clock/Clock.h"

namespace vt {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(ClockWake, NotifiesReachTheFdOnlyWhileALoopSleepsOnIt) {
  ClockWakeFdRelease();  // no poller of its own holds the fd
  uint64_t seen = ClockNotifyCount();
  ClockNotify();  // nobody sleeps: no write
  // A notify after the count was taken: the loop must look again, not sleep.
  EXPECT_EQ(ClockWakeFdArm(seen), -1);
  seen = ClockNotifyCount();
  const int fd = ClockWakeFdArm(seen);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Readable(fd));
  std::thread other([] { ClockNotify(); });
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 5000), 1);  // the other thread's notify ends the sleep
  other.join();
  ClockWakeFdDisarm();
  ClockDrainWakeFd();
  ClockNotify();
  EXPECT_FALSE(Readable(fd));
}

TEST(ClockWake, FdTakenForAPollerOfItsOwnIsWrittenAtEveryNotify) {
  const int fd = ClockWakeFd();
  ClockDrainWakeFd();
  ClockNotify();
  EXPECT_TRUE(Readable(fd));
  ClockWakeFdRelease();
  ClockNotify();
  EXPECT_FALSE(Readable(fd));
}

}  // namespace
}  // namespace vt
