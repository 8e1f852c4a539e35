// When the line's call came up, for the time online that windows show.
#pragma once

#include <cstdint>

// Notes that a call has just connected (the carrier came up).
void ConnectTimeMark();
// The clock tick of the last connect; 0 when none was noted.
uint64_t ConnectTimeTick();
// Seconds since that connect; -1 when none was noted.
long ConnectTimeSeconds();
