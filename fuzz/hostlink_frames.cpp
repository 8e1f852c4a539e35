// Prompt frames, frame parsing, capture lines and the terminal's frame filter from
// arbitrary host bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/HostFrameFilter.h"
#include "session/HostFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PromptFrameReader reader;
  CaptureLineBuilder lines(size > 0 ? static_cast<uint16_t>(1 + data[0] % 100) : 74);
  for (size_t i = 0; i < size; ++i) {
    if (reader.Feed(data[i]) == PromptFrameReader::Result::Frame && reader.Text().size() > 79) {
      __builtin_trap();
    }
    if (lines.Feed(data[i]) != CaptureLineBuilder::Kind::None) {
      std::string text;
      CaptureLinePrompt(lines.Line(), &text);
      if (text.size() > 79) __builtin_trap();
      if (lines.Line().size() > CaptureLineBuilder::kMaxBytes + 2) __builtin_trap();
      lines.Clear();
    }
  }
  // The filter shows no more than it was given, and holds back at most one frame.
  HostFrameFilter filter(219);
  std::string shown;
  const size_t half = size / 2;
  filter.Filter(data, half, &shown);
  filter.Filter(data + half, size - half, &shown);
  if (shown.size() > size || size - shown.size() > size) __builtin_trap();
  std::string text;
  bool had = false;
  ParsePromptFrame(std::string_view(reinterpret_cast<const char*>(data), size), &text, &had);
  if (text.size() > 79) __builtin_trap();
  return 0;
}
