// Message entry's readers of host bytes: the dialogue's line reader and the quote taken
// from a captured message; and the upload's line breaking of any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "messages/MessageEnterText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  EntryLineReader reader;
  for (size_t i = 0; i < size; ++i) {
    if (reader.Feed(data[i]) == EntryLineReader::Result::Prompt && reader.Prompt() <= 0)
      __builtin_trap();
  }
  const CapturedMessage m = MessageReadCapture(bytes);
  for (char c : m.text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') __builtin_trap();
  }
  // No line of the upload is empty or holds more of the text than the host's editor
  // takes (the blank that ends a line of the text comes on top).
  const std::string sent = MessageEncodeUpload(m.text);
  size_t line = 0;
  for (char c : sent) {
    if (c == '\r') {
      if (line == 0) __builtin_trap();
      line = 0;
    } else if (++line > kHostLineWidth + 1) {
      __builtin_trap();
    }
  }
  if (MessageFitField(bytes, 25).size() > 25) __builtin_trap();
  return 0;
}
