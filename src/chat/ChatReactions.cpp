/*
 * Turns the host's prompt numbers and raw bytes into decisions, text rows and labels for the chat
 * and statistics screens, without sending or drawing anything itself. The two react functions map
 * a prompt to an action that the caller carries out; the chat one also keeps a refusal in the
 * caller's flags until the main prompt arrives. ChatPane builds a bounded list of rows from single
 * bytes. StatisticsReader is fed byte by byte too: it replaces known prompt frames with label
 * texts, hands out finished lines and ends at the main prompt.
 */
#include "chat/ChatReactions.h"

#include <algorithm>

#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"

WhoCheckAction WhoCheckReact(uint16_t prompt) {
  switch (prompt) {
    case kNoNetworkPrompt:
    case kRefusedPrompt:
      return WhoCheckAction::Denied;
    case kNodeListRulePrompt:
    case kNodeListHeaderPrompt:
      return WhoCheckAction::Header;
    case kMainPrompt:
      return WhoCheckAction::Done;
    default:
      return WhoCheckAction::Unexpected;
  }
}

// A refusal is remembered in flags because the main prompt follows later: after kNodeEmptyPrompt
// it gives EndDenied, otherwise End. Nothing here clears the flag, so each new chat needs fresh
// flags.
ChatReaction ChatReact(uint16_t prompt, ChatFlags& flags) {
  switch (prompt) {
    case kNodeEmptyPrompt:
    case kNodeRefusesPrompt:
      flags.denied = true;
      return {ChatAction::Denied, false};
    case kChatAvailablePrompt:
      return {ChatAction::OweCr, false};
    case kNodeListRulePrompt:
    case kNodeListHeaderPrompt:
      return {ChatAction::Drop, false};
    case kChatBeginsPrompt:
      return {ChatAction::Begins, true};
    case kMainPrompt:
      return {flags.denied ? ChatAction::EndDenied : ChatAction::End, true};
    case kRefusedPrompt:
      return {ChatAction::Sorry, true};
    default:
      return {ChatAction::Unexpected, false};
  }
}

// At least one row is kept because rows_ is unsigned: with 0, the rows_ - 1 used below would wrap
// to a huge number.
ChatPane::ChatPane(size_t textWidth, bool showsTyping, int rows)
    : width_(std::clamp<size_t>(textWidth, 1, kLineLimit)),
      showsTyping_(showsTyping),
      rows_(static_cast<size_t>(std::max(rows, 1))) {}

void ChatPane::Take(uint8_t b) {
  // CR alone completes a row, so a CR LF pair gives one row and not two.
  if (b == kLf || b == kFf) return;
  if (b == kCr) {
    Complete();
    return;
  }
  if (b == kBs) {
    // Backspace works within the current row only; a completed row is not reopened.
    if (!current_.empty()) current_.pop_back();
    return;
  }
  current_.push_back(static_cast<char>(b));
  // A full row is completed at once: with a width of 3, "abcd" leaves "abc" among the finished
  // rows and "d" in current_.
  if (current_.size() >= width_) Complete();
}

void ChatPane::Complete() {
  done_.push_back(current_);
  current_.clear();
  // The typing pane keeps its last row for the line being typed.
  const size_t keep = showsTyping_ ? rows_ - 1 : rows_;
  // The oldest rows go first. A typing pane of 5 rows keeps 4 finished ones; one of a single row
  // keeps none.
  if (done_.size() > keep) done_.erase(done_.begin(), done_.end() - static_cast<long>(keep));
}

// Shrinking drops the oldest rows at once, and growing again does not bring them back.
void ChatPane::SetRows(int rows) {
  rows_ = static_cast<size_t>(std::max(rows, 1));
  const size_t keep = showsTyping_ ? rows_ - 1 : rows_;
  if (done_.size() > keep) done_.erase(done_.begin(), done_.end() - static_cast<long>(keep));
}

std::vector<std::string> ChatPane::Rows() const {
  std::vector<std::string> rows = done_;
  // A pane that does not show typing holds its unfinished row back until it is complete.
  if (showsTyping_) rows.push_back(current_);
  return rows;
}

int ChatPane::CaretRow() const {
  // Counted from 0. In a typing pane this is the row of current_; in the other kind, 5 finished
  // rows out of 5 would give 5, so the result is held at 4.
  return static_cast<int>(std::min(done_.size(), rows_ - 1));
}

// The length of a label matters: EndOfLine gives it 12 places, or 20 for the expert mode, and a
// longer one covers host characters. Null means that the prompt has no place on the screen.
const char* StatisticsLabel(uint16_t prompt) {
  switch (prompt) {
    case kStatsCallerNumberPrompt:
      return "Caller Num.:";
    case kStatsLastDateOnPrompt:
      return "Lst Date On: ";
    case kStatsExpireDatePrompt:
      return "Expire Date: ";
    case kStatsTimesOnPrompt:
      return "# Times On :";
    case kStatsPageLengthPrompt:
      return "Page Length:";
    case kStatsExpertModePrompt:
      return "Expert Mode: Vantrel";
    case kStatsSecurityLevelPrompt:
      return "Security Lv:";
    case kStatsDownloadsPrompt:
      return "# Downloads:";
    case kStatsUploadsPrompt:
      return "# Uploads  :";
    case kStatsBytesAvailablePrompt:
      return "Bytes Avail:";
    case kStatsLastMessageReadPrompt:
      return "L/Msg. Read:";
    case kStatsHighestMessagePrompt:
      return "High Msg. #:";
    case kStatsActiveMessagesPrompt:
      return "Active Msgs:";
    case kStatsProtocolPrompt:
      return "Tr/Protocol: ";
    default:
      return nullptr;
  }
}

// On Line, line_ holds the finished row and must be fetched before a later one replaces it. After
// End, further bytes change nothing.
StatisticsReader::Result StatisticsReader::Feed(uint8_t b) {
  if (ended_) return Result::End;
  if (dropping_) {
    // An unlabelled frame is skipped up to its LF. An SOH also ends the skipping, but is not
    // swallowed: it goes on below as the start of the next frame.
    if (b != kLf && b != kSoh) return Result::Pending;
    dropping_ = false;
    if (b == kLf) return Result::Pending;
  }
  if (b == kFf || b == kCr) return Result::Pending;
  if (b == kBs) {
    // keep_ is the length up to the end of the label, so the host's backspaces cannot eat into it.
    if (building_.size() > keep_) building_.pop_back();
    return Result::Pending;
  }
  // A new frame ends a labelled line that had no line end of its own.
  if (b == kSoh && labelled_) {
    line_ = building_;
    building_.assign(1, static_cast<char>(b));
    labelled_ = false;
    keep_ = cover_ = 0;
    anyLine_ = true;
    return Result::Line;
  }
  // STX closes a frame's number and LF closes a line. EndOfLine tells them apart by whether an SOH
  // is still waiting in building_.
  if (b == kStx || b == kLf) return EndOfLine();
  if (cover_ > 0) {
    --cover_;
    return Result::Pending;
  }
  building_.push_back(static_cast<char>(b));
  return building_.size() >= kLineLimit ? EndOfLine() : Result::Pending;
}

// Either turns a waiting frame into its label and goes on collecting the value, or hands out the
// collected row.
StatisticsReader::Result StatisticsReader::EndOfLine() {
  const size_t soh = building_.find(static_cast<char>(kSoh));
  if (soh != std::string::npos && !labelled_) {
    const int number = CaptureLinePrompt(building_, nullptr);
    if (number == kMainPrompt) {
      ended_ = true;
      return Result::End;
    }
    const char* label = number > 0 ? StatisticsLabel(static_cast<uint16_t>(number)) : nullptr;
    if (!label) {  // a frame the screen does not label: its line is dropped
      building_.clear();
      dropping_ = true;
      return Result::Pending;
    }
    // The frame gives way to a place of 12 characters (20 for the expert mode) that
    // holds the label; a longer label hides the host's first character after it.
    const std::string text = label;
    const size_t place = number == kStatsExpertModePrompt ? 20 : 12;
    building_.resize(soh);
    building_ += text;
    if (text.size() < place) building_.append(place - text.size(), ' ');
    // "Lst Date On: " has 13 characters for 12 places, so cover_ is 1 and Feed skips the host's
    // next character. "Caller Num.:" has exactly 12 and skips none.
    cover_ = text.size() > place ? text.size() - place : 0;
    keep_ = building_.size();
    labelled_ = true;
    if (building_.size() < kLineLimit) return Result::Pending;
  }
  line_ = building_;
  // A label placed near the end of a full line would push it past the screen's width.
  if (line_.size() > kLineLimit) line_.resize(kLineLimit);
  building_.clear();
  labelled_ = false;
  keep_ = cover_ = 0;
  // The rest of the line the command's echo left (its LF) is no row of the screen.
  if (line_.empty() && !anyLine_) return Result::Pending;
  // From now on empty lines count as rows, so blank lines within the statistics are kept.
  anyLine_ = true;
  return Result::Line;
}
