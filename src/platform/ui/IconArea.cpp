/*
 * Turns pictures into half-block text cells and shows them, either as a scrolling grid with a
 * selection or singly with a caption. A picture is converted once, when it is set, and drawing
 * just copies the stored cells. In the grid, icons_ holds the items while the base class supplies
 * the selection and the top row, so each change to the list is reported to it after icons_ has
 * changed. Keys and clicks move the selection, and Press() hands the selected index to onOpen.
 */
#include "platform/ui/IconArea.h"

#include <algorithm>

#include "platform/ui/Keys.h"

namespace ui {
namespace {

// The most frequent colour of the pixels in [x0, x1) x [y0, y1).
uint8_t Majority(const IconPicture& pic, int x0, int x1, int y0, int y1) {
  int count[16] = {};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++count[pic.At(x, y) & 0x0F];
  int best = 0;
  // The strict comparison settles a tie for the lower colour number: with 0 and 7 at four pixels
  // each, the result is 0.
  for (int c = 1; c < 16; ++c)
    if (count[c] > count[best]) best = c;
  return static_cast<uint8_t>(best);
}

std::string CentredTitle(const std::string& title) {
  // Only the left side is padded: a 4-character title gets 4 blanks and ends at column 8 of 12.
  // Callers clear the rest themselves.
  std::string t = title.substr(0, kIconPictureColumns);
  int pad = (kIconPictureColumns - static_cast<int>(t.size())) / 2;
  return std::string(pad, ' ') + t;
}

}  // namespace

std::array<Cell, kIconPictureColumns * kIconPictureRows> IconCells(const IconPicture& picture) {
  std::array<Cell, kIconPictureColumns * kIconPictureRows> cells{};
  constexpr int halves = kIconPictureRows * 2;
  for (int r = 0; r < kIconPictureRows; ++r)
    for (int c = 0; c < kIconPictureColumns; ++c) {
      // 32 pixels do not divide evenly by 12, so blocks are 2 or 3 pixels wide: columns 0, 1 and 2
      // cover 0-1, 2-4 and 5-7. Each block starts where the last one ended, so no pixel is skipped
      // or counted twice.
      int x0 = c * 32 / kIconPictureColumns, x1 = (c + 1) * 32 / kIconPictureColumns;
      // The same split into 6 half rows: the first cell's top half covers pixel rows 0-4 and its
      // bottom half 5-9.
      int yt0 = (2 * r) * 32 / halves, yt1 = (2 * r + 1) * 32 / halves;
      int yb1 = (2 * r + 2) * 32 / halves;
      uint8_t top = Majority(picture, x0, x1, yt0, yt1);
      uint8_t bottom = Majority(picture, x0, x1, yt1, yb1);
      cells[r * kIconPictureColumns + c] = {0xDF, MakeAttr(top, bottom)};  // ▀
    }
  return cells;
}

IconArea::IconArea(int col, int row, int width, int height, int perRow)
    : SelectableItems(col, row, width, height, perRow) {}

int IconArea::AddIcon(const IconPicture& picture, std::string title, int tag) {
  icons_.push_back({IconCells(picture), std::move(title), tag});
  // The icon is stored first, so ItemCount() already includes it during this call.
  ItemInserted(Count() - 1);
  return Count() - 1;
}

void IconArea::SetIcon(int index, const IconPicture& picture, std::string title) {
  if (index < 0 || index >= Count()) return;
  icons_[index].cells = IconCells(picture);
  icons_[index].title = std::move(title);
  Invalidate();
}

void IconArea::RemoveIcon(int index) {
  if (index < 0 || index >= Count()) return;
  icons_.erase(icons_.begin() + index);
  ItemRemoved(index);
}

void IconArea::ClearIcons() {
  icons_.clear();
  ItemsReset();
}

int IconArea::Tag(int index) const {
  return index >= 0 && index < Count() ? icons_[index].tag : -1;
}

int IconArea::IndexOfTag(int tag) const {
  // With duplicate tags the lowest index wins.
  for (int i = 0; i < Count(); ++i)
    if (icons_[i].tag == tag) return i;
  return -1;
}

const std::string& IconArea::Title(int index) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  return index >= 0 && index < Count() ? icons_[index].title : empty;
}

void IconArea::Press() {
  if (selected_ >= 0 && onOpen) onOpen(selected_);
}

void IconArea::Draw(Painter& p) {
  p.Fill(0, 0, Width(), Height(), ' ', palette::kWindow);
  bool focused = HasFocus();
  // Starts at the first icon of the top visible row. With top_ 2 and 5 per row that is icon 10;
  // icon 11 then lands at row 0, column 13.
  for (int i = top_ * perRow_; i < Count(); ++i) {
    int row = (i / perRow_ - top_) * kIconCellHeight;
    if (row >= Height()) break;
    int col = (i % perRow_) * kIconCellWidth;
    auto& icon = icons_[i];
    for (int r = 0; r < kIconPictureRows; ++r)
      for (int c = 0; c < kIconPictureColumns; ++c) {
        Cell cell = icon.cells[r * kIconPictureColumns + c];
        p.Put(col + c, row + r, cell.ch, cell.attr);
      }
    uint8_t attr = i == selected_ ? (focused ? palette::kListSelected : palette::kListSelectedIdle)
                                  : palette::kWindow;
    // The title has no blanks on its right, so the bar is filled first to highlight the full
    // picture width.
    if (i == selected_) p.Fill(col, row + 3, kIconPictureColumns, 1, ' ', attr);
    const std::string title = CentredTitle(icon.title);
    p.Text(col, row + 3, title, attr);
    if (marked && marked(icon.tag)) {
      // Just before the title, or after one that fills the width.
      const int pad = static_cast<int>(title.find_first_not_of(' '));
      // A 4-character title has 4 blanks before it, so the mark goes in column 3. A 12-character
      // title has none, and the mark takes column 12, the spare one between icons.
      const int at = pad > 0 ? pad - 1 : static_cast<int>(title.size());
      p.Put(col + at, row + 3, 0xFB, i == selected_ ? attr : palette::kLabelHot);  // √
    }
  }
}

bool IconArea::HandleKey(int key) {
  if (icons_.empty()) return false;
  if (key == key::kLeft || key == key::kRight) {
    Select(selected_ + (key == key::kLeft ? -1 : 1));
    return true;
  }
  return HandleMoveKey(key);
}

bool IconArea::HandleMouse(const MouseInput& m) {
  auto indexAt = [&]() {
    // Without the right-hand limit, a click at column 65 with 5 icons per row would count as the
    // first icon of the next row.
    if (m.col < 0 || m.row < 0 || m.col >= perRow_ * kIconCellWidth) return -1;
    int i = (top_ + m.row / kIconCellHeight) * perRow_ + m.col / kIconCellWidth;
    return i < Count() ? i : -1;
  };
  switch (m.action) {
    case MouseAction::Press:
      if (int i = indexAt(); i >= 0) Select(i);
      // A press on an empty place is still handled, but leaves the selection alone.
      return true;
    case MouseAction::DoubleClick:
      if (int i = indexAt(); i >= 0) {
        Select(i);
        Press();
      }
      return true;
    default:
      return ScrollByWheel(m.action, 1);  // an icon row is four cells tall
  }
}

IconView::IconView(int col, int row, std::string caption)
    : Control(col, row, kIconPictureColumns, kIconCellHeight), caption_(std::move(caption)) {}

void IconView::Draw(Painter& p) {
  for (int r = 0; r < kIconPictureRows; ++r)
    for (int c = 0; c < kIconPictureColumns; ++c) {
      Cell cell = cells_[r * kIconPictureColumns + c];
      // Cells start out zeroed, so a view without a picture is drawn as blanks in the window
      // colour.
      p.Put(c, r, cell.ch ? cell.ch : ' ', cell.ch ? cell.attr : palette::kWindow);
    }
  // Padding to the full width overwrites what a longer earlier caption left behind.
  p.TextPadded(0, 3, CentredTitle(caption_), kIconPictureColumns, palette::kWindow);
}

bool IconView::HandleMouse(const MouseInput& m) {
  if (m.action == MouseAction::Press || m.action == MouseAction::DoubleClick) {
    Press();
    return true;
  }
  return false;
}

void IconView::Press() {
  if (onPress) onPress();
}

void IconView::SetPicture(const IconPicture& picture) {
  cells_ = IconCells(picture);
  Invalidate();
}

void IconView::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Invalidate();
}

}  // namespace ui
