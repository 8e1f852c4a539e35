/*
 * Edits a text kept as one byte string, with the cursor as an offset into it. Screen lines are
 * derived on demand by wrapping and stay cached until the text or the width changes. Input either
 * moves the cursor, mostly through PlaceOn, which works in screen lines, or edits the text and
 * then calls Changed, which drops the cached lines, scrolls to the cursor and tells onChange.
 * Input that does not fit ends in Refuse, and where both apply Refuse comes second, because
 * Changed clears the warning it sets.
 */
#include "platform/ui/TextEditor.h"

#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"

namespace ui {
namespace {

// The bytes of the character before `offset` (a "\r\n" break is one character).
size_t BytesBefore(std::string_view text, size_t offset) {
  // Returning early at the start keeps offset - 1 from wrapping around. In "a\r\nb", offset 3
  // gives 2 and offset 1 gives 1.
  if (offset == 0) return 0;
  return offset >= 2 && text[offset - 1] == '\n' && text[offset - 2] == '\r' ? 2 : 1;
}

// The longest start of `text` within `room` bytes that does not split a "\r\n".
size_t FittingPart(std::string_view text, size_t room) {
  if (text.size() <= room) return text.size();
  // Here the text is longer than the room, so text[room] can be read. "ab\r\n" with room 3 would
  // be cut inside the break, so 2 is returned.
  if (room > 0 && text[room - 1] == '\r' && text[room] == '\n') return room - 1;
  return room;
}

}  // namespace

TextEditor::TextEditor(int col, int row, int width, int height, size_t maxLength)
    : Control(col, row, width, height), maxLength_(maxLength) {}

const std::vector<TextLine>& TextEditor::Lines() const {
  // A resize changes the width: the text wraps again.
  if (!layoutValid_ || layoutWidth_ != Width()) {
    lines_ = WrapText(text_, Width());
    layoutWidth_ = Width();
    layoutValid_ = true;
  }
  // This is the cache itself: after an edit, the next call rewrites it under any reference still
  // held.
  return lines_;
}

int TextEditor::LineOf(size_t offset) const {
  const auto& lines = Lines();
  auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                [](size_t o, const TextLine& l) { return o < l.start; });
  return std::max(static_cast<int>(after - lines.begin()) - 1, 0);
}

size_t TextEditor::LineEnd(int line) const {
  const auto& lines = Lines();
  const TextLine& l = lines[static_cast<size_t>(line)];
  size_t end = l.start + l.length;
  bool wrapped = static_cast<size_t>(line) + 1 < lines.size() &&
                 lines[static_cast<size_t>(line) + 1].start == end && l.length > 0;
  return wrapped ? end - 1 : end;
}

int TextEditor::CursorLine() const {
  return LineOf(cursor_);
}

int TextEditor::CursorColumn() const {
  return static_cast<int>(cursor_ - Lines()[static_cast<size_t>(LineOf(cursor_))].start);
}

void TextEditor::PlaceOn(int line, size_t col) {
  const auto& lines = Lines();
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  size_t start = lines[static_cast<size_t>(line)].start;
  // The column is cut before it is added, so callers may pass one far beyond the line.
  cursor_ = start + std::min(col, LineEnd(line) - start);
  KeepCursorVisible();
}

void TextEditor::SetCursorOffset(size_t offset) {
  offset = std::min(offset, text_.size());
  if (offset > 0 && offset < text_.size() && text_[offset - 1] == '\r' && text_[offset] == '\n')
    --offset;  // never inside a line break
  cursor_ = offset;
  KeepCursorVisible();
}

void TextEditor::KeepCursorVisible() {
  ScrollToShow(LineOf(cursor_));
  Invalidate();
}

int TextEditor::ScrollTotal() const {
  return static_cast<int>(Lines().size());
}

void TextEditor::ScrollTo(int top) {
  top_ = ClampTop(top);
  Invalidate();
}

void TextEditor::Changed() {
  // The cached lines must be dropped before KeepCursorVisible, which looks the cursor up in them.
  // onChange runs last and sees the finished state.
  layoutValid_ = false;
  refused_ = false;
  KeepCursorVisible();
  if (onChange) onChange();
}

void TextEditor::Refuse() {
  refused_ = true;
  Beep();
  Invalidate();
}

void TextEditor::SetText(std::string_view text) {
  size_t n = FittingPart(text, maxLength_);
  text_.assign(text.substr(0, n));
  // The old offset could lie past the end of a shorter text, so it is reset before Changed uses
  // it.
  cursor_ = 0;
  top_ = 0;
  Changed();
  if (n < text.size()) Refuse();
}

size_t TextEditor::Append(std::string_view more) {
  size_t n = FittingPart(more, Left());
  text_.append(more.substr(0, n));
  // Unlike Changed, this leaves cursor and scroll position alone, so a reader is not pulled to the
  // end. onChange runs even when nothing fitted.
  layoutValid_ = false;
  refused_ = false;
  Invalidate();
  if (onChange) onChange();
  if (n < more.size()) Refuse();
  return n;
}

bool TextEditor::TypeChar(char ch) {
  // Replacing a character needs no room, so it works at the limit. At a break or at the end of the
  // text the character is inserted instead, which keeps lines from being joined.
  if (overwrite_ && cursor_ < text_.size() && !LineBreakAt(text_, cursor_)) {
    text_[cursor_++] = ch;
    return true;
  }
  if (Left() < 1) return false;
  text_.insert(cursor_++, 1, ch);
  return true;
}

bool TextEditor::TypeBreak() {
  // Both bytes must fit: with one left, a letter is accepted but Enter is refused.
  if (Left() < 2) return false;
  text_.insert(cursor_, "\r\n");
  cursor_ += 2;
  return true;
}

bool TextEditor::HandlePaste(std::string_view text) {
  bool typed = false, refused = false;
  // Stops at the first refusal, so what was typed is an unbroken start of the paste. Changed then
  // runs once for all of it.
  for (size_t i = 0; i < text.size() && !refused; ++i) {
    uint8_t ch = static_cast<uint8_t>(text[i]);
    bool ok = true;
    if (size_t br = LineBreakAt(text, i)) {
      ok = TypeBreak();
      // The loop adds the last step itself. A lone "\n" is stored as "\r\n", so "a\nb" takes four
      // bytes.
      i += br - 1;
    } else if (ch == '\t') {
      ok = TypeChar(' ');
    } else if (ch >= 0x20 && ch != 0x7F) {
      ok = TypeChar(static_cast<char>(ch));
    } else {
      continue;  // other control characters are not text
    }
    typed = typed || ok;
    refused = !ok;
  }
  if (typed) Changed();
  if (refused) Refuse();
  return true;
}

bool TextEditor::HandleKey(int key) {
  const int line = LineOf(cursor_);
  const size_t col = cursor_ - Lines()[static_cast<size_t>(line)].start;
  switch (key) {
    case key::kLeft:
      cursor_ -= BytesBefore(text_, cursor_);
      KeepCursorVisible();
      return true;
    case key::kRight:
      // A break gives its own length; otherwise the comparison gives 1 for a character and 0 at
      // the end.
      cursor_ += std::max<size_t>(LineBreakAt(text_, cursor_), cursor_ < text_.size());
      KeepCursorVisible();
      return true;
    case key::kUp:
      PlaceOn(line - 1, col);
      return true;
    case key::kDown:
      PlaceOn(line + 1, col);
      return true;
    case key::kPageUp:
      // Moving the window along with the cursor keeps the cursor on its row of the window until an
      // end of the text is met.
      top_ = ClampTop(top_ - TextRows());
      PlaceOn(line - TextRows(), col);
      return true;
    case key::kPageDown:
      top_ = ClampTop(top_ + TextRows());
      PlaceOn(line + TextRows(), col);
      return true;
    case key::kHome:
      PlaceOn(line, 0);
      return true;
    case key::kEnd:
      // The text size is at least any line's length, and PlaceOn cuts it to the line's end.
      PlaceOn(line, text_.size());
      return true;
    case key::kCtrlHome:
    case key::kCtrlEnd:
      SetCursorOffset(key == key::kCtrlHome ? 0 : text_.size());
      return true;
    case key::kInsert:
      overwrite_ = !overwrite_;
      Invalidate();
      return true;
    case key::kEnter:
      if (TypeBreak())
        Changed();
      else
        Refuse();
      return true;
    case key::kBackspace:
      if (size_t n = BytesBefore(text_, cursor_)) {
        cursor_ -= n;
        text_.erase(cursor_, n);
        Changed();
      }
      return true;
    case key::kDelete:
      if (cursor_ < text_.size()) {
        text_.erase(cursor_, std::max<size_t>(LineBreakAt(text_, cursor_), 1));
        Changed();
      }
      return true;
    default:
      break;
  }
  uint8_t ch = KeyChar(key);
  // Leaves control codes unused, so the window can act on keys such as Tab.
  if (ch < 0x20 || ch == 0x7F) return false;
  if (TypeChar(static_cast<char>(ch)))
    Changed();
  else
    Refuse();
  return true;
}

bool TextEditor::HandleMouse(const MouseInput& m) {
  switch (m.action) {
    case MouseAction::Press:
    case MouseAction::DoubleClick:
    case MouseAction::Drag:
      // A drag can report places above or left of the control, which count as row or column 0. A
      // press on the status row is used up without moving the cursor.
      if (m.row < TextRows()) PlaceOn(top_ + std::max(m.row, 0), std::max(m.col, 0));
      return true;
    default:
      return ScrollByWheel(m.action, 3);
  }
}

bool TextEditor::CursorAt(int& col, int& row) const {
  int line = LineOf(cursor_);
  if (line < top_ || line >= top_ + TextRows()) return false;
  // After a last line that fills the width the cursor column equals the width; it is shown on the
  // last cell.
  col = std::min(CursorColumn(), Width() - 1);
  row = line - top_;
  return true;
}

void TextEditor::DrawStatus(Painter& p) {
  const int row = TextRows();
  const std::string_view mode = overwrite_ ? " Overwrite" : " Insert";
  p.TextPadded(0, row, mode, Width(), palette::kFieldReadOnly);
  std::string count =
      std::to_string(Left()) + (Left() == 1 ? " character left " : " characters left ");
  // With 65535 left, " Overwrite" and the long count need 10 + 22 = 32 cells; anything narrower
  // gets the short form.
  if (mode.size() + count.size() > static_cast<size_t>(Width()))
    count = "Left: " + std::to_string(Left()) + " ";  // a narrow editor
  int at = std::max(Width() - static_cast<int>(count.size()), 0);
  p.Text(at, row, count, refused_ ? palette::kWarning : palette::kFieldReadOnly);
}

void TextEditor::Draw(Painter& p) {
  const auto& lines = Lines();
  uint8_t attr = HasFocus() ? palette::kFieldFocused : palette::kField;
  for (int r = 0; r < TextRows(); ++r) {
    size_t i = static_cast<size_t>(top_ + r);
    std::string_view s;
    if (i < lines.size()) s = std::string_view(text_).substr(lines[i].start, lines[i].length);
    p.TextPadded(0, r, s, Width(), attr);
  }
  // A control one row high gives that row to the text and has no status row.
  if (Height() > 1) DrawStatus(p);
}

}  // namespace ui
