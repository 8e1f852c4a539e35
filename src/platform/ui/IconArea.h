// Icons: a 32 x 32 picture of PC colours shown in text cells as 12 x 3 half-block cells,
// with a title of up to 12 characters centred under it. IconArea lays icons out in cells
// of 13 x 4, `perRow` to a row, and scrolls by rows; IconView shows one picture alone.
#pragma once

#include <array>
#include <vector>

#include "platform/ui/SelectableItems.h"

namespace ui {

struct IconPicture {
  std::array<uint8_t, 32 * 32> pixels{};  // PC colour 0..15, row by row
  uint8_t At(int x, int y) const { return pixels[y * 32 + x]; }
  void Set(int x, int y, uint8_t colour) { pixels[y * 32 + x] = colour & 0x0F; }
};

constexpr int kIconCellWidth = 13;
constexpr int kIconCellHeight = 4;
constexpr int kIconPictureColumns = 12;
constexpr int kIconPictureRows = 3;

// The text rendition of a picture: 12 x 3 cells, each an upper half block whose
// foreground is the top half's colour and background the bottom half's (the most
// frequent colour of the pixels each half covers).
std::array<Cell, kIconPictureColumns * kIconPictureRows> IconCells(const IconPicture& picture);

class IconArea : public SelectableItems {
 public:
  IconArea(int col, int row, int width, int height, int perRow = 5);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;  // opens the selected icon

  // Adds at the end; `tag` is the caller's number for it (e.g. a slot). Returns the index.
  int AddIcon(const IconPicture& picture, std::string title, int tag);
  void SetIcon(int index, const IconPicture& picture, std::string title);
  void RemoveIcon(int index);
  void ClearIcons();
  int Count() const { return static_cast<int>(icons_.size()); }
  int Tag(int index) const;
  int IndexOfTag(int tag) const;  // -1 when absent
  const std::string& Title(int index) const;

  int ScrollVisible() const override { return Height() / kIconCellHeight; }

  std::function<void(int index)> onOpen;  // double click, Enter
  // Asked at every drawing: a mark (a check) shows beside the title of the icons whose
  // tag it answers true for.
  std::function<bool(int tag)> marked;

 private:
  struct Icon {
    std::array<Cell, kIconPictureColumns * kIconPictureRows> cells;
    std::string title;
    int tag;
  };
  int ItemCount() const override { return Count(); }
  std::vector<Icon> icons_;
};

// One picture with its caption underneath (13 x 4); pressing it runs onPress.
class IconView : public Control {
 public:
  IconView(int col, int row, std::string caption);
  void Draw(Painter& p) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;
  void SetPicture(const IconPicture& picture);
  void SetCaption(std::string caption);
  std::function<void()> onPress;

 private:
  std::array<Cell, kIconPictureColumns * kIconPictureRows> cells_{};
  std::string caption_;
};

}  // namespace ui
