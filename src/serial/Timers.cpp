// The countdown timers on the BIOS tick, the pause in 10 ms units and the modem
// command channel. Every wait blocks on the clock instead of spinning.
#include "serial/Timers.h"

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"

namespace {

constexpr int kTimers = 9;
constexpr int kModemTimer = 3;
constexpr double kMillisPerTick = 65536.0 * 1000.0 / 1193182.0;

uint32_t timerStart[kTimers];
uint32_t timerEnd[kTimers];
double testClockMillis = 0;  // test clock: pause time not yet worth a whole tick
// Pauses this long or longer leave room for the rest of the program (a 10 ms unit each).
constexpr uint16_t kLongPause = 50;

bool ClockBelow(uint32_t now, uint32_t start) {
  auto nowHigh = static_cast<int16_t>(now >> 16), startHigh = static_cast<int16_t>(start >> 16);
  if (nowHigh != startHigh) return nowHigh < startHigh;
  return (now & 0xFFFF) < (start & 0xFFFF);
}

}  // namespace

void TimerStart(int timer, uint32_t ticks) {
  if (timer < 0 || timer >= kTimers) return;
  uint32_t now = vt::ClockTicks();
  timerStart[timer] = now;
  timerEnd[timer] = now + ticks;
}

int32_t TimerLeft(int timer) {
  if (timer < 0 || timer >= kTimers) return 0;
  uint32_t now = vt::ClockTicks();
  auto left = static_cast<int32_t>(timerEnd[timer] - now);
  // The clock passed midnight since the timer started.
  if (ClockBelow(now, timerStart[timer])) left -= static_cast<int32_t>(vt::kTicksPerDay);
  return left;
}

void WaitTicks(uint16_t ticks) {
  TimerStart(kModemTimer, ticks);
  SerialPause(ticks);
}

// The pause is timed by the clock itself, so there is no loop speed to measure.
void DelayCalibrate() {
  testClockMillis = 0;
}

void Delay(uint16_t n) {
  if (n == 0) return;
  if (!vt::ClockIsTest()) {
    if (n >= kLongPause) {
      SerialPause(static_cast<uint32_t>(10.0 * n / kMillisPerTick + 0.5));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10 * n));
    }
    return;
  }
  // Virtual time: whole ticks pass on the clock; the remainder is carried to the next pause.
  testClockMillis += 10.0 * n;
  auto ticks = static_cast<uint64_t>(testClockMillis / kMillisPerTick);
  if (ticks == 0) return;
  testClockMillis -= static_cast<double>(ticks) * kMillisPerTick;
  SerialPause(static_cast<uint32_t>(ticks));
}

void SerialWriteString(const char* text, uint16_t pause) {
  for (const char* c = text; *c; ++c) {
    SerialPutChar(static_cast<uint8_t>(*c));
    Delay(pause);
  }
}

bool ModemCommand(const char* text) {
  // A real modem gets its settling time and a pause after each character.
  const bool paced = !vt::PcLineIsVirtual();
  if (paced) WaitTicks(kHalfSecondTicks);
  SerialFlushInput();
  SerialWriteString(text, paced ? 2 : 0);
  TimerStart(kModemTimer, kFiveSecondsTicks);
  char reply[128];
  size_t length = 0;
  // Reads once more after the last wait: an answer that came as the time ran out counts.
  for (;;) {
    uint8_t chunk[128];
    uint16_t n = SerialRead(chunk, static_cast<uint16_t>(126 - length));
    if (n > 0) {
      std::memcpy(reply + length, chunk, n);
      length += n;
      // Searched as bytes: a NUL from the modem does not hide what follows it.
      std::string_view seen(reply, length);
      if (seen.find("OK") != std::string_view::npos) return true;
      if (seen.find("ERROR") != std::string_view::npos) return false;
      if (length > 120) {
        std::memmove(reply, reply + 60, length - 60);
        length -= 60;
      }
    }
    int32_t left = TimerLeft(kModemTimer);
    if (left <= 0) break;
    if (SerialWaitCalledOff()) break;
    if (n == 0) SerialWaitInput(static_cast<uint32_t>(left));
  }
  return false;
}
