// A multi-line text, read-only (a viewer) or editable, with a maximum length. Lines are
// wrapped at the width for display; "\r\n", "\r" and "\n" each end a line, and Enter
// inserts "\r\n". The text cursor is an offset into the text.
#pragma once

#include <vector>

#include "platform/ui/ScrollBar.h"
#include "platform/ui/TextWrap.h"

namespace ui {

class TextArea : public Control, public Scrollable {
 public:
  TextArea(int col, int row, int width, int height, size_t maxLength = 65535,
           bool readOnly = false);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  void Press() override;
  bool Focusable() const override { return Enabled(); }
  bool IsTextInput() const override { return !readOnly_; }
  bool CursorAt(int& col, int& row) const override;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);  // cut to the maximum length
  // Appends as much as fits; returns the bytes appended.
  size_t Append(std::string_view more);
  size_t MaxLength() const { return maxLength_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r) {
    readOnly_ = r;
    Invalidate();
  }
  size_t CursorOffset() const { return cursor_; }
  void SetCursorOffset(size_t offset);

  int ScrollTotal() const override;
  int ScrollVisible() const override { return Height(); }
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override;

  std::function<void()> onChange;
  // A click (or Enter/Space in a read-only area) at a text offset, e.g. to pick a word.
  std::function<void(size_t offset)> onPick;

 private:
  void Layout() const;
  int LineOfOffset(size_t offset) const;
  void KeepCursorVisible();
  // The bytes of the character before / after an offset (a line break "\r\n" is one).
  size_t BytesBefore(size_t offset) const;
  size_t BytesAfter(size_t offset) const;
  void MoveVertical(int delta);

  std::string text_;
  size_t maxLength_;
  bool readOnly_;
  size_t cursor_ = 0;
  int top_ = 0;
  mutable std::vector<TextLine> lines_;
  mutable bool layoutValid_ = false;
  mutable int layoutWidth_ = 0;
};

}  // namespace ui
