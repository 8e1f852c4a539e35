/*
 * Checks and splits the fixed-layout settings record and converts the question labels to and from
 * their fixed-size file form. SettingsRecordValid vouches for a record's form, while
 * SettingsRecordFields looks only at the length, so a caller that needs the sum checked calls the
 * first before the second. A question's wording goes from the host's reply through
 * QuestionTextFromReply and QuestionLabel to a label that PromptRecordsEncode can store. The
 * functions share no state.
 */
#include "users/SettingsRecord.h"

#include <algorithm>
#include <cstring>

unsigned char SettingsRecordSum(std::string_view record) {
  unsigned sum = 0;
  // Starts after the "[" and stops before the "]". The cast makes bytes from 128 up count as
  // positive; a total of 300 gives 44.
  for (size_t i = 1; i <= kSettingsFixedMark && i < record.size(); ++i)
    sum += static_cast<unsigned char>(record[i]);
  return static_cast<unsigned char>(sum & 0xFF);
}

bool SettingsRecordValid(std::string_view record) {
  // The size is tested first, which makes the fixed positions after it valid.
  return record.size() == kSettingsRecordSize && record[0] == '[' && record[84] == ']' &&
         static_cast<unsigned char>(record[85]) == SettingsRecordSum(record);
}

namespace {

// The zero cut comes first, so blanks in front of the zero count as trailing and go too; leading
// blanks stay.
std::string FieldText(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  const size_t last = bytes.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(bytes.substr(0, last + 1));
}

}  // namespace

SettingsValues SettingsRecordFields(std::string_view record) {
  SettingsValues values;
  if (record.size() != kSettingsRecordSize) return values;
  for (size_t i = 0; i < kSettingsQuestionCount; ++i)
    values.answers[i] =
        FieldText(record.substr(kSettingsFields[i].offset, kSettingsFields[i].size));
  values.fixed = record[kSettingsFixedMark] == 'N';
  return values;
}

std::string PromptRecordsEncode(const SettingsLabels& labels) {
  std::string bytes(kPromptFileSize, '\0');
  for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
    // At most 80 bytes are copied, so the last byte of each record stays zero.
    const size_t n = std::min(labels[i].size(), kPromptRecordSize - 1);
    std::memcpy(&bytes[i * kPromptRecordSize], labels[i].data(), n);
  }
  return bytes;
}

SettingsLabels PromptRecordsDecode(std::string_view bytes) {
  SettingsLabels labels;
  for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
    const size_t at = i * kPromptRecordSize;
    // substr throws when it starts past the end. A file of 100 bytes gives the second label its
    // bytes 81 to 99 and leaves the last two empty.
    if (at >= bytes.size()) break;
    std::string_view record = bytes.substr(at, kPromptRecordSize - 1);
    labels[i] = std::string(record.substr(0, std::min(record.find('\0'), record.size())));
  }
  return labels;
}

std::string QuestionTextFromReply(std::string_view reply) {
  const size_t cr = reply.find('\r');
  return cr == std::string_view::npos ? std::string() : std::string(reply.substr(0, cr));
}

std::string QuestionLabel(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // Blank text becomes a bare ":", the form QuestionLabelEmpty recognises; "  City " becomes
  // "City:".
  if (first == std::string_view::npos) return ":";
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1)) + ":";
}

bool QuestionLabelEmpty(std::string_view label) {
  return label.empty() || label == ":";
}
