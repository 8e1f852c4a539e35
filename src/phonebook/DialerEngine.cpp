/*
 * Dials the queued phone book entries in turn until one connects or none is left. Cycle picks a
 * slot, Dial sends its command, and Poll reads the modem's answers and runs Step once a second.
 * Step moves through three phases held in countdown_: above 0 the call is waiting, 0 hangs up, and
 * -1 counts pauseCount_ down to the next Cycle. A connect fills the host session and sets the exit
 * status to 2, which makes Exit leave the line up.
 */
#include "phonebook/DialerEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "phonebook/DialerSession.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineDialAgent.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/Timers.h"

namespace {

// Bytes can arrive while the flush runs, so it repeats until nothing is pending.
void FlushAll() {
  do {
    SerialFlushInput();
  } while (SerialRxPending() > 0);
}

std::string Format(const char* format, int value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string DialerClockText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Starting one slot early makes the first Cycle, which advances before it looks, land on firstSlot
// itself.
DialerEngine::DialerEngine(PhoneBook& book, int& exitStatus, int firstSlot,
                           const Configuration& config)
    : book_(book), exitStatus_(exitStatus), config_(config), currentSlot_(firstSlot - 1) {
  PrefixCodesLoad(prefixes_);
  fields_.start = DialerClockText();
  fields_.current = fields_.start;
}

void DialerEngine::HangUp(bool showBusy) {
  if (showBusy) DialerSetBusy(true);
  // "DTR": its first character goes out just before the drop (a key that also stops a
  // modem still dialling). Any other text is a modem command sent before the drop.
  if (std::string(config_.hangupString) == "DTR") {
    SerialPutChar(static_cast<uint8_t>(config_.hangupString[0]));
    SerialDrain();
  } else if (config_.hangupString[0]) {
    SerialWriteString(config_.hangupString, 2);
    SerialPutChar('\r');
    SerialDrain();
  }
  SerialHangup();
  TimerStart(kDialerHangupTimer, kDialerSecondTicks);
  // Keys typed meanwhile (a second "~Kill", "E~xit") are kept for afterwards.
  SerialPause(kDialerSecondTicks);
  // DTR goes back up after the pause, ready for the next dial command.
  SerialSetDtr();
  if (showBusy) DialerSetBusy(false);
  lineUp_ = false;
}

// All slots are tried, the current one last, so a lone queued entry is found again and redialled.
// Refusals are checked before dialling: with a limit of 3, an entry refused three times in a row
// leaves the queue here, and the search goes on.
DialerNext DialerEngine::Cycle() {
  HangUp();
  // One pass round the queue, wrapping past slot 99 to slot 0.
  for (int tried = 0; tried < kPhoneBookSlots; ++tried) {
    currentSlot_ = currentSlot_ + 1 >= kPhoneBookSlots ? 0 : currentSlot_ + 1;
    if (currentSlot_ < 0) currentSlot_ = 0;
    PhoneBookSlot& slot = book_.slots[currentSlot_];
    if (slot.queued && slot.refusals >= kDialerRefusedTries) {
      slot.queued = false;
      gaveUpOn_ = book_.entries[currentSlot_].bbsName;
    }
    if (slot.queued) return DialerNext::Dial;
  }
  return Exit();
}

DialerNext DialerEngine::Dial() {
  if (currentSlot_ < 0 || currentSlot_ >= kPhoneBookSlots) return DialerNext::Cycle;
  PhoneBookEntry& entry = book_.entries[currentSlot_];
  PhoneBookSlot& slot = book_.slots[currentSlot_];
  std::string speed = DialerSpeedText(entry, config_);
  command_ = DialerBuildCommand(entry, config_, prefixes_);
  fields_.name = entry.bbsName;
  fields_.number = PhoneBookEntryNumber(entry);
  fields_.lastOn = DialerLastOnText(entry);
  fields_.total = Format("%d", entry.timesOn);
  ++slot.attempts;
  fields_.attempt = Format("%d", slot.attempts);
  fields_.modem = command_;
  refused_ = false;
  UpdateClock();
  FlushAll();
  // Half a line left from the previous call must not join the first answer to this one.
  answer_.Clear();
  countdown_ = config_.timeoutDelay;
  ShowCountdown();
  long bps = std::atol(speed.c_str());
  int bits = std::atoi(entry.dataBits);
  // The divisor is 115200 over the speed, so 9600 gives 12. Testing bps first keeps a blank speed
  // from dividing by zero, and speeds above 115200 would give 0 and are skipped. A locked port
  // keeps its settings.
  if (!config_.lockedPort && bps > 0 && bits > 0 && 115200 / bps > 0)
    SerialSetLine(static_cast<uint16_t>(115200 / bps), bits % 2 == 0 ? 8 : 7);
  FlushAll();
  // A network call logs in itself (SSH, rlogin) with the entry's name and password.
  auto text = [](const char* field, size_t size) {
    // strnlen stops at the field's size, so a field filled to its last byte is not read beyond its
    // end.
    return std::string(field, strnlen(field, size));
  };
  vt::LineDialSetCredentials({text(entry.bbsName, sizeof entry.bbsName),
                              text(entry.userName, sizeof entry.userName),
                              text(entry.password, sizeof entry.password)});
  SerialWrite(reinterpret_cast<const uint8_t*>(command_.data()),
              static_cast<uint16_t>(command_.size()));
  SerialPutChar('\r');
  SerialDrain();
  // From here Exit and Closing know there is a call to hang up.
  lineUp_ = true;
  TimerStart(kDialerStepTimer, kDialerSecondTicks);
  return DialerNext::Poll;
}

DialerNext DialerEngine::Poll(uint32_t maxWaitTicks) {
  if (SerialRxPending() == 0) {
    int32_t left = TimerLeft(kDialerStepTimer);
    if (left > 0) SerialWaitInput(std::min<uint32_t>(static_cast<uint32_t>(left), maxWaitTicks));
  }
  uint8_t bytes[79];
  uint16_t n = SerialRead(bytes, sizeof bytes);
  for (uint16_t i = 0; i < n; ++i) {
    if (!answer_.Add(static_cast<char>(bytes[i]))) continue;
    const char* line = answer_.Text();
    // The empty line between a CR and LF pair's answers leaves the last real text on show.
    if (line[0]) fields_.modem = line;
    // Cleared for each answer line; on a connect, Connect stores the real value afterwards.
    DialerSessionSetErrorFree(false);
    DialerAnswer answer = DialerClassifyAnswer(line, config_);
    if (answer == DialerAnswer::Connect) return Connect(line);
    if (answer == DialerAnswer::Recycle) {
      // Ends the wait early: the next Step brings this to 0, and the one after hangs up and starts
      // the pause.
      countdown_ = 1;
      // The virtual modem says NO CARRIER when a host does not take the call.
      refused_ = vt::PcLineIsVirtual() &&
                 NumberIsNetworkAddress(book_.entries[currentSlot_].number) &&
                 std::strstr(line, "NO CARRIER") != nullptr;
      PhoneBookSlot& slot = book_.slots[currentSlot_];
      // Only refusals in a row count, so a busy answer, for example, sets the count back to 0.
      slot.refusals = refused_ ? static_cast<uint16_t>(slot.refusals + 1) : 0;
      if (refused_) fields_.status = "Connection refused.";
    }
    answer_.Clear();
  }
  if (TimerLeft(kDialerStepTimer) <= 0) return Step();
  return DialerNext::Poll;
}

// With a timeout of 30, thirty steps reach 0 and the next one hangs up. A recycle delay of 3 then
// takes three more steps before Cycle, and a delay of 0 takes one.
DialerNext DialerEngine::Step() {
  UpdateClock();
  vt::LineHostKeyQuestion question;
  if (countdown_ > 0 && vt::LineDialQuestion(&question)) {
    // The user's time to decide on a host key does not count against the dial.
  } else if (countdown_ > 0) {
    --countdown_;
    ShowCountdown();
  } else if (countdown_ == 0) {
    HangUp();
    countdown_ = -1;
    pauseCount_ = config_.recycleDelay;
    ShowPause();
  } else {
    if (pauseCount_ > 0) {
      --pauseCount_;
      ShowPause();
    }
    if (pauseCount_ <= 0) return DialerNext::Cycle;
  }
  // Restarted last, so the second spent in HangUp is not taken from the next step.
  TimerStart(kDialerStepTimer, kDialerSecondTicks);
  return DialerNext::Poll;
}

DialerNext DialerEngine::Connect(const char* line) {
  bool errorFree = DialerErrorFreeConnect(line);
  PhoneBookEntry& entry = book_.entries[currentSlot_];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Bare digits: 7 March 2025 at 14:05 is stored as "030725" and "1405".
  std::strftime(entry.lastOnDate, sizeof entry.lastOnDate, "%m%d%y", &local);
  std::strftime(entry.lastOnTime, sizeof entry.lastOnTime, "%H%M", &local);
  entry.timesOn = static_cast<int16_t>(entry.timesOn + 1);
  login_ = DialerMakeLogin(entry, currentSlot_, errorFree);
  DialerSessionStore(login_);
  connected_ = true;
  book_.slots[currentSlot_].queued = false;
  // Must be set before Exit, which would otherwise drop the new connection.
  exitStatus_ = 2;
  return Exit();
}

DialerNext DialerEngine::Kill() {
  HangUp();
  if (currentSlot_ >= 0 && currentSlot_ < kPhoneBookSlots) book_.slots[currentSlot_].queued = false;
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    if (book_.slots[i].queued) {
      // Cycle advances first, so this makes it begin at slot i, the lowest one still queued.
      currentSlot_ = i - 1;
      return Cycle();
    }
  }
  return Exit();
}

void DialerEngine::Extend() {
  // Works only while the call is waiting; a count of 0 or -1 means the attempt is already over.
  if (countdown_ > 0) countdown_ = static_cast<int16_t>(countdown_ + 5);
}

DialerNext DialerEngine::Exit() {
  if (exitStatus_ != 2 && lineUp_) HangUp();
  return DialerNext::Close;
}

void DialerEngine::Closing() {
  // A second call must not hang up or reset the slots again.
  if (closed_) return;
  closed_ = true;
  for (auto& slot : book_.slots) slot.attempts = slot.refusals = 0;
  // No busy pointer here: a window being destroyed must not repaint the screen.
  if (!connected_ && lineUp_) HangUp(false);
}

void DialerEngine::ShowCountdown() {
  fields_.status =
      refused_ ? "Connection refused." : Format("%d seconds remain until cycle.", countdown_);
}

void DialerEngine::ShowPause() {
  fields_.status = refused_ ? Format("Connection refused.  Pausing:  %d", pauseCount_)
                            : Format("Redial Pausing:  %d", pauseCount_);
}

void DialerEngine::UpdateClock() {
  fields_.current = DialerClockText();
}
