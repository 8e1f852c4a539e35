// The settings record, the questions' work file, the question wording and the script
// text buffer from arbitrary host bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "users/ScriptText.h"
#include "users/SettingsRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Every window of 86 bytes as a record: the fields never outgrow their widths, and
  // a record that passes its check keeps passing when it is decoded again.
  for (size_t at = 0; at + kSettingsRecordSize <= size && at < 64; ++at) {
    const std::string_view record = bytes.substr(at, kSettingsRecordSize);
    const SettingsValues v = SettingsRecordFields(record);
    for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
      if (v.answers[i].size() > kSettingsFields[i].size) __builtin_trap();
    }
    if (SettingsRecordValid(record) && (record[0] != '[' || record[84] != ']')) __builtin_trap();
  }
  SettingsRecordValid(bytes);
  const SettingsLabels labels = PromptRecordsDecode(bytes);
  for (const std::string& l : labels) {
    if (l.size() >= kPromptRecordSize) __builtin_trap();
  }
  if (PromptRecordsDecode(PromptRecordsEncode(labels)) != labels) __builtin_trap();
  QuestionLabelEmpty(QuestionLabel(QuestionTextFromReply(bytes)));

  // The script buffer fed in two parts, cleaned after each, as the windows read.
  std::string buffer;
  const size_t half = size / 2;
  ScriptBufferAppend(buffer, bytes.substr(0, half));
  ScriptBufferClean(buffer);
  ScriptBufferAppend(buffer, bytes.substr(half));
  ScriptBufferClean(buffer);
  if (buffer.size() > kScriptBufferMax) __builtin_trap();
  const ScriptFrame f = ScriptFindFrame(buffer, {"\x01TXT0\x02", "\x01TXT117\x02"});
  if (f.which >= 0) {
    if (f.end > buffer.size()) __builtin_trap();
    ScriptTextBefore(buffer, f.at, ScriptQuestionDrop(size % 70));
  }
  return 0;
}
