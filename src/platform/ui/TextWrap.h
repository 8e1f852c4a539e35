// Breaking a text into screen lines at a width, shared by the text viewer and the editor.
#pragma once

#include <string_view>
#include <vector>

namespace ui {

struct TextLine {
  size_t start, length;
};

// "\r\n", "\r" and "\n" each end a paragraph. A paragraph wider than `width` breaks after
// its last blank that fits (a blank right at the edge stays on the line, past it), or
// inside a word that has none. A text that ends in a break has an empty last line.
std::vector<TextLine> WrapText(std::string_view text, int width);

// The bytes of the line break at `offset` ("\r\n" is two), 0 when there is none.
size_t LineBreakAt(std::string_view text, size_t offset);

}  // namespace ui
