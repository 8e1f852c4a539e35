/*
 * Cuts a text into start and length spans without copying it: WrapText finds each paragraph's end
 * with LineBreakAt, then slices that stretch by width.
 */
#include "platform/ui/TextWrap.h"

#include <algorithm>

namespace ui {

size_t LineBreakAt(std::string_view text, size_t offset) {
  if (offset >= text.size()) return 0;
  if (text[offset] == '\n') return 1;
  if (text[offset] != '\r') return 0;
  return offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
}

std::vector<TextLine> WrapText(std::string_view text, int width) {
  std::vector<TextLine> lines;
  size_t w = static_cast<size_t>(std::max(width, 1));
  size_t pos = 0, n = text.size();
  for (;;) {
    size_t end = pos;
    while (end < n && !LineBreakAt(text, end)) ++end;
    size_t start = pos;
    // With "ab cdef" and width 4, the search back from offset 4 finds the blank at 2, so the lines
    // are {0, 3} and {3, 4}.
    while (end - start > w) {
      size_t cut = start + w;
      size_t blank = text.rfind(' ', cut);
      if (blank != std::string_view::npos && blank > start) cut = blank + 1;
      lines.push_back({start, cut - start});
      start = cut;
    }
    lines.push_back({start, end - start});
    if (end >= n) break;
    pos = end + LineBreakAt(text, end);
    if (pos >= n) {
      lines.push_back({n, 0});
      break;
    }
  }
  return lines;
}

}  // namespace ui
