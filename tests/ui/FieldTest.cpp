// Text, masked, integer, date and time fields, and leave checks.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

// A window with one field under test, a second field and a button.
template <class F>
struct FieldWindow : Window {
  template <class... A>
  explicit FieldWindow(A... a) : Window(5, 3, 60, 10, "Fields") {
    label = Add<Label>(0, 0, "~Name");
    field = Add<F>(a...);
    other = Add<InputLine>(10, 3, 10, 10);
    button = Add<Button>(1, 5, 8, "~Go", [this] { ++presses; });
    SetDefaultControl(field);
  }
  Label* label;
  F* field;
  InputLine* other;
  Button* button;
  int presses = 0;
};

struct TypedCase {
  const char* name;
  int width, maxLength;
  unsigned flags;
  const char* typed;
  const char* text;   // Text() after typing
  const char* shown;  // the field's cells
};

TEST(Fields, TypingWithCaseLengthAndMasking) {
  const TypedCase cases[] = {
      {"as typed", 10, 20, 0, "Hello", "Hello", "Hello     "},
      {"upper case", 10, 20, kUpperCase, "c:\\dl", "C:\\DL", "C:\\DL     "},
      {"blank to underscore", 3, 1, kUpperCase | kBlankToUnderscore, " ", "_", "_  "},
      {"maximum length", 8, 4, 0, "abcdefg", "abcd", "abcd    "},
      {"password", 13, 12, kUpperCase | kPassword, "secret", "SECRET", "******       "},
      {"scrolls when longer than wide", 5, 10, 0, "abcdefgh", "abcdefgh", "efgh "},
      {"digits only", 6, 6, kDigitsOnly, "1a2b3", "123", "123   "},
  };
  for (auto& c : cases) {
    TestScreen ts;
    auto* w = ts.Windows().Open<FieldWindow<InputLine>>(10, 0, c.width, c.maxLength, c.flags);
    ts.Run();
    ts.Type(c.typed);
    ts.Run();
    EXPECT_EQ(w->field->Text(), c.text) << c.name;
    EXPECT_EQ(ts.Text({16, 4, c.width, 1}), std::string(c.shown) + "\n") << c.name;
  }
}

TEST(Fields, EditingKeysAndCursor) {
  TestScreen ts;
  auto* w = ts.Windows().Open<FieldWindow<InputLine>>(10, 0, 20, 20, 0u);
  w->field->SetText("abcd");
  ts.Run();
  // Focus puts the cursor at the end; Home, Delete, Right, Backspace, typing in the middle.
  ts.Key(key::kHome);
  ts.Key(key::kDelete);
  ts.Key(key::kRight);
  ts.Type("X");
  ts.Key(key::kEnd);
  ts.Key(key::kBackspace);
  ts.Run();
  EXPECT_EQ(w->field->Text(), "bXc");
  EXPECT_TRUE(ts.Display().Cursor().visible);
  EXPECT_EQ(ts.Display().Cursor().col, 6 + 10 + 3);
  // Letters in a text field are text: the button's "G" only works with Alt.
  ts.Type("g");
  ts.Run();
  EXPECT_EQ(w->presses, 0);
  ts.Alt('g');
  ts.Run();
  EXPECT_EQ(w->presses, 1);
  // A label's hot key moves the focus to its field.
  ts.Key(key::kTab);
  ts.Alt('n');
  ts.Run();
  EXPECT_EQ(w->Focused(), w->field);
}

TEST(Fields, MaskedDateTimeAndKeyFields) {
  TestScreen ts;
  auto* w = ts.Windows().Open<FieldWindow<DateField>>(10, 0, 9);
  ts.Run();
  EXPECT_EQ(w->field->Text(), "  /  /  ");
  ts.Type("12x3199");  // the letter is refused, literals are skipped
  ts.Run();
  EXPECT_EQ(w->field->Text(), "12/31/99");
  EXPECT_EQ(w->field->Digits(), "123199");
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Run();
  EXPECT_EQ(w->field->Text(), "12/3 /  ");
  w->field->SetDigits("0704");
  EXPECT_EQ(w->field->Text(), "07/04/  ");

  TimeField time(0, 0, 6);
  time.SetDigits("0930");
  EXPECT_EQ(time.Text(), "09:30");
  time.SetText("23:59");
  EXPECT_EQ(time.Digits(), "2359");

  // A one-letter key field, upper-cased: digits are refused.
  auto* k = w->Add<InputLine>(40, 0, 3, 1, kUpperCase);
  k->SetMask({"A", " "});
  k->Focus();
  ts.Type("7q");
  ts.Run();
  EXPECT_EQ(k->Text(), "Q");
  ts.Type("z");
  ts.Run();
  EXPECT_EQ(k->Text(), "Q");  // full
}

TEST(Fields, IntegerRangeRefusal) {
  TestScreen ts;
  auto* w = ts.Windows().Open<FieldWindow<IntegerField>>(10, 0, 6, 0L, 15L);
  w->field->SetValue(5);
  ts.Run();
  ts.Key(key::kBackspace);
  ts.Type("1");
  ts.Type("6");  // 16 is out of range: refused
  ts.Run();
  EXPECT_EQ(w->field->Text(), "1");
  ts.Type("5x");
  ts.Run();
  EXPECT_EQ(w->field->Value(), 15);
  // Empty is below the range: the focus stays.
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Key(key::kTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->field);
  ts.Type("2");
  ts.Key(key::kTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->other);
  EXPECT_EQ(w->field->Value(), 2);

  IntegerField neg(0, 0, 5, -10, 10);
  neg.SetValue(-99);
  EXPECT_EQ(neg.Value(), -10);
}

// A leave check that refuses keeps the focus against Tab, clicks and hot keys; a
// button that skips the check is pressed all the same.
TEST(Fields, LeaveCheckKeepsFocus) {
  TestScreen ts;
  auto* w = ts.Windows().Open<FieldWindow<InputLine>>(10, 0, 10, 10, kUpperCase);
  int checks = 0;
  w->field->onLeave = [&] {
    ++checks;
    return !w->field->Text().empty();
  };
  ts.Run();
  ts.Key(key::kTab);
  ts.Click(6 + 10, 4 + 3);  // the other field
  ts.Alt('g');
  ts.Run();
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(w->Focused(), w->field);
  EXPECT_EQ(w->presses, 0);
  w->button->SetSkipsLeaveCheck(true);
  ts.Alt('g');
  ts.Run();
  EXPECT_EQ(w->presses, 1);
  EXPECT_EQ(w->Focused(), w->field);
  ts.Type("ok");
  ts.Key(key::kEnter);  // Enter in a field moves on like Tab
  ts.Run();
  EXPECT_EQ(w->Focused(), w->other);
}

}  // namespace
}  // namespace ui
