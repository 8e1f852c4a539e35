/*
 * Turns the host's conference replies into checked records and row texts, and builds the request
 * and command strings. A reply goes through ConferenceReplyCheck first, which cuts it to the 43
 * bytes that ConferenceMarkOf and ConferenceRowOf then read at fixed offsets. Nothing is kept
 * between calls, and a record that is too short gives blanks and a missing mark instead of a read
 * past its end.
 */
#include "hostlink/ConferenceRecord.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// Offsets within the 43 kept bytes (the reply's byte 1 is offset 0).
constexpr size_t kNumberAt = 0, kNumberWidth = 5;
constexpr size_t kNameAt = 5, kNameWidth = 13;
// The fields adjoin without gaps: 18 + 8 = 26, 26 + 8 = 34, 34 + 8 = 42, the flag's offset.
constexpr size_t kLowAt = 18, kHighAt = 26, kLastReadAt = 34, kCountWidth = 8;
constexpr size_t kFlagAt = 42;

// A field of the record as text: control bytes (a NUL among them) show as blanks.
std::string Field(std::string_view record, size_t at, size_t width) {
  std::string out(width, ' ');
  for (size_t i = 0; i < width && at + i < record.size(); ++i) {
    // Unsigned, so bytes from 0x80 up pass the test below; as signed chars they would be negative
    // and turn into blanks.
    const auto c = static_cast<uint8_t>(record[at + i]);
    if (c >= 0x20) out[i] = static_cast<char>(c);
  }
  return out;
}

}  // namespace

std::string ConferenceRequest(long number) {
  char text[40];
  std::snprintf(text, sizeof text, "\033[%ld[t\b\b\b\b\b\b\b\b\b", number);
  return text;
}

bool ConferenceReplyCheck(std::string_view reply, std::string* record) {
  if (reply.size() < kConferenceReplySize) return false;
  uint8_t sum = 0;
  // Starts at 1 because the lead byte is not summed; byte 44 is in neither the sum nor the record.
  for (size_t i = 1; i <= kConferenceRecordSize; ++i) sum += static_cast<uint8_t>(reply[i]);
  if (sum != static_cast<uint8_t>(reply[kConferenceReplySize - 1])) return false;
  if (record) record->assign(reply.substr(1, kConferenceRecordSize));
  return true;
}

ConferenceMark ConferenceMarkOf(std::string_view record) {
  if (record.size() <= kFlagAt || record[kFlagAt] == ' ') return ConferenceMark::Missing;
  return record[kFlagAt] == 'Y' ? ConferenceMark::Selected : ConferenceMark::NotSelected;
}

std::string ConferenceGroupDigits(std::string_view field) {
  std::string out;
  // Width 8 gives a first group of 2, so "    1234" becomes "  ,  1,234" here and "     1,234"
  // after the second loop.
  const size_t head = field.size() % 3 == 0 ? 3 : field.size() % 3;
  for (size_t i = 0; i < field.size(); ++i) {
    if (i == head || (i > head && (i - head) % 3 == 0)) out.push_back(',');
    out.push_back(field[i]);
  }
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i] == ',' && out[i - 1] == ' ') out[i] = ' ';
  }
  return out;
}

ConferenceRowTexts ConferenceRowOf(std::string_view record) {
  ConferenceRowTexts row;
  row.number = ConferenceGroupDigits(Field(record, kNumberAt, kNumberWidth));
  row.name = Field(record, kNameAt, kNameWidth);
  row.low = ConferenceGroupDigits(Field(record, kLowAt, kCountWidth));
  row.high = ConferenceGroupDigits(Field(record, kHighAt, kCountWidth));
  row.lastRead = ConferenceGroupDigits(Field(record, kLastReadAt, kCountWidth));
  return row;
}

bool ConferenceJoinCommand(const std::string& entry, std::string* command) {
  if (entry.find_first_not_of(' ') == std::string::npos) return false;
  *command = "J " + entry + " Q";
  return true;
}

bool ConferencePickText(const std::string& word, std::string* text) {
  if (word.empty() || word.size() > kConferenceEntryLength) return false;
  std::string upper;
  for (char c : word) {
    // The cast is needed because isalnum is undefined for negative char values. *text stays
    // untouched on failure.
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  *text = upper;
  return true;
}

std::string ConferenceSelectCommand(long number, bool selected) {
  return "select " + std::to_string(number) + (selected ? " " : "d");
}

std::string ConferenceSelectAllCommand(bool select) {
  return select ? "SELECT S" : "SELECT D";
}
