// The host's user settings record (the reply to the settings request) and the work file
// of the settings questions' wording, as pure functions of their bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// "[", four answers, two unused bytes, the "N" mark, "]", an 8-bit sum of bytes 1 to 83.
constexpr size_t kSettingsRecordSize = 86;
constexpr size_t kSettingsQuestionCount = 4;
// Where each answer lies in the record, in question order.
struct SettingsField {
  size_t offset, size;
};
constexpr std::array<SettingsField, kSettingsQuestionCount> kSettingsFields = {
    {{1, 24}, {25, 13}, {38, 13}, {51, 30}}};
constexpr size_t kSettingsFixedMark = 83;  // "N": the user may not change the four

struct SettingsValues {
  std::array<std::string, kSettingsQuestionCount> answers;
  bool fixed = false;  // marked "N"
};

// The record holds exactly 86 bytes with its brackets and a matching sum.
bool SettingsRecordValid(std::string_view record);
// The answers of a record of 86 bytes, each cut at a zero byte and without trailing
// blanks; any other length gives empty answers.
SettingsValues SettingsRecordFields(std::string_view record);
// The sum byte the host computes over bytes 1 to 83 (for tests and the host's side).
unsigned char SettingsRecordSum(std::string_view record);

// "WRPROMPT.$$$": each question's label as a record of 81 bytes (zero-terminated,
// zero-padded), 324 bytes in question order.
constexpr size_t kPromptRecordSize = 81;
constexpr size_t kPromptFileSize = kPromptRecordSize * kSettingsQuestionCount;
using SettingsLabels = std::array<std::string, kSettingsQuestionCount>;
std::string PromptRecordsEncode(const SettingsLabels& labels);
// A shorter file leaves the missing labels empty; each label ends inside its record.
SettingsLabels PromptRecordsDecode(std::string_view bytes);

// The question's text in the host's reply to the prompt text request: the text before
// the carriage return (empty while none has come).
std::string QuestionTextFromReply(std::string_view reply);
// The label shown for a question's text: without leading and trailing blanks, then ":".
std::string QuestionLabel(std::string_view text);
// A label that stands for no question (the host's text was empty): no label, no field.
bool QuestionLabelEmpty(std::string_view label);
