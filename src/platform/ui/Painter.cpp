/*
 * Shifts local coordinates to buffer cells and drops whatever falls outside the clip. Every
 * drawing method ends in Put, so the loops for text, fills and frames need no bounds checks of
 * their own. The free functions at the end read "~" marks the way TextHot does, so a measured
 * length equals the cells drawn.
 */
#include "platform/ui/Painter.h"

#include <cctype>

namespace ui {

// The size comes from the clip as passed in, before it is cut to the buffer: column 5, width 10
// and origin 5 give a width of 10 even when the buffer ends sooner.
Painter::Painter(CellBuffer& target, Rect clip, int originCol, int originRow)
    : target_(target),
      clip_(clip.Intersect({0, 0, target.Columns(), target.Rows()})),
      originCol_(originCol),
      originRow_(originRow),
      width_(clip.col + clip.width - originCol),
      height_(clip.row + clip.height - originRow) {}

Painter Painter::Sub(int col, int row, int width, int height) const {
  Rect r{originCol_ + col, originRow_ + row, width, height};
  Painter p(target_, r.Intersect(clip_), originCol_ + col, originRow_ + row);
  // The constructor measured the cut rectangle, so the requested size is put back. A 10-wide area
  // starting 5 cells before the clip's edge draws 5 cells but still reports 10, and its layout
  // stays the same.
  p.width_ = width;
  p.height_ = height;
  return p;
}

void Painter::Put(int col, int row, uint8_t ch, uint8_t attr) {
  int c = originCol_ + col, r = originRow_ + row;
  if (!clip_.Contains(c, r)) return;
  target_.Set(c, r, {ch, attr});
}

void Painter::Text(int col, int row, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    Put(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

void Painter::TextPadded(int col, int row, std::string_view text, int width, uint8_t attr) {
  for (int i = 0; i < width; ++i)
    Put(col + i, row, i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ',
        attr);
}

int Painter::TextHot(int col, int row, std::string_view text, uint8_t attr, uint8_t hotAttr) {
  int x = 0;
  bool hotDone = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A "~" at the very end has nothing to mark and is drawn as itself.
    if (c == '~' && i + 1 < text.size()) {
      ++i;
      if (text[i] == '~') {
        Put(col + x++, row, '~', attr);
      } else {
        // Just the first marked letter gets hotAttr, in line with HotKeyOf, which returns the
        // first mark.
        Put(col + x++, row, static_cast<uint8_t>(text[i]), hotDone ? attr : hotAttr);
        hotDone = true;
      }
      continue;
    }
    Put(col + x++, row, static_cast<uint8_t>(c), attr);
  }
  return x;
}

void Painter::Fill(int col, int row, int width, int height, uint8_t ch, uint8_t attr) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(col + x, row + y, ch, attr);
}

void Painter::Frame(int col, int row, int width, int height, FrameStyle style, uint8_t attr) {
  // The four corners need two cells each way; anything smaller draws nothing.
  if (width < 2 || height < 2) return;
  bool d = style == FrameStyle::Double;
  uint8_t h = d ? 0xCD : 0xC4, v = d ? 0xBA : 0xB3;
  Put(col, row, d ? 0xC9 : 0xDA, attr);
  Put(col + width - 1, row, d ? 0xBB : 0xBF, attr);
  Put(col, row + height - 1, d ? 0xC8 : 0xC0, attr);
  Put(col + width - 1, row + height - 1, d ? 0xBC : 0xD9, attr);
  for (int x = 1; x < width - 1; ++x) {
    Put(col + x, row, h, attr);
    Put(col + x, row + height - 1, h, attr);
  }
  for (int y = 1; y < height - 1; ++y) {
    Put(col, row + y, v, attr);
    Put(col + width - 1, row + y, v, attr);
  }
}

Cell Painter::At(int col, int row) const {
  return target_.At(originCol_ + col, originRow_ + row);
}

int HotTextLength(std::string_view text) {
  return static_cast<int>(StripHot(text).size());
}

char HotKeyOf(std::string_view text) {
  // Adding to i instead of subtracting from size() keeps an empty text from wrapping the unsigned
  // length.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      // Stepping over the second "~" keeps "~~A" from being taken for a mark on A.
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::string StripHot(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace ui
