#include "session/HostNoticeReader.h"

#include <cstring>
#include <string_view>

#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"

namespace {

constexpr size_t kCallerText = 29;

// A frame text as the user sees it: up to its first NUL, at most `max` characters.
std::string Shown(const std::string& text, size_t max = kScratchText) {
  return text.substr(0, std::min(max, std::strlen(text.c_str())));
}

int NumberOf(const std::string& text) {
  size_t at = 0;
  return static_cast<int>(ParseDecimal(text, &at, INT16_MAX));
}

// The number and text of the frame at the start of `held`, cut just after its first STX
// (or, without one, its first ETX).
uint16_t ParseHeld(const std::string& held, std::string* text) {
  size_t cut = held.find(static_cast<char>(kStx));
  if (cut == std::string::npos) cut = held.find(static_cast<char>(kEtx));
  const std::string_view frame =
      cut == std::string::npos ? std::string_view(held) : std::string_view(held).substr(0, cut + 1);
  bool hadText = false;
  return ParsePromptFrame(frame, text, &hadText);
}

// The conference named in a new-mail notice: the text after the frame, without its
// first line, up to two characters before the first ".".
std::string MailConference(std::string rest) {
  const size_t lf = rest.find('\n');
  if (lf != std::string::npos) rest.erase(0, lf + 1);
  const size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    rest.resize(dot > 0 ? dot - 1 : 0);
  } else {
    const size_t cr = rest.find('\r');
    if (cr != std::string::npos) rest.resize(cr);
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\r')) rest.erase(0, 1);
  return rest;
}

HostNoticeReader::Step Found(NoticeKind kind, std::string text, int node = 0) {
  return {PolledNotice{kind, std::move(text), node}, 0};
}

}  // namespace

void HostNoticeReader::Hold(Phase phase, std::string held, uint64_t now) {
  phase_ = phase;
  held_ = std::move(held);
  added_ = 0;
  since_ = now;
}

void HostNoticeReader::Drop() {
  phase_ = Phase::Idle;
  held_.clear();
  added_ = taken_ = 0;
  since_ = 0;
}

void HostNoticeReader::Reset() {
  Drop();
  caller_.clear();
}

bool HostNoticeReader::PartDone() const {
  switch (phase_) {
    case Phase::Frame:
    case Phase::NodeFrame:
      return held_.find(static_cast<char>(kStx)) != std::string::npos || added_ >= kFrameRoom;
    case Phase::MailLine: {
      // The name's line has ended, or its "." has come.
      const size_t lf = held_.find('\n');
      return held_.find('.') != std::string::npos ||
             (lf != std::string::npos && held_.find('\r', lf) != std::string::npos) ||
             added_ >= kMailRoom;
    }
    case Phase::Idle:
      break;
  }
  return true;
}

HostNoticeReader::Step HostNoticeReader::Poll(const Take& take, bool viewer, uint64_t now) {
  if (Holding()) {
    if (Expired(now)) return Finish(viewer, now);
    Step step;
    uint8_t b;
    while (Holding() && take(&b, 1) == 1) step = Byte(b, viewer, now);
    return step;
  }
  uint8_t block[kBlock];
  const size_t n = take(block, sizeof block);
  if (n == 0) return {{}, 0, true};
  return Block(block, n, viewer, now);
}

HostNoticeReader::Step HostNoticeReader::Block(const uint8_t* bytes, size_t n, bool viewer,
                                               uint64_t now) {
  const auto* soh = static_cast<const uint8_t*>(std::memchr(bytes, kSoh, n));
  if (!soh) return {{}, n};
  Hold(Phase::Frame, std::string(reinterpret_cast<const char*>(soh), bytes + n - soh), now);
  taken_ = n;
  return PartDone() ? FinishFrame(viewer, now) : Step{};
}

HostNoticeReader::Step HostNoticeReader::Byte(uint8_t b, bool viewer, uint64_t now) {
  if (!Holding()) return {};
  held_.push_back(static_cast<char>(b));
  ++added_;
  if (phase_ == Phase::Frame) ++taken_;
  return PartDone() ? Finish(viewer, now) : Step{};
}

HostNoticeReader::Step HostNoticeReader::Finish(bool viewer, uint64_t now) {
  switch (phase_) {
    case Phase::Frame:
      return FinishFrame(viewer, now);
    case Phase::NodeFrame:
      return FinishNode();
    case Phase::MailLine:
      return FinishMail();
    case Phase::Idle:
      break;
  }
  return {};
}

HostNoticeReader::Step HostNoticeReader::FinishFrame(bool viewer, uint64_t now) {
  const size_t stx = held_.find(static_cast<char>(kStx));
  if (stx == std::string::npos && held_.find(static_cast<char>(kEtx)) == std::string::npos) {
    // No frame after all: what came went into the host's input line.
    const size_t taken = taken_;
    Drop();
    return {{}, taken};
  }
  std::string text;
  uint16_t number = ParseHeld(held_, &text);
  if (viewer && number == kViewerChatPrompt) number = kSysopChatPrompt;
  std::string after = stx == std::string::npos ? std::string() : held_.substr(stx + 1);
  Drop();
  switch (number) {
    case kTimeWarningPrompt:
      return Found(NoticeKind::TimeWarning, Shown(text));
    case kSysopChatPrompt:
      // The host talks at once: its first words may have come in with the frame.
      return Found(NoticeKind::SysopChat, Shown(after));
    case kChatCallerPrompt: {
      caller_ = Shown(text, kCallerText);
      // The node's frame follows; without it in sight, a later 226 alone names the node.
      const size_t next = after.find(static_cast<char>(kSoh));
      if (next == std::string::npos) return {};
      Hold(Phase::NodeFrame, after.substr(next), now);
      return PartDone() ? FinishNode() : Step{};
    }
    case kChatNodePrompt:
      return Found(NoticeKind::ChatRequest, caller_, NumberOf(text));
    case kNewMailPrompt:
      Hold(Phase::MailLine, std::move(after), now);
      return PartDone() ? FinishMail() : Step{};
    default:
      return {};
  }
}

HostNoticeReader::Step HostNoticeReader::FinishNode() {
  std::string text;
  const uint16_t number = ParseHeld(held_, &text);
  Drop();
  if (number != kChatNodePrompt) return {};
  return Found(NoticeKind::ChatRequest, caller_, NumberOf(text));
}

HostNoticeReader::Step HostNoticeReader::FinishMail() {
  std::string conference = MailConference(held_);
  Drop();
  return Found(NoticeKind::NewMail, Shown(conference));
}
