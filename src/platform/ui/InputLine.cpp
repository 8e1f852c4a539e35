/*
 * Holds one line of editable text with a cursor, a horizontal scroll offset and a select-all
 * state, and builds integer, date and time fields on it. A key first settles the selection, then
 * goes to the mask handler if a mask is set, then to character insertion, and last to the plain
 * editing keys. A typed character passes two filters: Accept may change or refuse the single byte,
 * AcceptText judges the whole text that would result. Under a mask the text keeps the length of
 * the pattern, and a position counts as typed when it differs from the picture.
 */
#include "platform/ui/InputLine.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ui/Keys.h"

namespace ui {
namespace {

bool IsEditable(char p) {
  return p != 'L';
}

uint8_t Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace

InputLine::InputLine(int col, int row, int width, int maxLength, unsigned flags)
    : Control(col, row, width, 1), maxLength_(std::max(maxLength, 0)), flags_(flags) {}

// The picture is padded with blanks because the other methods index pattern and picture with the
// same position. The pattern length replaces the maximum length given to the constructor.
void InputLine::SetMask(EditMask mask) {
  mask_ = std::move(mask);
  if (mask_.picture.size() < mask_.pattern.size()) mask_.picture.resize(mask_.pattern.size(), ' ');
  maxLength_ = static_cast<int>(mask_.pattern.size());
  text_ = mask_.picture.substr(0, mask_.pattern.size());
  cursor_ = EditableFrom(0);
  Invalidate();
}

void InputLine::SetText(std::string text) {
  // A text as long as the pattern is taken position by position, with literals restored from the
  // picture: "12-31-24" becomes "12/31/24" in a date field. Another length, such as "123124", is
  // spread over the free positions by SetDigits. SetDigits calls back here only without a mask, so
  // the two cannot loop.
  if (!mask_.Empty()) {
    if (text.size() == mask_.pattern.size()) {
      for (size_t i = 0; i < text.size(); ++i)
        text_[i] = IsEditable(mask_.pattern[i]) ? text[i] : mask_.picture[i];
    } else {
      SetDigits(text);
    }
  } else {
    if (static_cast<int>(text.size()) > maxLength_) text.resize(maxLength_);
    text_ = std::move(text);
    cursor_ = static_cast<int>(text_.size());
  }
  FixScroll();
  Invalidate();
}

// A typed character equal to the picture at its position, such as a blank in a date field, is left
// out.
std::string InputLine::Digits() const {
  if (mask_.Empty()) return text_;
  std::string out;
  for (size_t i = 0; i < text_.size(); ++i)
    if (IsEditable(mask_.pattern[i]) && text_[i] != mask_.picture[i]) out += text_[i];
  return out;
}

void InputLine::SetDigits(std::string_view chars) {
  if (mask_.Empty()) {
    SetText(std::string(chars));
    return;
  }
  // Starting from the bare picture leaves unfilled positions blank; characters beyond the last
  // free position are dropped.
  text_ = mask_.picture.substr(0, mask_.pattern.size());
  size_t k = 0;
  for (size_t i = 0; i < text_.size() && k < chars.size(); ++i)
    if (IsEditable(mask_.pattern[i])) text_[i] = chars[k++];
  cursor_ = 0;
  Invalidate();
}

// The digit test comes before the blank conversion, so with both flags set a blank is refused and
// never becomes "_". Bytes from 0x80 up pass unchanged, as Upper converts only a to z.
int InputLine::Accept(uint8_t ch) const {
  if (ch < 0x20 || ch == 0x7F) return -1;
  if ((flags_ & kDigitsOnly) && !(ch >= '0' && ch <= '9')) return -1;
  if ((flags_ & kBlankToUnderscore) && ch == ' ') return '_';
  if (flags_ & kUpperCase) return Upper(ch);
  return ch;
}

// The change is tried on a copy, so a refusal by AcceptText leaves text and cursor as they were.
bool InputLine::InsertChar(uint8_t typed) {
  int ch = Accept(typed);
  if (ch < 0) return false;
  if (!mask_.Empty()) {
    // The cursor may stand on a literal, for example after Delete or SetDigits, so the next free
    // position is looked up first. Reaching maxLength_ means none is left.
    int pos = EditableFrom(cursor_);
    if (pos >= maxLength_) return false;
    char kind = mask_.pattern[pos];
    bool digit = ch >= '0' && ch <= '9';
    // Bytes from 0x80 up count as letters, which lets accented characters into 'A' positions.
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 0x80;
    if ((kind == 'N' && !digit) || (kind == 'A' && !letter)) return false;
    std::string candidate = text_;
    candidate[pos] = static_cast<char>(ch);
    if (!AcceptText(candidate)) return false;
    text_ = candidate;
    cursor_ = EditableFrom(pos + 1);
    return true;
  }
  if (static_cast<int>(text_.size()) >= maxLength_) return false;
  std::string candidate = text_;
  candidate.insert(candidate.begin() + cursor_, static_cast<char>(ch));
  if (!AcceptText(candidate)) return false;
  text_ = candidate;
  ++cursor_;
  return true;
}

// Returns true for a key it used, and false to let HandleKey try the key as a character. Cases
// that break report a change; pure cursor moves return before that.
bool InputLine::HandleMaskKey(int key) {
  auto prevEditable = [this](int from) {
    int p = from - 1;
    while (p >= 0 && !IsEditable(mask_.pattern[p])) --p;
    return p;
  };
  switch (key) {
    case key::kBackspace: {
      // The search skips literals: with the cursor at 3 in "NNLNNLNN", it passes the literal at 2
      // and clears position 1.
      int p = prevEditable(cursor_);
      if (p < 0) return true;
      // The picture character is put back instead of erasing, since an erase would shift the
      // literals and shorten the text.
      text_[p] = mask_.picture[p];
      cursor_ = p;
      break;
    }
    case key::kDelete:
      if (cursor_ < maxLength_) text_[cursor_] = mask_.picture[cursor_];
      break;
    case key::kLeft:
      if (int p = prevEditable(cursor_); p >= 0) cursor_ = p;
      return true;
    case key::kRight:
      if (cursor_ < maxLength_) cursor_ = EditableFrom(cursor_ + 1);
      return true;
    case key::kHome:
      cursor_ = EditableFrom(0);
      return true;
    case key::kEnd:
      cursor_ = maxLength_;
      return true;
    default:
      return false;
  }
  if (onChange) onChange();
  return true;
}

bool InputLine::HandleKey(int key) {
  freshFocus_ = false;
  if (selected_) {
    selected_ = false;
    Invalidate();
    const uint8_t typed = KeyChar(key);
    // A character that Accept refuses only ends the selection and leaves the text standing.
    const bool replaces =
        typed >= 0x20 && typed != 0x7F && key != key::kEnter && Accept(typed) >= 0;
    if (replaces || key == key::kBackspace || key == key::kDelete) {
      const std::string before = text_;
      if (mask_.Empty()) {
        text_.clear();
      } else {
        text_ = mask_.picture.substr(0, mask_.pattern.size());
      }
      cursor_ = mask_.Empty() ? 0 : EditableFrom(0);
      scroll_ = 0;
      // A deleting key has done its work by emptying the text, so it returns here. A replacing
      // character goes on to the insertion below, into the emptied field.
      if (!replaces) {
        if (onChange && text_ != before) onChange();
        return true;
      }
    }
  }
  if (!mask_.Empty() && HandleMaskKey(key)) return true;
  uint8_t ch = KeyChar(key);
  if (ch >= 0x20 && ch != 0x7F && key != key::kEnter) {
    if (InsertChar(ch)) {
      FixScroll();
      if (onChange) onChange();
    }
    return true;  // a refused character is still the field's
  }
  if (!mask_.Empty()) return false;
  int len = static_cast<int>(text_.size());
  switch (key) {
    case key::kBackspace:
      if (cursor_ > 0) {
        text_.erase(cursor_ - 1, 1);
        --cursor_;
        if (onChange) onChange();
      }
      break;
    case key::kDelete:
      if (cursor_ < len) {
        text_.erase(cursor_, 1);
        if (onChange) onChange();
      }
      break;
    case key::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case key::kRight:
      if (cursor_ < len) ++cursor_;
      break;
    case key::kHome:
      cursor_ = 0;
      break;
    case key::kEnd:
      cursor_ = len;
      break;
    default:
      return false;
  }
  FixScroll();
  Invalidate();
  return true;
}

bool InputLine::HandleMouse(const MouseInput& m) {
  if (m.action != MouseAction::Press && m.action != MouseAction::DoubleClick) return false;
  // OnFocus sets both flags, so the first click after it keeps the selection, and the next one
  // places the cursor.
  if (freshFocus_ && selected_) {
    freshFocus_ = false;
    return true;
  }
  freshFocus_ = false;
  if (selected_) {
    selected_ = false;
    Invalidate();
  }
  int pos = scroll_ + m.col;
  cursor_ = std::clamp(pos, 0, static_cast<int>(text_.size()));
  if (!mask_.Empty()) cursor_ = EditableFrom(cursor_);
  FixScroll();
  return true;
}

void InputLine::OnBlur() {
  selected_ = freshFocus_ = false;
  Invalidate();
}

// Digits() is tested instead of the text because an untouched mask field still holds its blanks
// and literals.
void InputLine::OnFocus() {
  // A field the user enters shows its text selected, so typing replaces it.
  selected_ = !(flags_ & kReadOnly) && !Digits().empty() && Enabled();
  freshFocus_ = selected_;
  Invalidate();
  if (mask_.Empty()) {
    cursor_ = static_cast<int>(text_.size());
  } else {
    // Continue after the last typed position.
    int last = -1;
    for (int i = 0; i < maxLength_; ++i)
      if (IsEditable(mask_.pattern[i]) && text_[i] != mask_.picture[i]) last = i;
    // In a date field "12/  /  " gives last = 1, and the search from 2 skips the literal to put
    // the cursor at 3. With nothing typed it starts from 0.
    cursor_ = EditableFrom(last + 1);
  }
  FixScroll();
}

// Needs a mask, because it indexes the pattern for positions below maxLength_.
int InputLine::EditableFrom(int pos) const {
  while (pos < maxLength_ && !IsEditable(mask_.pattern[pos])) ++pos;
  return pos;
}

// Keeps the cursor within the visible cells. With width 10, scroll 0 and cursor 12, the scroll
// becomes 3 and the cursor shows in the last cell.
void InputLine::FixScroll() {
  int w = std::max(Width(), 1);
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + w) scroll_ = cursor_ - w + 1;
  if (scroll_ < 0) scroll_ = 0;
}

bool InputLine::CursorAt(int& col, int& row) const {
  if (flags_ & kReadOnly) return false;
  col = std::min(cursor_ - scroll_, Width() - 1);
  row = 0;
  return true;
}

void InputLine::Draw(Painter& p) {
  uint8_t attr = (flags_ & kReadOnly) ? palette::kFieldReadOnly
                 : HasFocus()         ? palette::kFieldFocused
                                      : palette::kField;
  // The start is limited to the text size because substr throws when it lies beyond the end.
  std::string shown = text_.substr(std::min(static_cast<size_t>(scroll_), text_.size()));
  if (flags_ & kPassword) std::fill(shown.begin(), shown.end(), '*');
  if (selected_ && HasFocus()) {
    // The selection in inverse colours, the rest of the field as usual.
    const int n = std::min(static_cast<int>(shown.size()), Width());
    p.TextPadded(0, 0, "", Width(), attr);
    p.TextPadded(0, 0, shown.substr(0, static_cast<size_t>(n)), n, palette::kFieldSelected);
    return;
  }
  p.TextPadded(0, 0, shown, Width(), attr);
}

// ---- IntegerField ----

namespace {
// Counts the digits of the bound with the larger magnitude, plus one for a sign: -5 to 100 gives 3
// + 1 = 4.
int DigitsFor(long min, long max) {
  long big = std::max(std::labs(min), std::labs(max));
  int n = 1;
  while (big >= 10) {
    big /= 10;
    ++n;
  }
  return n + (min < 0 ? 1 : 0);
}
}  // namespace

IntegerField::IntegerField(int col, int row, int width, long min, long max)
    : InputLine(col, row, width, DigitsFor(min, max)), min_(min), max_(max) {}

// An empty field or a lone "-" reads as the minimum.
long IntegerField::Value() const {
  if (Text().empty() || Text() == "-") return min_;
  return std::strtol(Text().c_str(), nullptr, 10);
}

void IntegerField::SetValue(long v) {
  SetText(std::to_string(std::clamp(v, min_, max_)));
}

int IntegerField::Accept(uint8_t ch) const {
  if (ch >= '0' && ch <= '9') return ch;
  if (ch == '-' && min_ < 0) return ch;
  return -1;
}

// A lone "-" must pass, or no negative number could be started; elsewhere than in front it is
// refused.
bool IntegerField::AcceptText(const std::string& candidate) const {
  if (candidate == "-") return true;
  if (candidate.find('-', 1) != std::string::npos) return false;
  char* end = nullptr;
  long v = std::strtol(candidate.c_str(), &end, 10);
  if (*end != '\0') return false;
  // Refuse what cannot get back into the range by typing more digits.
  if (v > max_) return false;
  if (v < 0 && v < min_) return false;
  return true;
}

// Applies the lower bound that typing leaves open, then lets the base class decide as well.
bool IntegerField::CanLeave() {
  if (Text().empty() || Text() == "-") return false;
  long v = std::strtol(Text().c_str(), nullptr, 10);
  if (v < min_ || v > max_) return false;
  return InputLine::CanLeave();
}

// The mask checks only the kind of character, so "99/99/99" can be typed.
DateField::DateField(int col, int row, int width, unsigned flags)
    : InputLine(col, row, width, 8, flags) {
  SetMask({"NNLNNLNN", "  /  /  "});
}

TimeField::TimeField(int col, int row, int width, unsigned flags)
    : InputLine(col, row, width, 5, flags) {
  SetMask({"NNLNN", "  :  "});
}

}  // namespace ui
