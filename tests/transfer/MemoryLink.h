// The serial port on the memory line pair with the test clock moving by itself whenever
// both sides wait: the engine's link in the tests that need no real time.
#pragma once

#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/Timers.h"

// Opens the port with the carrier and CTS up; the far end is the returned pair's.
inline vt::MemoryLinePair MemoryLinkOpen() {
  vt::ClockUseTestClock(0);
  vt::ClockSetAutoAdvance(true);
  vt::PcReset();
  vt::MemoryLinePair pair = vt::MemoryLinePair::Create();
  vt::LineUseDevice(pair.device);
  DelayCalibrate();
  pair.far->SetDcd(true);
  pair.far->SetCts(true);
  SerialOpen(4, 0x3F8, 115200, 8);
  return pair;
}

inline void MemoryLinkClose() {
  SerialClose();
  vt::LineUseDevice(nullptr);
  vt::PcReset();
  vt::ClockSetAutoAdvance(false);
  vt::ClockUseRealClock();
}
