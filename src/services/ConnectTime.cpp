/*
 * Stamps a call's connect with a monotonic tick and turns the ticks since then into whole seconds.
 */
#include "services/ConnectTime.h"

#include "platform/clock/Clock.h"

namespace {

uint64_t connectTick = 0;

}  // namespace

void ConnectTimeMark() {
  const uint64_t now = vt::ClockMonoTicks();
  connectTick = now == 0 ? 1 : now;  // 0 reads as "none"
}

uint64_t ConnectTimeTick() {
  return connectTick;
}

long ConnectTimeSeconds() {
  if (connectTick == 0) return -1;
  // 182 ticks make 10 seconds.
  return static_cast<long>((vt::ClockMonoTicks() - connectTick) * 10 / 182);
}
