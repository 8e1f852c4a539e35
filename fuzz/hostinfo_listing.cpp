// A host listing as the viewers take it: colour codes, line ends, words and finds from
// arbitrary bytes. Every line keeps one colour per character.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/ListingText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = ListingParse(bytes);
  if (lines.empty()) __builtin_trap();
  for (const ListingLine& l : lines) {
    if (l.chars.size() != l.attrs.size()) __builtin_trap();
    for (size_t col = 0; col <= l.chars.size(); col += 7) {
      if (ListingWordAt(l.chars, col, ListingWordRule::MenuWord).size() > 29) __builtin_trap();
      ListingWordAt(l.chars, col, ListingWordRule::FileName);
    }
  }
  size_t line = 0, col = 0;
  if (size > 2) ListingFind(lines, bytes.substr(0, 2), &line, &col);
  return 0;
}
