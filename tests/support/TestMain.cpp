// The main of every test program. Each test ends with the real clock back and no poller
// holding the clock's fd, whatever it switched on, so the tests pass in any order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/clock/Clock.h"

namespace {

class ClockRestore : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    vt::ClockSetAutoAdvance(false);
    vt::ClockUseRealClock();
    vt::ClockWakeFdRelease();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A peer that goes away is a failed write, as in the program, not the end of the run.
  signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClockRestore);
  return RUN_ALL_TESTS();
}
