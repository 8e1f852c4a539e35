// The dial cycle without its window: Cycle, Dial, Poll and the one-second Step, each
// run to completion and returning the event to post next. The window posts them to
// itself; tests call them in a loop against a memory line that plays the modem.
// Works on the phone book's own records and slots, which outlive it.
#pragma once

#include <cstdint>
#include <string>

#include "phonebook/DialerLogic.h"
#include "phonebook/PhoneBook.h"
#include "services/Configuration.h"

enum class DialerNext { None, Cycle, Dial, Poll, Close };

// Countdown timers of the dialer: the one-second step and the hang-up.
constexpr int kDialerStepTimer = 4;
constexpr int kDialerHangupTimer = 1;
constexpr uint32_t kDialerSecondTicks = 18;
// Calls in a row a host may refuse before its entry leaves the queue: a host that is
// not listening will not be in the next few seconds.
constexpr uint16_t kDialerRefusedTries = 3;

class DialerEngine {
 public:
  // `exitStatus` is the phone book's (2 after a connect); `firstSlot` is dialled first.
  DialerEngine(PhoneBook& book, int& exitStatus, int firstSlot, const Configuration& config);

  DialerNext Cycle();
  DialerNext Dial();
  // Waits at most `maxWaitTicks` for the modem when nothing has arrived yet.
  DialerNext Poll(uint32_t maxWaitTicks);
  DialerNext Step();
  DialerNext Kill();
  void Extend();
  DialerNext Exit();
  // Whatever closes the dialer calls this once: attempts back to 0, the line hung up
  // unless a connect left it up.
  void Closing();

  // Drops DTR for a second; `showBusy` shows the busy pointer meanwhile.
  void HangUp(bool showBusy = true);

  int CurrentSlot() const { return currentSlot_; }
  int16_t Countdown() const { return countdown_; }
  int16_t PauseCount() const { return pauseCount_; }
  bool Connected() const { return connected_; }
  const DialerLogin& Login() const { return login_; }
  const std::string& LastCommand() const { return command_; }
  // The entry last taken off the queue for refusing its calls ("" for none).
  const std::string& GaveUpOn() const { return gaveUpOn_; }

  // The texts of the window's fields.
  struct Fields {
    std::string name, number, modem, status, lastOn, total, attempt, start, current;
  };
  const Fields& Shown() const { return fields_; }

 private:
  void ShowCountdown();
  void ShowPause();
  void UpdateClock();
  DialerNext Connect(const char* line);

  PhoneBook& book_;
  int& exitStatus_;
  const Configuration& config_;
  PrefixCode prefixes_[kPrefixRows];
  int currentSlot_;
  int16_t countdown_ = 0;
  int16_t pauseCount_ = 0;
  bool connected_ = false;
  bool lineUp_ = false;
  bool closed_ = false;
  bool refused_ = false;  // this attempt's connection was refused
  std::string gaveUpOn_;
  std::string command_;
  DialerAnswerLine answer_;
  DialerLogin login_{};
  Fields fields_;
};

// The local clock time for the Start and Current fields, "HH:MM:SS".
std::string DialerClockText();
