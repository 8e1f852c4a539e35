/*
 * Shows and edits wrapped text kept as one byte string, with cursor_ as a byte offset into it and
 * top_ as the first line shown. The wrapped lines are start and length ranges into text_, rebuilt
 * by Layout on demand, so a change to text_ must clear layoutValid_ and code must go through
 * Layout before it indexes lines_. Editing keys change text_ or cursor_ and then scroll the cursor
 * into view; in read-only mode the keys scroll instead, and the cursor follows the view.
 */
#include "platform/ui/TextArea.h"

#include <algorithm>

#include "platform/ui/Keys.h"

namespace ui {
TextArea::TextArea(int col, int row, int width, int height, size_t maxLength, bool readOnly)
    : Control(col, row, width, height), maxLength_(maxLength), readOnly_(readOnly) {}

// Text beyond maxLength_ is cut off silently. Neither this nor Append calls onChange, which is
// kept for edits by key.
void TextArea::SetText(std::string text) {
  if (text.size() > maxLength_) text.resize(maxLength_);
  text_ = std::move(text);
  cursor_ = 0;
  top_ = 0;
  layoutValid_ = false;
  Invalidate();
}

// Returns how many bytes were taken: with a limit of 100 and 95 held, 8 more bytes add 5. The
// cursor and top_ stay where they are.
size_t TextArea::Append(std::string_view more) {
  size_t room = maxLength_ > text_.size() ? maxLength_ - text_.size() : 0;
  size_t n = std::min(room, more.size());
  text_.append(more.substr(0, n));
  layoutValid_ = false;
  Invalidate();
  return n;
}

void TextArea::SetCursorOffset(size_t offset) {
  cursor_ = std::min(offset, text_.size());
  KeepCursorVisible();
}

void TextArea::Layout() const {
  // A resize changes the width: the text wraps again.
  if (layoutValid_ && layoutWidth_ == Width()) return;
  // Callers index lines_ without an emptiness check, so they rely on at least one line even for an
  // empty text.
  lines_ = WrapText(text_, Width());
  layoutWidth_ = Width();
  layoutValid_ = true;
}

int TextArea::ScrollTotal() const {
  Layout();
  return static_cast<int>(lines_.size());
}

void TextArea::ScrollTo(int top) {
  top_ = ClampTop(top);
  if (readOnly_) {
    // Keep the cursor on a shown line so a pick works on what is visible.
    Layout();
    int line = LineOfOffset(cursor_);
    if (line < top_ || line >= top_ + Height())
      cursor_ = lines_[std::min(static_cast<size_t>(top_), lines_.size() - 1)].start;
  }
  Invalidate();
}

int TextArea::LineOfOffset(size_t offset) const {
  Layout();
  int line = 0;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].start <= offset) line = static_cast<int>(i);
  return line;
}

void TextArea::KeepCursorVisible() {
  ScrollToShow(LineOfOffset(cursor_));
}

// CR LF counts as one step, so Left and Backspace take the pair whole: in "a\r\nb" offset 3 gives
// 2. At the start it gives 0, and the callers do nothing.
size_t TextArea::BytesBefore(size_t offset) const {
  if (offset == 0) return 0;
  return offset >= 2 && text_[offset - 1] == '\n' && text_[offset - 2] == '\r' ? 2 : 1;
}

size_t TextArea::BytesAfter(size_t offset) const {
  if (offset >= text_.size()) return 0;
  return text_[offset] == '\r' && offset + 1 < text_.size() && text_[offset + 1] == '\n' ? 2 : 1;
}

bool TextArea::CursorAt(int& col, int& row) const {
  if (readOnly_) return false;
  int line = LineOfOffset(cursor_);
  if (line < top_ || line >= top_ + Height()) return false;
  // The offset just behind a full line would fall outside the area; at width 20, offset 20 is
  // shown in column 19.
  col = std::min(static_cast<int>(cursor_ - lines_[line].start), Width() - 1);
  row = line - top_;
  return true;
}

void TextArea::Draw(Painter& p) {
  Layout();
  uint8_t attr =
      readOnly_ ? palette::kList : (HasFocus() ? palette::kFieldFocused : palette::kField);
  for (int r = 0; r < Height(); ++r) {
    size_t i = static_cast<size_t>(top_ + r);
    std::string_view s;
    if (i < lines_.size()) s = std::string_view(text_).substr(lines_[i].start, lines_[i].length);
    p.TextPadded(0, r, s, Width(), attr);
  }
}

void TextArea::MoveVertical(int delta) {
  Layout();
  int line = LineOfOffset(cursor_);
  size_t col = cursor_ - lines_[line].start;
  int target = std::clamp(line + delta, 0, static_cast<int>(lines_.size()) - 1);
  // A shorter target line pulls the cursor to its end: from column 12 to a line of length 5 gives
  // 5. The old column is not remembered for the next move.
  cursor_ = lines_[target].start + std::min(col, lines_[target].length);
  KeepCursorVisible();
}

void TextArea::Press() {
  if (onPick) onPick(cursor_);
}

bool TextArea::HandleKey(int key) {
  if (readOnly_) {
    switch (key) {
      case key::kUp:
        ScrollTo(top_ - 1);
        return true;
      case key::kDown:
        ScrollTo(top_ + 1);
        return true;
      case key::kPageUp:
        ScrollTo(top_ - Height());
        return true;
      case key::kPageDown:
        ScrollTo(top_ + Height());
        return true;
      case key::kHome:
      case key::kCtrlHome:
        ScrollTo(0);
        return true;
      case key::kEnd:
      case key::kCtrlEnd:
        // One past the last line; ScrollTo relies on ClampTop to bring it into range.
        ScrollTo(ScrollTotal());
        return true;
      case key::kEnter:
        Press();
        return true;
      default:
        return false;
    }
  }
  // Runs after text_ and cursor_ are both updated. The layout is dropped first so that the scroll
  // works on the new wrapping, and onChange comes last to see the finished state.
  auto changed = [this] {
    layoutValid_ = false;
    KeepCursorVisible();
    if (onChange) onChange();
  };
  uint8_t ch = KeyChar(key);
  switch (key) {
    case key::kEnter:
      // Both bytes must fit or neither goes in; the key counts as handled either way.
      if (text_.size() + 2 <= maxLength_) {
        text_.insert(cursor_, "\r\n");
        cursor_ += 2;
        changed();
      }
      return true;
    case key::kBackspace:
      if (size_t n = BytesBefore(cursor_)) {
        text_.erase(cursor_ - n, n);
        cursor_ -= n;
        changed();
      }
      return true;
    case key::kDelete:
      if (size_t n = BytesAfter(cursor_)) {
        text_.erase(cursor_, n);
        changed();
      }
      return true;
    case key::kLeft:
      cursor_ -= BytesBefore(cursor_);
      KeepCursorVisible();
      return true;
    case key::kRight:
      cursor_ += BytesAfter(cursor_);
      KeepCursorVisible();
      return true;
    case key::kUp:
      MoveVertical(-1);
      return true;
    case key::kDown:
      MoveVertical(1);
      return true;
    case key::kPageUp:
      MoveVertical(-Height());
      return true;
    case key::kPageDown:
      MoveVertical(Height());
      return true;
    case key::kHome: {
      Layout();
      cursor_ = lines_[LineOfOffset(cursor_)].start;
      KeepCursorVisible();
      return true;
    }
    case key::kEnd: {
      Layout();
      auto& l = lines_[LineOfOffset(cursor_)];
      cursor_ = l.start + l.length;
      KeepCursorVisible();
      return true;
    }
    case key::kCtrlHome:
      cursor_ = 0;
      KeepCursorVisible();
      return true;
    case key::kCtrlEnd:
      cursor_ = text_.size();
      KeepCursorVisible();
      return true;
    default:
      break;
  }
  // Control codes, 0x7F and Tab are left to the caller. A printable character is claimed even when
  // the text is full, and then changes nothing.
  if (ch >= 0x20 && ch != 0x7F && key != key::kTab) {
    if (text_.size() < maxLength_) {
      text_.insert(cursor_, 1, static_cast<char>(ch));
      ++cursor_;
      changed();
    }
    return true;
  }
  return false;
}

bool TextArea::HandleMouse(const MouseInput& m) {
  switch (m.action) {
    case MouseAction::Press:
    case MouseAction::DoubleClick: {
      Layout();
      size_t line =
          static_cast<size_t>(std::clamp(top_ + m.row, 0, static_cast<int>(lines_.size()) - 1));
      // A click below the text lands on the last line, and one to the right of a line lands at its
      // end.
      cursor_ = lines_[line].start +
                std::min(static_cast<size_t>(std::max(m.col, 0)), lines_[line].length);
      if (!readOnly_) KeepCursorVisible();
      // The cursor is already set, so the hook gets the clicked offset. A single press picks in
      // read-only mode; while editing it only places the cursor, and a pick needs a double click.
      if (onPick && (readOnly_ || m.action == MouseAction::DoubleClick)) onPick(cursor_);
      return true;
    }
    default:
      return ScrollByWheel(m.action, 3);
  }
}

}  // namespace ui
