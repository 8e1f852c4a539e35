// The session's two clocks: the time left, as the host last told it (its time-left
// reply, a time warning, the "(N min left)" of its prompts, read from whatever the
// program takes off the line) and counted down since; and the time online since the
// call was made.
#pragma once

#include <cstdint>
#include <string>

// The call is up (the online clock starts, the time left is unknown) or over.
void HostClockConnected();
void HostClockEnded();
bool HostClockIsOnline();
// Seconds since the call was made; 0 when there is no call.
uint32_t HostClockOnlineSeconds();

// The host says `seconds` are left now.
void HostClockSetTimeLeft(int32_t seconds);
// The host says `minutes` are left: kept unless the count already shows that minute.
void HostClockSetMinutesLeft(int32_t minutes);
// The time left now; false while the host has not said.
bool HostClockTimeLeft(int32_t* seconds);

// Finds "(N min left)" in the bytes the host sends, across reads.
class MinutesLeftScanner {
 public:
  // True when `b` completed one; its number is then in Minutes().
  bool Feed(uint8_t b);
  int32_t Minutes() const { return minutes_; }

 private:
  enum class State { Idle, Digits, Blank, Tail };
  State state_ = State::Idle;
  int32_t value_ = 0;
  int32_t minutes_ = 0;
  int digits_ = 0;
  size_t tail_ = 0;  // characters of " min left)" matched after the digits
};

// "H:MM:SS".
std::string HostClockText(uint32_t seconds);
