/*
 * Keeps both clocks as a starting tick plus arithmetic on demand, so nothing has to run each
 * second. While a call is up, a receive watcher passes incoming bytes to the scanner, and each
 * match corrects the time left.
 */
#include "session/HostClock.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/clock/Clock.h"
#include "serial/Serial.h"
#include "serial/Ticks.h"

namespace {

constexpr char kTail[] = "min left)";
constexpr int kMaxDigits = 4;

bool Online = false;
uint64_t ConnectedAt = 0;
bool Known = false;
int32_t LeftAtMark = 0;
uint64_t Mark = 0;
MinutesLeftScanner Scanner;

// The clock runs at 18.2 ticks a second, hence 10/182: 1092 ticks give 60 seconds. A mark that is
// not in the past gives 0 instead of wrapping round.
uint32_t SecondsSince(uint64_t ticks) {
  const uint64_t now = vt::ClockMonoTicks();
  return now > ticks ? static_cast<uint32_t>((now - ticks) * 10 / 182) : 0;
}

void Watch(const uint8_t* bytes, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    if (Scanner.Feed(bytes[i])) HostClockSetMinutesLeft(Scanner.Minutes());
  }
}

}  // namespace

void HostClockConnected() {
  Online = true;
  ConnectedAt = vt::ClockMonoTicks();
  Known = false;
  // A fresh scanner keeps a half-matched text of the previous call from completing in this one.
  Scanner = MinutesLeftScanner();
  SerialSetReceiveWatcher(Watch);
}

void HostClockEnded() {
  Online = false;
  Known = false;
  SerialSetReceiveWatcher(nullptr);
}

bool HostClockIsOnline() {
  return Online;
}

uint32_t HostClockOnlineSeconds() {
  return Online ? SecondsSince(ConnectedAt) : 0;
}

void HostClockSetTimeLeft(int32_t seconds) {
  Known = true;
  LeftAtMark = seconds < 0 ? 0 : seconds;
  Mark = vt::ClockMonoTicks();
}

void HostClockSetMinutesLeft(int32_t minutes) {
  int32_t now = 0;
  // The reply's seconds are finer than a prompt's minutes: keep them while they agree.
  if (HostClockTimeLeft(&now) && now / 60 == minutes) return;
  HostClockSetTimeLeft(minutes * 60);
}

bool HostClockTimeLeft(int32_t* seconds) {
  if (!Known) return false;
  // The 64-bit type keeps the difference signed: 300 seconds given 320 seconds ago yield -20,
  // reported as 0.
  const int64_t left = static_cast<int64_t>(LeftAtMark) - SecondsSince(Mark);
  *seconds = left < 0 ? 0 : static_cast<int32_t>(left);
  return true;
}

bool MinutesLeftScanner::Feed(uint8_t b) {
  switch (state_) {
    case State::Idle:
      break;
    case State::Digits:
      if (std::isdigit(b) && digits_ < kMaxDigits) {
        value_ = value_ * 10 + (b - '0');
        ++digits_;
        return false;
      }
      if (b == ' ' && digits_ > 0) {
        state_ = State::Blank;
        return false;
      }
      break;
    case State::Blank:
      if (b == ' ') return false;
      // The first byte that is no blank is already the tail's first character, so it falls through
      // to be compared there.
      state_ = State::Tail;
      tail_ = 0;
      [[fallthrough]];
    case State::Tail:
      if (b == static_cast<uint8_t>(kTail[tail_])) {
        if (++tail_ < sizeof kTail - 1) return false;
        state_ = State::Idle;
        minutes_ = value_;
        return true;
      }
      break;
  }
  // A mismatch lands here with the same byte, so a "(" that breaks one attempt starts the next.
  state_ = b == '(' ? State::Digits : State::Idle;
  value_ = 0;
  digits_ = 0;
  return false;
}

std::string HostClockText(uint32_t seconds) {
  // The largest uint32_t value gives "1193046:28:15", which fits.
  char text[24];
  std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}
