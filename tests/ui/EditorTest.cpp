// The text editor: editing keys, wrapping as typed, the limit, pastes, the mouse and the
// scroll bar.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

// A window at (0, 0) whose client area starts at (1, 1): an editor 20 wide with four
// text rows and its status row, a scroll bar beside it, and a button to move to.
struct EditorWindow : Window {
  explicit EditorWindow(size_t limit) : Window(0, 0, 30, 10, "Editor") {
    editor = Add<TextEditor>(0, 0, 20, 5, limit);
    bar = Add<ScrollBar>(20, 0, 4, editor);
    Add<Button>(1, 6, 8, "~Go", [] {});
    SetDefaultControl(editor);
  }
  TextEditor* editor;
  ScrollBar* bar;
};

constexpr int kTextCol = 1, kTextRow = 1, kStatusRow = 5;

struct Fixture {
  explicit Fixture(size_t limit = 100, std::string_view text = {}, size_t cursor = 0) {
    w = ts.Windows().Open<EditorWindow>(limit);
    w->editor->SetText(text);
    w->editor->SetCursorOffset(cursor);
    ts.Run();
  }
  std::string Rows() const { return ts.Text({kTextCol, kTextRow, 20, 4}); }
  std::string Status() const { return ts.Text({kTextCol, kStatusRow, 20, 1}); }
  TestScreen ts;
  EditorWindow* w;
};

struct KeyCase {
  const char* name;
  const char* text;
  size_t cursor;
  std::vector<int> keys;
  const char* after;  // the text afterwards
  size_t cursorAfter;
};

TEST(Editor, EditingKeys) {
  using namespace key;
  // "one two three four five" wraps at 20 after "four ".
  const char* wrapped = "one two three four five";
  const char* tenLines = "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9";
  const KeyCase cases[] = {
      {"left and right step over a line break", "ab\r\ncd", 2, {kRight, kRight}, "ab\r\ncd", 5},
      {"left at the start stays", "ab", 0, {kLeft}, "ab", 0},
      {"home and end of a wrapped line", wrapped, 20, {kHome}, wrapped, 19},
      {"end of a wrapped line stops before the next", wrapped, 0, {kEnd}, wrapped, 18},
      {"down keeps the column", "abcdef\r\nxyzuvw", 3, {kDown}, "abcdef\r\nxyzuvw", 11},
      {"down onto a shorter line ends there", "abcdef\r\nxy", 5, {kDown}, "abcdef\r\nxy", 10},
      {"up from the first line stays", "abc", 2, {kUp}, "abc", 2},
      {"page down moves by the text rows", tenLines, 0, {kPageDown}, tenLines, 12},
      {"page up from the end", tenLines, 27, {kPageUp}, tenLines, 15},
      {"ctrl end and ctrl home", tenLines, 6, {kCtrlEnd}, tenLines, 28},
      {"ctrl home", tenLines, 6, {kCtrlHome}, tenLines, 0},
      {"insert is the default", "abc", 1, {'X'}, "aXbc", 2},
      {"overwrite replaces", "abc", 0, {kInsert, 'X', 'Y'}, "XYc", 2},
      {"overwrite at a break inserts", "ab\r\ncd", 1, {kInsert, 'X', 'Y'}, "aXY\r\ncd", 3},
      {"insert again after overwrite", "abc", 0, {kInsert, kInsert, 'X'}, "Xabc", 1},
      {"enter splits a line", "abcd", 2, {kEnter}, "ab\r\ncd", 4},
      {"backspace at a line start joins", "ab\r\ncd", 4, {kBackspace}, "abcd", 2},
      {"backspace at the start does nothing", "ab", 0, {kBackspace}, "ab", 0},
      {"delete at a line end joins", "ab\r\ncd", 2, {kDelete}, "abcd", 2},
      {"delete at the end does nothing", "ab", 2, {kDelete}, "ab", 2},
      {"delete removes one character", "abc", 1, {kDelete}, "ac", 1},
      {"a lone CR break joins as one", "ab\rcd", 3, {kBackspace}, "abcd", 2},
  };
  for (auto& c : cases) {
    Fixture f(100, c.text, c.cursor);
    for (int k : c.keys) f.ts.Key(k);
    f.ts.Run();
    EXPECT_EQ(f.w->editor->Text(), c.after) << c.name;
    EXPECT_EQ(f.w->editor->CursorOffset(), c.cursorAfter) << c.name;
  }
}

// Typing past the width breaks the line after its last blank at once, and the cursor
// follows the word onto the next line; Backspace brings it back.
TEST(Editor, WrapsWhileTyping) {
  Fixture f;
  f.ts.Type("the quick brown fox jumps over");
  f.ts.Run();
  EXPECT_EQ(f.Rows(),
            "the quick brown fox \n"
            "jumps over          \n"
            "                    \n"
            "                    \n");
  EXPECT_EQ(f.ts.Display().Cursor(), (CursorState{true, kTextCol + 10, kTextRow + 1}));
  // The text holds no break of its own: the wrap is the editor's, as wide as it is.
  EXPECT_EQ(f.w->editor->Text(), "the quick brown fox jumps over");
  for (int i = 0; i < 11; ++i) f.ts.Key(key::kBackspace);
  f.ts.Run();
  EXPECT_EQ(f.Rows().substr(0, 42), "the quick brown fox \n                    \n");
  // A word wider than the line is cut at the width.
  Fixture g;
  g.ts.Type("abcdefghijklmnopqrstuvwxyz");
  g.ts.Run();
  EXPECT_EQ(g.Rows().substr(0, 42), "abcdefghijklmnopqrst\nuvwxyz              \n");
}

// A key past the limit is refused: the text keeps what it had, the bell sounds, and the
// count turns to the warning colour until the text changes again.
TEST(Editor, LimitRefusesVisibly) {
  Fixture f(10);
  EXPECT_EQ(f.Status(), " Insert    Left: 10 \n");
  f.ts.Type("abcdefghijkl");
  f.ts.Run();
  EXPECT_EQ(f.w->editor->Text(), "abcdefghij");
  EXPECT_TRUE(f.w->editor->Refused());
  EXPECT_EQ(f.ts.Display().Beeps(), 2);
  int col = 0, row = 0;
  ASSERT_TRUE(f.ts.Find("Left: 0", &col, &row));
  EXPECT_EQ(row, kStatusRow);
  EXPECT_EQ(f.ts.Attr(col, row), palette::kWarning);
  // Overwriting within the text is not refused: the length stays.
  f.ts.Key(key::kHome);
  f.ts.Key(key::kInsert);
  f.ts.Type("Z");
  f.ts.Run();
  EXPECT_EQ(f.w->editor->Text(), "Zbcdefghij");
  EXPECT_FALSE(f.w->editor->Refused());
  ASSERT_TRUE(f.ts.Find("Left: 0", &col, &row));
  EXPECT_NE(f.ts.Attr(col, row), palette::kWarning);
  EXPECT_EQ(f.Status(), " Overwrite  Left: 0 \n");
  // One place left takes a letter but not a line break (two characters).
  f.ts.Key(key::kBackspace);
  f.ts.Key(key::kInsert);
  f.ts.Key(key::kEnter);
  f.ts.Run();
  EXPECT_EQ(f.w->editor->Text(), "bcdefghij");
  EXPECT_TRUE(f.w->editor->Refused());
  EXPECT_EQ(f.ts.Display().Beeps(), 3);
  EXPECT_EQ(f.Status(), " Insert     Left: 1 \n");
}

struct PasteCase {
  const char* name;
  size_t limit;
  const char* before;
  const char* pasted;
  const char* after;
  bool refused;
};

TEST(Editor, PasteIsTypedWithinTheLimit) {
  const PasteCase cases[] = {
      {"all of it", 100, "", "hello\r\nworld", "hello\r\nworld", false},
      {"LF and CR breaks become CR LF", 100, "", "a\nb\rc", "a\r\nb\r\nc", false},
      {"tabs as blanks, other controls dropped", 100, "",
       "a\tb\x07"
       "c",
       "a bc", false},
      {"at the cursor", 100, "[]", "mid", "[mid]", false},
      {"up to the limit", 10, "", "hello\r\nworld", "hello\r\nwor", true},
      {"a break never split", 6, "", "hello\r\nworld", "hello", true},
      {"nothing when full", 3, "abc", "xyz", "abc", true},
  };
  for (auto& c : cases) {
    Fixture f(c.limit, c.before, std::string_view(c.before).size() / 2);
    f.ts.Paste(c.pasted);
    f.ts.Run();
    EXPECT_EQ(f.w->editor->Text(), c.after) << c.name;
    EXPECT_EQ(f.w->editor->Refused(), c.refused) << c.name;
    EXPECT_EQ(f.ts.Display().Beeps(), c.refused ? 1 : 0) << c.name;
  }
}

// A paste into a one-line field types its characters, without the line breaks.
TEST(Editor, PasteIntoAFieldTakesTheCharacters) {
  struct FieldWindow : Window {
    FieldWindow() : Window(0, 0, 30, 6, "Field") { field = Add<InputLine>(0, 0, 20, 8); }
    InputLine* field;
  };
  TestScreen ts;
  auto* w = ts.Windows().Open<FieldWindow>();
  ts.Paste("ab cd\r\nefghij");
  ts.Run();
  EXPECT_EQ(w->field->Text(), "ab cdefg");
}

TEST(Editor, MousePlacesTheCursor) {
  Fixture f(100, "first line\r\nsecond\r\nthird one here");
  struct Click {
    int col, row;
    size_t offset;
  } clicks[] = {
      {kTextCol + 3, kTextRow, 3},        // inside a line
      {kTextCol + 15, kTextRow + 1, 18},  // past a line's end: its end
      {kTextCol + 2, kTextRow + 3, 22},   // below the text: the last line
      {kTextCol + 0, kTextRow + 2, 20},   // a line's start
  };
  for (auto& c : clicks) {
    f.ts.Click(c.col, c.row);
    f.ts.Run();
    EXPECT_EQ(f.w->editor->CursorOffset(), c.offset) << c.col << "," << c.row;
  }
  EXPECT_EQ(f.ts.Display().Cursor(), (CursorState{true, kTextCol, kTextRow + 2}));
  // The focus comes back to the editor from the button with a click.
  f.ts.Click(3, 7);
  f.ts.Click(kTextCol + 1, kTextRow);
  f.ts.Run();
  EXPECT_TRUE(f.w->editor->HasFocus());
  EXPECT_EQ(f.w->editor->CursorOffset(), 1u);
}

// The view and the scroll bar follow the cursor; the bar and the wheel scroll the view.
// A wide editor spells the count out.
TEST(Editor, StatusSpellsTheCountOutWhenItFits) {
  struct Wide : Window {
    Wide() : Window(0, 0, 60, 8, "Wide") { editor = Add<TextEditor>(0, 0, 50, 3, 7000); }
    TextEditor* editor;
  };
  TestScreen ts;
  ts.Windows().Open<Wide>();
  ts.Run();
  EXPECT_EQ(ts.Text({1, 3, 50, 1}), " Insert                      7000 characters left \n");
}

TEST(Editor, ScrollFollowsTheCursor) {
  Fixture f(100, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  EXPECT_EQ(f.w->editor->ScrollTotal(), 10);
  int thumbTop = f.w->bar->ThumbRow();
  f.ts.Key(key::kCtrlEnd);
  f.ts.Run();
  EXPECT_EQ(f.w->editor->ScrollTop(), 6);
  EXPECT_EQ(
      f.Rows(),
      "6                   \n7                   \n8                   \n9                   \n");
  EXPECT_GT(f.w->bar->ThumbRow(), thumbTop);
  EXPECT_EQ(f.ts.Display().Cursor(), (CursorState{true, kTextCol + 1, kTextRow + 3}));
  // Typing a new line at the end scrolls one more.
  f.ts.Key(key::kEnter);
  f.ts.Type("ten");
  f.ts.Run();
  EXPECT_EQ(f.w->editor->ScrollTop(), 7);
  EXPECT_EQ(f.ts.Text({kTextCol, kTextRow + 3, 3, 1}), "ten\n");
  // Up past the top row scrolls back by one.
  for (int i = 0; i < 4; ++i) f.ts.Key(key::kUp);
  f.ts.Run();
  EXPECT_EQ(f.w->editor->ScrollTop(), 6);
  EXPECT_EQ(f.ts.Display().Cursor(), (CursorState{true, kTextCol + 1, kTextRow}));
  // The wheel moves the view, not the cursor, so the cursor is hidden when off the view.
  f.ts.Wheel(kTextCol + 2, kTextRow + 1, -2);
  f.ts.Run();
  EXPECT_EQ(f.w->editor->ScrollTop(), 0);
  EXPECT_FALSE(f.ts.Display().Cursor().visible);
  EXPECT_EQ(f.w->bar->ThumbRow(), thumbTop);
}

}  // namespace
}  // namespace ui
