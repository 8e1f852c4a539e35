// Durations on the BIOS clock, which ticks 18.2 times a second. Every timer and wait of
// the program counts in these; a whole second is rounded down to whole ticks.
#pragma once

#include <cstdint>

constexpr uint16_t kHalfSecondTicks = 9;       // the progress pictures' step
constexpr uint16_t kOneSecondTicks = 18;       // 0.99 s
constexpr uint16_t kTwoSecondsTicks = 36;      // 1.98 s: DTR held low to hang up
constexpr uint16_t kThreeSecondsTicks = 54;    // 2.97 s
constexpr uint16_t kFiveSecondsTicks = 91;     // 5.00 s: the host's silence limit
constexpr uint16_t kTenSecondsTicks = 182;     // 10.00 s
constexpr uint16_t kTwentySecondsTicks = 364;  // 20.00 s
