/*
 * Checks the countdown timers and the waits built on them against a test clock, which moves only
 * when a test advances it or turns on auto advance, so long waits cost no real time.
 */
#include <gtest/gtest.h>

#include "platform/clock/Clock.h"
#include "serial/Timers.h"

namespace {

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::ClockUseTestClock(100000);
    DelayCalibrate();
  }
  void TearDown() override { vt::ClockUseRealClock(); }
};

TEST_F(TimersTest, CountsDownAndGoesNegativeAfterExpiry) {
  TimerStart(1, 91);
  EXPECT_EQ(TimerLeft(1), 91);
  vt::ClockAdvance(90);
  EXPECT_EQ(TimerLeft(1), 1);
  vt::ClockAdvance(1);
  EXPECT_EQ(TimerLeft(1), 0);
  vt::ClockAdvance(5);
  EXPECT_EQ(TimerLeft(1), -5);
  vt::ClockAdvance(5);
  EXPECT_EQ(TimerLeft(1), -10);
}

TEST_F(TimersTest, MidnightDoesNotLookLikeAWholeDay) {
  // Starts 91 ticks before midnight. After 137 ticks the day count reads 46, and 182 - 137 = 45
  // must be left although the count went backwards.
  vt::ClockSet(vt::kTicksPerDay - 91);
  TimerStart(4, 182);
  vt::ClockAdvance(91 + 46);
  EXPECT_EQ(vt::ClockTicks(), 46u);
  EXPECT_EQ(TimerLeft(4), 45);
  vt::ClockAdvance(45);
  EXPECT_EQ(TimerLeft(4), 0);
}

TEST_F(TimersTest, TimersAreIndependent) {
  TimerStart(5, 10);
  TimerStart(8, 1000);
  vt::ClockAdvance(20);
  EXPECT_EQ(TimerLeft(5), -10);
  EXPECT_EQ(TimerLeft(8), 980);
}

TEST_F(TimersTest, WaitTicksWaitsTheClockNotRealTime) {
  vt::ClockSetAutoAdvance(true);
  uint64_t start = vt::ClockMonoTicks();
  WaitTicks(364);  // 20 seconds of clock time
  EXPECT_GE(vt::ClockMonoTicks() - start, 364u);
  EXPECT_LE(TimerLeft(3), 0);
}

TEST_F(TimersTest, DelayIsTenMillisecondUnitsOfClockTime) {
  vt::ClockSetAutoAdvance(true);
  uint64_t start = vt::ClockMonoTicks();
  Delay(0);
  EXPECT_EQ(vt::ClockMonoTicks(), start);
  Delay(100);  // one second: 18.2 ticks
  EXPECT_EQ(vt::ClockMonoTicks() - start, 18u);
  // Ten delays of 1.82 ticks bring the total to 36.4, hence 36. Dropping the fraction each time
  // would add only 10 and give 28.
  for (int i = 0; i < 10; ++i) Delay(10);  // the fraction carries over
  EXPECT_EQ(vt::ClockMonoTicks() - start, 36u);
}

}  // namespace
