// The host steps of message entry that run while the busy pointer shows: the comment's
// start, the readiness of the host's editor, the upload and save, the abort. Each wait
// is bounded while the carrier stays up.
#include <algorithm>
#include <string>

#include "messages/MessageEnterInternal.h"
#include "messages/MessageEnterText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"

namespace {

constexpr int kReadyTries = 3;
// Carriage returns sent after the upload before the host's editor question is given up.
constexpr int kQuestionTries = 5;

bool LineUsable() {
  return HostLineUp() && !HostWaitCalledOff();
}

// Collects what arrives for `ticks` (timer 5) until `found` says the text holds what is
// awaited; keeps only the last few bytes between reads, enough for a marker split in two.
template <class Found>
bool CollectFor(uint32_t ticks, Found found) {
  std::string seen;
  TimerStart(kPollTimer, ticks);
  for (;;) {
    uint8_t block[79];
    const uint16_t n = SerialRead(block, sizeof block);
    seen.append(reinterpret_cast<const char*>(block), n);
    if (found(seen)) return true;
    if (seen.size() > 8) seen.erase(0, seen.size() - 8);
    const int32_t left = TimerLeft(kPollTimer);
    if (left <= 0 || !LineUsable()) return false;
    if (n == 0) SerialWaitInput(static_cast<uint32_t>(left));
  }
}

}  // namespace

void EntryType(const char* command) {
  HostSendCommand(command);
  HostSendCr();
}

void EntrySendCrs(int n) {
  for (int i = 0; i < n; ++i) SerialPutChar(kCr);
  SerialDrain();
}

void EntrySendEsc() {
  SerialPutChar(kEsc);
  SerialDrain();
}

void EntrySkipHostEditor() {
  HostSendCommand("N");
  EntrySendCrs(2);
}

bool EntryPassHostEditor(uint16_t number, bool all) {
  if (number == kEditorChoicePrompt) {
    EntrySkipHostEditor();
  } else if (number == kEntryEscapePrompt1 || number == kEntryEscapePrompt3 ||
             (all && number == kEntryEscapePrompt2)) {
    EntrySendEsc();
  } else {
    return false;
  }
  return true;
}

uint16_t EntryAwaitPrompt(std::initializer_list<uint16_t> ends, uint16_t defaultPrompt) {
  for (int i = 0; i < kAwaitPrompts && LineUsable(); ++i) {
    const uint16_t n = HostReadPrompt(defaultPrompt);
    if (std::find(ends.begin(), ends.end(), n) != ends.end()) return n;
  }
  return defaultPrompt;
}

uint16_t EntryStartComment() {
  EntryType("C");
  for (int i = 0; i < kAwaitPrompts && LineUsable(); ++i) {
    const uint16_t n = HostReadPrompt(kEditorChoicePrompt);
    switch (n) {
      case kCommentConfirmPrompt:
        EntryType("Y");
        break;
      case kRefusedPrompt:
      case kMainPrompt:
        return n;
      default:
        if (EntryPassHostEditor(n)) return n;
        break;
    }
  }
  return kMainPrompt;
}

bool EntryEditorReady() {
  for (int attempt = 0; attempt < kReadyTries && LineUsable(); ++attempt) {
    HostDiscardInput();
    HostSendRaw(kRequestPrompt);
    bool framed = false;
    const bool ready = CollectFor(kThreeSecondsTicks, [&framed](const std::string& seen) {
      framed = seen.find("TXT") != std::string::npos;
      return framed || seen.find("(A)") != std::string::npos;
    });
    // A framed prompt: the host is not in its editor at all.
    if (ready) return !framed;
  }
  return false;
}

bool EntrySendText(const std::string& text, bool reply) {
  EntryType("U");
  const std::string bytes = MessageEncodeUpload(text) + MessageMakeTrailer();
  for (char c : bytes) {
    if (!LineUsable()) return false;
    SerialPutChar(static_cast<uint8_t>(c));
  }
  SerialDrain();
  // The host's editor asks again once the upload's empty line has ended it.
  HostDiscardInput();
  HostSendCr();
  bool asked = false;
  for (int i = 0; i < kQuestionTries && !asked && LineUsable(); ++i) {
    if (i > 0) HostSendCr();
    asked = CollectFor(kThreeSecondsTicks,
                       [](const std::string& seen) { return seen.find('?') != std::string::npos; });
  }
  if (!asked) return false;
  EntryType("S");
  const uint16_t end = reply ? kMessagePrompt : kMainPrompt;
  EntryAwaitPrompt({end}, end);
  return LineUsable();
}

void EntryAbandonText(bool reply) {
  EntryType("A");
  EntryAwaitPrompt({kAbortConfirmPrompt}, kAbortConfirmPrompt);
  EntryType("Y");
  HostDropLine();
  const uint16_t end = reply ? kMessagePrompt : kMainPrompt;
  EntryAwaitPrompt({end}, end);
}
