// One-line fields: text with maximum length, case conversion, password masking and an
// optional edit mask; integer field with a range; date and time fields.
//
// Edit mask: `pattern` has one letter per position: 'N' a digit, 'A' a letter, 'X' any
// character, 'L' a literal taken from `picture` at that position. Typing fills the free
// positions in order and skips literals; Text() gives every position (blank when not
// typed), Digits() the typed characters only.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

enum InputFlags : unsigned {
  kUpperCase = 1u << 0,          // typed letters become upper case
  kBlankToUnderscore = 1u << 1,  // a typed blank becomes "_"
  kPassword = 1u << 2,           // shown as '*'
  kReadOnly = 1u << 3,           // display only, not focusable
  kDigitsOnly = 1u << 4,
};

struct EditMask {
  std::string pattern;  // e.g. "NNLNNLNN"
  std::string picture;  // e.g. "  /  /  "
  bool Empty() const { return pattern.empty(); }
};

class InputLine : public Control {
 public:
  // width: cells shown; maxLength: characters kept (the text scrolls when longer).
  InputLine(int col, int row, int width, int maxLength, unsigned flags = 0);
  void Draw(Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const MouseInput& m) override;
  bool Focusable() const override { return Enabled() && !(flags_ & kReadOnly); }
  bool IsTextInput() const override { return true; }
  bool CursorAt(int& col, int& row) const override;
  void OnFocus() override;
  void OnBlur() override;

  void SetMask(EditMask mask);
  const std::string& Text() const { return text_; }
  // Sets the text as given, cut to the maximum length (case conversion applies to typing).
  void SetText(std::string text);
  // With a mask: the typed characters only, without literals and blanks.
  std::string Digits() const;
  void SetDigits(std::string_view chars);
  int MaxLength() const { return maxLength_; }
  unsigned Flags() const { return flags_; }
  void SetFlags(unsigned flags) {
    flags_ = flags;
    Invalidate();
  }
  int CursorPos() const { return cursor_; }
  // The whole text is selected (after the field got the focus): typing replaces it, a
  // deleting key clears it, a movement keeps it and ends the selection.
  bool Selected() const { return selected_; }

  // Runs after every change of the text by the user.
  std::function<void()> onChange;

 protected:
  // Filters a typed character: the character to insert, or -1 to refuse it.
  virtual int Accept(uint8_t ch) const;
  // Whether the text may become `candidate` (integer fields check their range here).
  virtual bool AcceptText(const std::string&) const { return true; }
  bool InsertChar(uint8_t ch);

 private:
  bool HandleMaskKey(int key);
  // The first position at or after `pos` that the mask lets the user type into
  // (the maximum length when there is none).
  int EditableFrom(int pos) const;
  void FixScroll();

  int maxLength_;
  unsigned flags_;
  std::string text_;
  EditMask mask_;
  int cursor_ = 0;
  int scroll_ = 0;
  bool selected_ = false;
  bool freshFocus_ = false;  // the click that gave the focus keeps the selection
};

// A number field limited to [min, max]: keys that would leave the range are refused;
// leaving the field with a number below min (or empty) is refused too.
class IntegerField : public InputLine {
 public:
  IntegerField(int col, int row, int width, long min, long max);
  long Value() const;
  void SetValue(long v);
  long Min() const { return min_; }
  long Max() const { return max_; }
  bool CanLeave() override;

 protected:
  int Accept(uint8_t ch) const override;
  bool AcceptText(const std::string& candidate) const override;

 private:
  long min_, max_;
};

// Date "  /  /  " and time "  :  " fields: the masks NNLNNLNN and NNLNN.
class DateField : public InputLine {
 public:
  DateField(int col, int row, int width, unsigned flags = 0);
};
class TimeField : public InputLine {
 public:
  TimeField(int col, int row, int width, unsigned flags = 0);
};

}  // namespace ui
