// The main of every test program. Each test ends with the real clock back and no poller
// holding the clock's fd, whatever it switched on, so the tests pass in any order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClockRestore);
  return RUN_ALL_TESTS();
}
