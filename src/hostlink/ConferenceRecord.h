// The conference records the host answers to the conference request, the texts a row of
// "Select Conferences" shows, and the commands the conference windows type. Pure: fed
// bytes and texts, no line and no clock, so they are tested as tables and fuzzed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kConferenceReplySize = 46;   // on the line: lead byte .. check byte
constexpr size_t kConferenceRecordSize = 43;  // kept: the reply's bytes 1 to 43

// The request for the record of conference `number`: ESC "[" number "[t" and nine BS.
std::string ConferenceRequest(long number);

// A whole reply whose check byte (byte 45) is the sum modulo 256 of bytes 1 to 43:
// its 43 bytes from byte 1 on go to *record. False for a short reply or a failed check.
bool ConferenceReplyCheck(std::string_view reply, std::string* record);

// The record's selected flag: "Y", "N", or a blank for a number without a conference.
enum class ConferenceMark { Selected, NotSelected, Missing };
ConferenceMark ConferenceMarkOf(std::string_view record);

// A record's fields as a row shows them: the number "12,345" (6 wide), the name (13),
// and the lowest, highest and last read message numbers "12,345,678" (10 wide each).
struct ConferenceRowTexts {
  std::string number, name, low, high, lastRead;
};
ConferenceRowTexts ConferenceRowOf(std::string_view record);
// Digits grouped by threes from the right of a fixed-width field (5 or 8 wide): the
// first group takes what is left. A comma after a blank becomes a blank, so numbers
// stay right-aligned without a comma in front.
std::string ConferenceGroupDigits(std::string_view field);

// The join command for the entry as typed: "J <entry> Q". False (nothing to send) when
// the entry holds nothing but blanks.
bool ConferenceJoinCommand(const std::string& entry, std::string* command);
// The join field's length.
constexpr size_t kConferenceEntryLength = 26;
// What the join field takes from a word picked in the conference menu: the word as
// typing it would give it (upper case). False when typing could not (empty, longer than
// the field, or characters other than letters and digits).
bool ConferencePickText(const std::string& word, std::string* text);

// "select <n> " selects one conference, "select <n>d" deselects it.
std::string ConferenceSelectCommand(long number, bool selected);
// "SELECT S" selects every conference, "SELECT D" deselects every one.
std::string ConferenceSelectAllCommand(bool select);
