// Screen cells: a CP437 character and a PC attribute byte, and the grid that holds them.
//
// Attribute byte as on the PC text screen: bits 0-3 foreground (16 colours), bits 4-6
// background (8 colours), bit 7 blink, which the kit shows as a bright background.
// All text handed to the kit is CP437 bytes (plain ASCII is the same).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// PC colour numbers.
enum Colour : uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGray,
  kDarkGray,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite
};
constexpr uint8_t MakeAttr(uint8_t fg, uint8_t bg) {
  return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x0F) << 4));  // bg 8-15 sets the blink bit
}
constexpr uint8_t AttrFg(uint8_t a) {
  return a & 0x0F;
}
constexpr uint8_t AttrBg(uint8_t a) {
  return (a >> 4) & 0x0F;
}  // blink read as bright bg

// The kit's colour scheme; windows that draw themselves use the same names.
namespace palette {
constexpr uint8_t kDesktop = MakeAttr(kLightGray, kBlue);
constexpr uint8_t kWindow = MakeAttr(kBlack, kLightGray);
constexpr uint8_t kFrameActive = MakeAttr(kWhite, kLightGray);
constexpr uint8_t kFrameInactive = MakeAttr(kDarkGray, kLightGray);
constexpr uint8_t kTitleActive = MakeAttr(kWhite, kBlue);
constexpr uint8_t kTitleInactive = MakeAttr(kLightGray, kDarkGray);
constexpr uint8_t kFrameIcons = MakeAttr(kLightGreen, kLightGray);
constexpr uint8_t kButton = MakeAttr(kBlack, kGreen);
constexpr uint8_t kButtonFocused = MakeAttr(kWhite, kGreen);
constexpr uint8_t kButtonHot = MakeAttr(kYellow, kGreen);
constexpr uint8_t kButtonDisabled = MakeAttr(kDarkGray, kGreen);
constexpr uint8_t kLabel = MakeAttr(kBlack, kLightGray);
constexpr uint8_t kLabelHot = MakeAttr(kRed, kLightGray);
constexpr uint8_t kField = MakeAttr(kWhite, kBlue);
constexpr uint8_t kFieldFocused = MakeAttr(kBlack, kCyan);  // another ground: seen when empty
constexpr uint8_t kFieldReadOnly = MakeAttr(kBlack, kLightGray);
constexpr uint8_t kFieldSelected = MakeAttr(kWhite, kBlack);
constexpr uint8_t kList = MakeAttr(kBlack, kCyan);
constexpr uint8_t kListSelected = MakeAttr(kYellow, kBlue);  // not a field's colour
constexpr uint8_t kListSelectedIdle = MakeAttr(kBlack, kLightGray);
constexpr uint8_t kScrollBar = MakeAttr(kBlue, kCyan);
constexpr uint8_t kMenu = MakeAttr(kBlack, kLightGray);
constexpr uint8_t kMenuHot = MakeAttr(kRed, kLightGray);
constexpr uint8_t kMenuSelected = MakeAttr(kBlack, kGreen);
constexpr uint8_t kMenuSelectedHot = MakeAttr(kRed, kGreen);
constexpr uint8_t kBusy = MakeAttr(kYellow, kRed);
constexpr uint8_t kWarning = MakeAttr(kWhite, kRed);  // a refused input, a count at its end

// On a terminal without colours: what stands out in reverse (the focus, the choice) and
// what is underlined (the extent of a field, empty or not). kField is also the active
// title's colour: titles are underlined there too.
constexpr bool MonoReverse(uint8_t a) {
  return a == kButtonFocused || a == kFieldFocused || a == kListSelected || a == kMenuSelected ||
         a == kMenuSelectedHot || a == kFieldSelected || a == kBusy;
}
constexpr bool MonoUnderline(uint8_t a) {
  return a == kField || a == kFieldFocused;
}
}  // namespace palette

// A rectangle of cells in screen coordinates.
struct Rect {
  int col = 0, row = 0, width = 0, height = 0;
  bool Contains(int c, int r) const {
    return c >= col && r >= row && c < col + width && r < row + height;
  }
  Rect Intersect(const Rect& o) const;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
};

// A grid of cells. Out-of-range reads give a blank cell; out-of-range writes are dropped.
class CellBuffer {
 public:
  CellBuffer(int columns = 0, int rows = 0, Cell fill = {});
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  void Resize(int columns, int rows, Cell fill = {});
  Cell At(int col, int row) const;
  void Set(int col, int row, Cell cell);
  void Fill(const Rect& r, Cell cell);
  const std::vector<Cell>& Cells() const { return cells_; }
  bool operator==(const CellBuffer&) const = default;

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<Cell> cells_;
};

// CP437 <-> Unicode. Control codes 0x01-0x1F show as the PC's glyphs (0x07 is the
// centred dot); 0x00 shows as a blank.
char32_t Cp437ToUnicode(uint8_t ch);
// The CP437 byte for a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t u);
// A CP437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t u);

}  // namespace ui
