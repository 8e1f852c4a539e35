// A message capture from arbitrary bytes: the capture's lines (never longer than 79
// bytes, prompts numbered below 1000), the header block's fields (never wider than
// their fields) and the message text shown as plain lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "messages/MessageHeader.h"
#include "messages/MessageReadCapture.h"
#include "services/ListingText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MessageLineReader lines;
  std::string file;
  for (size_t i = 0; i < size; ++i) {
    const MessageLineReader::Kind kind = lines.Feed(data[i]);
    if (lines.Line().size() > kMessageLineLength) __builtin_trap();
    if (kind == MessageLineReader::Kind::Prompt && (lines.Prompt() < 0 || lines.Prompt() > 999))
      __builtin_trap();
    if (kind == MessageLineReader::Kind::Text) file += lines.Line();
    if (kind != MessageLineReader::Kind::None) lines.Clear();
  }
  for (std::string_view sample : {bytes, std::string_view(file)}) {
    const MessageHeader h = MessageHeaderParse(sample);
    if (h.date.size() > kMessageDateWidth || h.number.size() > kMessageNumberWidth ||
        h.highest.size() > kMessageNumberWidth || h.to.size() > kMessageNameWidth ||
        h.refer.size() > kMessageNumberWidth || h.from.size() > kMessageNameWidth ||
        h.read.size() > kMessageReadWidth || h.subject.size() > kMessageNameWidth ||
        h.status.size() > kMessageNameWidth || h.text.size() > sample.size())
      __builtin_trap();
    for (const ListingLine& l : ListingParsePlain(h.text)) {
      if (l.chars.size() != l.attrs.size()) __builtin_trap();
    }
  }
  return 0;
}
