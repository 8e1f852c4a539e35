// Drawing into a cell buffer through an origin and a clip rectangle. Controls and windows
// get a Painter whose (0, 0) is their own top-left cell; nothing outside the clip is
// touched. Texts are CP437 bytes; "~X" marks a hot key in the *Hot functions.
#pragma once

#include <string_view>

#include "platform/ui/Cell.h"

namespace ui {

// Frame line styles.
enum class FrameStyle { Single, Double };

class Painter {
 public:
  Painter(CellBuffer& target, Rect clip, int originCol, int originRow);
  // A painter for a sub-rectangle (local coordinates), clipped to this one.
  Painter Sub(int col, int row, int width, int height) const;

  void Put(int col, int row, uint8_t ch, uint8_t attr);
  void Text(int col, int row, std::string_view text, uint8_t attr);
  // Text padded with blanks (or cut) to exactly `width` cells.
  void TextPadded(int col, int row, std::string_view text, int width, uint8_t attr);
  // Text with "~X" hot keys; "~~" shows one "~". Returns the cells drawn.
  int TextHot(int col, int row, std::string_view text, uint8_t attr, uint8_t hotAttr);
  void Fill(int col, int row, int width, int height, uint8_t ch, uint8_t attr);
  void Frame(int col, int row, int width, int height, FrameStyle style, uint8_t attr);
  Cell At(int col, int row) const;  // what is there now (local coordinates)

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  CellBuffer& target_;
  Rect clip_;
  int originCol_, originRow_;
  int width_, height_;
};

// The visible length of a "~X" text and its hot key (upper case, 0 when none).
int HotTextLength(std::string_view text);
char HotKeyOf(std::string_view text);
// The text with the hot-key marks removed ("~~" becomes "~").
std::string StripHot(std::string_view text);

}  // namespace ui
