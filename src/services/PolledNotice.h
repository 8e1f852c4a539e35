// What the idle poll found among the host's unsolicited notices: its kind, its text and,
// for a chat request, the asking caller's node. Windows of every layer act on it.
#pragma once

#include <string>

enum class NoticeKind {
  None,         // nothing for the user
  TimeWarning,  // text: the minutes left
  SysopChat,    // the host left the front-end dialogue; text: its first words
  ChatRequest,  // text: the caller who asks; node: the caller's node
  NewMail,      // text: the conference that holds the mail
};

struct PolledNotice {
  NoticeKind kind = NoticeKind::None;
  std::string text;  // at most 79 characters
  int node = 0;

  explicit operator bool() const { return kind != NoticeKind::None; }
  bool operator==(const PolledNotice&) const = default;
};
