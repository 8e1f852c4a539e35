// The header block the host puts before a message's text ("\x01MSG", then one value a
// line) taken apart for "Message Information". Pure: fed the captured bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr const char kMessageMarker[] = "\x01MSG";

// The widths of the window's display fields; a longer value is cut to them.
constexpr size_t kMessageDateWidth = 22;
constexpr size_t kMessageNumberWidth = 11;
constexpr size_t kMessageNameWidth = 26;  // To, From, Subj, Status
constexpr size_t kMessageReadWidth = 29;
constexpr size_t kMessageConferenceWidth = 30;

struct MessageHeader {
  bool found = false;  // the marker was there
  std::string date, number, highest, to, refer, from, read, subject, status;
  std::string text;  // everything after the Status line, as received
};

// Each value runs from after a carriage return (and the line feed that may follow it)
// to the next carriage return; values the bytes end before stay empty.
MessageHeader MessageHeaderParse(std::string_view bytes);
