/*
 * Sends the settings requests to the host and turns its replies into access results, question
 * labels and the settings record. Bytes come in through NextByte, which reads as long as timer 1
 * has time left, so the last TimerStart before a read sets its limit. Input left from before is
 * dropped ahead of each question or record request, so that a late answer is not taken for the new
 * one. HostLineUp separates a lost carrier from a host that is merely silent.
 */
#include "users/SettingsTalk.h"

#include <cstdint>
#include <cstdio>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"
#include "users/SettingsRecord.h"

namespace {

constexpr int kAccessReads = 6;       // frames without 273 before the host counts as silent
constexpr int kBackToMainRounds = 4;  // prompt requests to get the host back to 396
constexpr int kRecordTries = 4;
constexpr size_t kReplyMax = 80;
constexpr size_t kReplyTail = 10;
constexpr const char kRequestSettings[] = "\033[3t";
constexpr const char kRequestPromptAgain[] = "\033[2t";

// The next byte while timer 1 runs (a host that floods cannot hold the read).
int NextByte() {
  return TimerLeft(kSettingsTimer) > 0 ? HostNextByte(kSettingsTimer) : -1;
}

// A request, gone from the port before its reply is timed.
void SendRequest(const char* request) {
  HostSendRaw(request);
  SerialDrain();
}

// Drops what the host sends until timer 1 runs out; up to `most` bytes.
void DropUntilTimer(size_t most) {
  for (size_t n = 0; n < most && NextByte() >= 0; ++n) {
  }
}

}  // namespace

// One timer covers the whole frame, so a host that trickles bytes gains no extra time. Bytes that
// do not complete a frame are fed to the reader and passed over.
int SettingsReadFrame() {
  PromptFrameReader reader;
  TimerStart(kSettingsTimer, kTenSecondsTicks);
  for (;;) {
    const int c = NextByte();
    if (c < 0) return -1;
    if (reader.Feed(static_cast<uint8_t>(c)) == PromptFrameReader::Result::Frame)
      return reader.Number();
  }
}

SettingsAccess SettingsAskAccess() {
  SerialFlushInput();
  HostSendCommand("W");
  HostSendCr();
  int frame = SettingsReadFrame();
  if (frame == kRefusedPrompt) return SettingsAccess::Refused;
  // The read above counts as the first, so at most five more CRs go out: the sixth read without
  // 273 ends in NoAnswer. A read that timed out (-1) is answered with a CR too.
  for (int reads = 1; frame != kSettingsOpenPrompt; ++reads) {
    if (!HostLineUp()) return SettingsAccess::LineLost;
    if (reads >= kAccessReads) return SettingsAccess::NoAnswer;
    HostSendCr();
    frame = SettingsReadFrame();
  }
  // The question the host waits at, and the two bytes after it.
  SettingsReadFrame();
  TimerStart(kSettingsTimer, kTenSecondsTicks);
  for (int n = 0; n < 2 && NextByte() >= 0; ++n) {
  }
  return HostLineUp() ? SettingsAccess::Granted : SettingsAccess::LineLost;
}

std::string SettingsLearnQuestion(uint16_t n) {
  TimerStart(kSettingsTimer, kHalfSecondTicks);
  DropUntilTimer(SIZE_MAX);
  char request[16];
  std::snprintf(request, sizeof request, "\033[%u;t", static_cast<unsigned>(n));
  std::string text;
  for (int attempt = 0; attempt < 4 && text.empty() && HostLineUp(); ++attempt) {
    HostDiscardInput();
    SendRequest(request);
    std::string reply;
    TimerStart(kSettingsTimer, kThreeSecondsTicks);
    while (reply.size() < kReplyMax && reply.find("\r\n") == std::string::npos) {
      const int c = NextByte();
      if (c < 0) break;
      reply.push_back(static_cast<char>(c));
    }
    text = QuestionTextFromReply(reply);
    // Reading stopped at the CR LF or at 80 bytes; up to ten bytes that follow are taken off here,
    // so they do not open the next reply.
    TimerStart(kSettingsTimer, kOneSecondTicks);
    DropUntilTimer(kReplyTail);
  }
  for (int round = 0; round < kBackToMainRounds && HostLineUp(); ++round) {
    SendRequest(kRequestPromptAgain);
    const int frame = SettingsReadFrame();
    if (frame == kMainPrompt) break;
    // A round without a frame only repeats the request; "n" and a CR answer a frame other than
    // 396.
    if (frame >= 0) {
      SerialPutChar('n');
      HostSendCr();
    }
  }
  return QuestionLabel(text);
}

SettingsFetch SettingsFetchRecord(std::string* record) {
  for (int attempt = 0; attempt < kRecordTries && HostLineUp(); ++attempt) {
    SerialFlushInput();
    HostDiscardInput();
    SendRequest(kRequestSettings);
    TimerStart(kSettingsTimer, kTenSecondsTicks);
    record->clear();
    while (record->size() < kSettingsRecordSize) {
      const int c = NextByte();
      if (c < 0) break;
      record->push_back(static_cast<char>(c));
    }
    if (SettingsRecordValid(*record)) return SettingsFetch::Valid;
  }
  if (!HostLineUp()) return SettingsFetch::LineLost;
  // The size of the last reply decides: a full record that failed its check is Invalid, a shorter
  // one means the host stopped sending.
  return record->size() == kSettingsRecordSize ? SettingsFetch::Invalid : SettingsFetch::NoAnswer;
}
