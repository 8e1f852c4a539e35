// Countdown timers on the BIOS tick, the calibrated delay and the modem command channel.
// Waits block on the clock (or the serial port's progress) rather than spinning.
#pragma once

#include <cstdint>

#include "serial/Ticks.h"

void TimerStart(int timer, uint32_t ticks);
int32_t TimerLeft(int timer);
void WaitTicks(uint16_t ticks);
void DelayCalibrate();
void Delay(uint16_t n);
void SerialWriteString(const char* text, uint16_t pause);
bool ModemCommand(const char* text);
