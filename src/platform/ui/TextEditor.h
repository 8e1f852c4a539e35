// A text editor control: a multi-line text with a length limit, wrapped at the control's
// width as it is typed, with a status row at the bottom ("Insert"/"Overwrite" and the
// characters left). Line breaks are stored as "\r\n" (two of the characters counted).
//
// Keys: the arrows, Home/End (screen line), Ctrl+Home/Ctrl+End (text), PgUp/PgDn, Insert
// (insert or overwrite), Enter, Backspace and Delete (they join lines at a break). A click
// places the cursor; the wheel and a linked ScrollBar scroll. A paste is taken as typed.
// Whatever would pass the limit is refused: nothing of it is cut in silently, the bell
// sounds once and the count shows in the warning colour until the text changes again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ScrollBar.h"
#include "platform/ui/TextWrap.h"

namespace ui {

class TextEditor : public Control, public Scrollable {
 public:
  TextEditor(int col, int row, int width, int height, size_t maxLength);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  bool HandlePaste(std::string_view text) override;
  bool Focusable() const override { return Enabled(); }
  bool IsTextInput() const override { return true; }
  bool CursorAt(int& col, int& row) const override;

  const std::string& Text() const { return text_; }
  // Replaces the text; what passes the limit is left out and counted as refused.
  void SetText(std::string_view text);
  // Appends at the end as much as fits (a line break is never split); returns the bytes
  // taken. Any rest is refused as typing would be.
  size_t Append(std::string_view more);
  size_t MaxLength() const { return maxLength_; }
  size_t Left() const { return maxLength_ - text_.size(); }
  // Whether the last input met the limit (the count shows the warning colour).
  bool Refused() const { return refused_; }
  bool Overwrite() const { return overwrite_; }
  size_t CursorOffset() const { return cursor_; }
  void SetCursorOffset(size_t offset);
  // The cursor as screen line and column within the text (not the window).
  int CursorLine() const;
  int CursorColumn() const;

  int ScrollTotal() const override;
  int ScrollVisible() const override { return TextRows(); }
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override;

  std::function<void()> onChange;

 private:
  int TextRows() const { return std::max(Height() - 1, 1); }
  const std::vector<TextLine>& Lines() const;
  int LineOf(size_t offset) const;
  // Where the cursor may stand on a screen line: a wrapped line ends before its last
  // character (the next line starts there), the last line of a paragraph after it.
  size_t LineEnd(int line) const;
  void PlaceOn(int line, size_t col);
  void KeepCursorVisible();
  // Types one character or a line break; false when the limit refuses it.
  bool TypeChar(char ch);
  bool TypeBreak();
  void Refuse();
  void Changed();
  void DrawStatus(Painter& p);

  std::string text_;
  size_t maxLength_;
  size_t cursor_ = 0;
  int top_ = 0;
  bool overwrite_ = false;
  bool refused_ = false;
  mutable std::vector<TextLine> lines_;
  mutable bool layoutValid_ = false;
  mutable int layoutWidth_ = 0;
};

}  // namespace ui
