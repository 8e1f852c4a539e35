/*
 * Feeds byte strings holding text, control characters and escape sequences to a ScreenWriter and
 * compares the cells, attributes, dirty marks, cursor, scroll count and answers it leaves behind.
 * A table of cases states the expected result of each input, and separate tests cover what that
 * table cannot express, such as dirty marks, held sequences and resizing. A second group of
 * helpers feeds the same bytes to fresh writers whole, one at a time and cut in two, and requires
 * equal final states. A writer carries cursor, attribute and held bytes from one call to the next,
 * so a check that needs a known start must begin with a new one.
 */
#include "terminal/ScreenWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Init alone is not enough for a clean start, because it keeps the cursor and attribute.
    // Assigning a new writer also lets a test call SetUp again in its own body between cases.
    writer = ScreenWriter();
    writer.Init(kTerminalRows);
  }

  void Feed(const std::string& bytes) {
    writer.WriteBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // The row's characters with zeros shown as blanks and trailing blanks cut.
  std::string Row(int r) const {
    // Because zero and space both come out as a blank, Row cannot tell a cleared cell from a
    // stored space. Tests that care about the difference read Char instead.
    std::string s;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      const uint8_t ch = Char(r, c);
      s += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    // On a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased and the row reads as empty.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // A cell takes two bytes, the character and then its attribute. Row 2, column 3 therefore has
  // its character at 2 * kScreenRowBytes + 6 and its attribute one byte later.
  uint8_t Char(int r, int c) const { return writer.ScreenBuffer()[r * kScreenRowBytes + 2 * c]; }
  uint8_t Attr(int r, int c) const {
    return writer.ScreenBuffer()[r * kScreenRowBytes + 2 * c + 1];
  }
  // The dirty map has one entry per cell, so the column is not doubled here as it is for the
  // screen buffer.
  uint8_t Dirty(int r, int c) const { return writer.DirtyMap()[r][c]; }

  ScreenWriter writer;
};

// Kept as a separate string because a hex escape takes in every hex digit after it: "\x1bc" would
// be read as one number, not as ESC followed by c. It must also stay above kCases, whose
// initializers use it.
const std::string kEsc = "\x1b";

// Rows and columns here count from 0, while the sequences count from 1, so ESC [10;20H is expected
// at row 9, column 19.
struct WriterCase {
  const char* name;
  // Splitting the input into several reads tests that a sequence cut between two calls is still
  // recognised.
  std::vector<std::string> reads;  // each one WriteBlock call
  std::string row0;                // what row 0 shows afterwards
  int row;
  int column;
  // The low three bits are the foreground, 0x08 is intensity, the next three bits are the
  // background, and 0x80 serves both blink and a bright background. Red and blue trade places
  // against the SGR numbers: 31 gives 4 and 44 gives 0x10. So bold red is 0x08 + 0x04 = 0x0C, and
  // blink on blue is 0x80 + 0x10 + 0x07 = 0x97.
  int attribute;
  // Empty rows in between still count: "||b|c" means rows 1 and 2 are empty, b is on row 3 and c
  // on row 4.
  std::string below = "";   // rows 1 on, joined by "|"; the rows after them are empty
  std::string answer = "";  // what the writer answered the host
};

// Inputs with a zero byte need std::string with an explicit length, or the literal would end at
// the zero. As an example of a traced case, "region scrolls inside itself" puts z on row 4 and
// limits scrolling to rows 1 and 2. Then a lands on row 0, b on row 1 and c on row 2, and the last
// line feed moves c up to row 1. The column is kept, so d lands at column 1 of row 2, which gives
// "c| d||z".
const WriterCase kCases[] = {
    {"unknown final dropped", {kEsc + "[5;1zX"}, "X", 0, 1, 0x07},
    {"intermediate and final dropped", {kEsc + "[2 q" + kEsc + "[12 x"}, "", 0, 0, 0x07},
    {"control character abandons", {kEsc + "[12\ax"}, "12x", 0, 3, 0x07},
    {"unknown escape dropped", {kEsc + "Z" + kEsc + "%G" + kEsc + "(\rq"}, "q", 0, 1, 0x07},
    {"escape then control char", {"a" + kEsc + "\rb"}, "b", 0, 1, 0x07},
    {"escape then letter drops both", {kEsc + "XYZ"}, "YZ", 0, 2, 0x07},
    {"bold red", {kEsc + "[1;31m"}, "", 0, 0, 0x0C},
    {"empty m resets", {kEsc + "[1;31m" + kEsc + "[m"}, "", 0, 0, 0x07},
    {"zero m resets", {kEsc + "[1;31m" + kEsc + "[0m"}, "", 0, 0, 0x07},
    {"trailing semicolon resets", {kEsc + "[1;m"}, "", 0, 0, 0x07},
    {"blink on blue", {kEsc + "[5;44m"}, "", 0, 0, 0x97},
    {"reverse", {kEsc + "[7m"}, "", 0, 0, 0x70},
    {"concealed keeps intensity", {kEsc + "[1;8m"}, "", 0, 0, 0x08},
    {"underline is blue", {kEsc + "[4m"}, "", 0, 0, 0x01},
    {"yellow on green", {kEsc + "[33;42m"}, "", 0, 0, 0x26},
    {"cyan on magenta", {kEsc + "[36;45m"}, "", 0, 0, 0x53},
    {"above 47 ignored", {kEsc + "[1m" + kEsc + "[48;99m"}, "", 0, 0, 0x0F},
    {"numbers modulo 256", {kEsc + "[1m" + kEsc + "[256m"}, "", 0, 0, 0x07},
    {"stray marker in m ignored", {kEsc + "[1;?m"}, "", 0, 0, 0x07},
    {"position", {kEsc + "[10;20H"}, "", 9, 19, 0x07},
    {"position clamps", {kEsc + "[99;99H"}, "", 24, 79, 0x07},
    {"position f", {kEsc + "[5;5f"}, "", 4, 4, 0x07},
    {"zero position homes", {kEsc + "[5;5H" + kEsc + "[0;0H"}, "", 0, 0, 0x07},
    {"missing row", {kEsc + "[;5H"}, "", 0, 4, 0x07},
    {"semicolon without column", {kEsc + "[5;H"}, "", 4, 0, 0x07},
    {"up zero stays", {kEsc + "[6;6H" + kEsc + "[0A"}, "", 5, 5, 0x07},
    {"up missing is one", {kEsc + "[6;6H" + kEsc + "[A"}, "", 4, 5, 0x07},
    {"up clamps", {kEsc + "[6;6H" + kEsc + "[99A"}, "", 0, 5, 0x07},
    {"down clamps", {kEsc + "[99B"}, "", 24, 0, 0x07},
    {"right clamps", {kEsc + "[99C"}, "", 0, 79, 0x07},
    {"left clamps", {kEsc + "[3C" + kEsc + "[9D"}, "", 0, 0, 0x07},
    {"extra numbers for A ignored", {kEsc + "[3;1H" + kEsc + "[1;2A"}, "", 1, 0, 0x07},
    {"private modes ignored", {kEsc + "[?25l" + kEsc + "[?7h" + kEsc + "[0p"}, "", 0, 0, 0x07},
    {"save and restore",
     {kEsc + "[3;4H" + kEsc + "[s" + kEsc + "[9;9H" + kEsc + "[u"},
     "",
     2,
     3,
     0x07},
    {"split sequence applied whole", {"x" + kEsc + "[1", ";32my"}, "xy", 0, 2, 0x0A},
    {"split after escape", {"x" + kEsc, "[", "32my"}, "xy", 0, 2, 0x02},
    {"backspace stops at 0", {"ab\b\b\bc"}, "cb", 0, 1, 0x07},
    {"bell and ctrl-z ignored",
     {"a\a\x1a"
      "b"},
     "ab",
     0,
     2,
     0x07},
    {"line feed keeps column", {"ab\ncd"}, "ab", 1, 4, 0x07, "  cd"},
    {"tab to next stop", {"abc\tx"}, "abc     x", 0, 9, 0x07},
    {"tab at 75 wraps", {kEsc + "[1;76H\t"}, "", 1, 0, 0x07},
    {"zero byte is a blank", {std::string("ab\0cd", 5), "e"}, "ab cde", 0, 6, 0x07},
    {"zero breaks a held sequence",
     {"a" + kEsc + "[1", std::string("\0zz", 3), "b"},
     "a1 zzb",
     0,
     6,
     0x07},
    {"long number within the limit", {kEsc + "[" + std::string(120, '0') + "1m"}, "", 0, 0, 0x0F},
    // Erasing: ED 0/1, EL 1/2, ECH.
    {"ED missing clears from the cursor",
     {"abcdef\r\nghij" + kEsc + "[1;3H" + kEsc + "[J"},
     "ab",
     0,
     2,
     0x07},
    {"ED 0 clears from the cursor",
     {"abcdef\r\nghij" + kEsc + "[1;3H" + kEsc + "[0J"},
     "ab",
     0,
     2,
     0x07},
    {"ED 1 clears to the cursor",
     {"abcdef\r\nghij" + kEsc + "[1;3H" + kEsc + "[1J"},
     "   def",
     0,
     2,
     0x07,
     "ghij"},
    {"ED 1 from a lower row",
     {"abcdef\r\nghij" + kEsc + "[2;2H" + kEsc + "[1J"},
     "",
     1,
     1,
     0x07,
     "  ij"},
    {"EL 1", {"abcdef" + kEsc + "[1;3H" + kEsc + "[1K"}, "   def", 0, 2, 0x07},
    {"EL 2", {"abcdef" + kEsc + "[1;3H" + kEsc + "[2K"}, "", 0, 2, 0x07},
    {"ECH", {"abcdef" + kEsc + "[1;3H" + kEsc + "[2X"}, "ab  ef", 0, 2, 0x07},
    {"ECH past the end", {"abcdef" + kEsc + "[1;3H" + kEsc + "[200X"}, "ab", 0, 2, 0x07},
    // Inserting and deleting lines and characters.
    {"IL", {"a\r\nb\r\nc" + kEsc + "[2;3H" + kEsc + "[L"}, "a", 1, 0, 0x07, "|b|c"},
    {"IL 2", {"a\r\nb\r\nc" + kEsc + "[2;1H" + kEsc + "[2L"}, "a", 1, 0, 0x07, "||b|c"},
    {"DL", {"a\r\nb\r\nc" + kEsc + "[1;1H" + kEsc + "[M"}, "b", 0, 0, 0x07, "c"},
    {"DL 0 is one", {"a\r\nb\r\nc" + kEsc + "[2;1H" + kEsc + "[0M"}, "a", 1, 0, 0x07, "c"},
    {"ICH", {"abcdef" + kEsc + "[1;3H" + kEsc + "[2@"}, "ab  cdef", 0, 2, 0x07},
    {"ICH pushes off the end",
     {std::string(80, 'x') + kEsc + "[1;79H" + kEsc + "[5@"},
     std::string(78, 'x'),
     0,
     78,
     0x07},
    {"DCH", {"abcdef" + kEsc + "[1;3H" + kEsc + "[2P"}, "abef", 0, 2, 0x07},
    // Scroll regions.
    {"region scrolls inside itself",
     {kEsc + "[5;1Hz" + kEsc + "[2;3r" + "a\r\nb\r\nc\nd"},
     "a",
     2,
     2,
     0x07,
     "c| d||z"},
    {"region homes the cursor", {kEsc + "[9;9H" + kEsc + "[3;10r"}, "", 0, 0, 0x07},
    {"region of one row refused", {kEsc + "[9;9H" + kEsc + "[4;4r"}, "", 8, 8, 0x07},
    {"up stops at the region", {kEsc + "[3;10r" + kEsc + "[5;1H" + kEsc + "[9A"}, "", 2, 0, 0x07},
    {"reverse index scrolls the region down",
     {"a\r\nb" + kEsc + "[1;1H" + kEsc + "M"},
     "",
     0,
     0,
     0x07,
     "a|b"},
    {"index and next line",
     {"ab" + kEsc + "D" + "c" + kEsc + "E" + "d"},
     "ab",
     2,
     1,
     0x07,
     "  c|d"},
    {"SU and SD", {"a\r\nb\r\nc" + kEsc + "[2S" + kEsc + "[T"}, "", 2, 1, 0x07, "c"},
    {"origin mode counts from the region",
     {kEsc + "[5;10r" + kEsc + "[?6h" + kEsc + "[2;3H" + kEsc + "[6n"},
     "",
     5,
     2,
     0x07,
     "",
     "\x1b[2;3R"},
    // Cursor.
    {"ESC 7 and 8 keep attribute",
     {kEsc + "[3;4H" + kEsc + "[31m" + kEsc + "7" + kEsc + "[9;9H" + kEsc + "[0m" + kEsc + "8"},
     "",
     2,
     3,
     0x04},
    {"CHA", {"abc" + kEsc + "[10G"}, "abc", 0, 9, 0x07},
    {"HPA", {"abc" + kEsc + "[99`"}, "abc", 0, 79, 0x07},
    {"VPA", {"abc" + kEsc + "[5d"}, "abc", 4, 3, 0x07},
    {"CNL", {kEsc + "[3;5H" + kEsc + "[2E"}, "", 4, 0, 0x07},
    {"CPL", {kEsc + "[5;5H" + kEsc + "[2F"}, "", 2, 0, 0x07},
    {"REP", {"ab" + kEsc + "[3b"}, "abbbb", 0, 5, 0x07},
    {"CHT", {"abc" + kEsc + "[2I"}, "abc", 0, 16, 0x07},
    {"CHT stops at the last column", {kEsc + "[99I"}, "", 0, 79, 0x07},
    {"CBT", {kEsc + "[1;20H" + kEsc + "[Z"}, "", 0, 16, 0x07},
    {"CBT from a stop", {kEsc + "[1;17H" + kEsc + "[2Z"}, "", 0, 0, 0x07},
    {"CBT stops at column 0", {"abc" + kEsc + "[9Z"}, "abc", 0, 0, 0x07},
    // Colours past the sixteen: never read as other SGRs.
    {"256 colours are not blink", {kEsc + "[38;5;208m"}, "", 0, 0, 0x06},
    {"256 red", {kEsc + "[38;5;196m"}, "", 0, 0, 0x04},
    {"256 of the sixteen", {kEsc + "[38;5;9m"}, "", 0, 0, 0x0C},
    {"256 grey", {kEsc + "[38;5;240m"}, "", 0, 0, 0x08},
    {"256 background", {kEsc + "[48;5;21m"}, "", 0, 0, 0x17},
    {"true colour", {kEsc + "[38;2;255;255;85m"}, "", 0, 0, 0x0E},
    {"true colour bright background", {kEsc + "[48;2;255;255;255m"}, "", 0, 0, 0xF7},
    {"colon form", {kEsc + "[38:5:9m"}, "", 0, 0, 0x0C},
    {"colon form with colour space", {kEsc + "[38:2::0:0:255m"}, "", 0, 0, 0x01},
    {"SGR after a colour still read", {kEsc + "[38;5;2;5m"}, "", 0, 0, 0x82},
    {"unknown colour kind stops", {kEsc + "[38;7;5m"}, "", 0, 0, 0x07},
    {"colon sub-parameters of others", {kEsc + "[4:5m"}, "", 0, 0, 0x01},
    {"bright colours", {kEsc + "[91;104m"}, "", 0, 0, 0x9C},
    {"default colours", {kEsc + "[1;31;44m" + kEsc + "[39m"}, "", 0, 0, 0x1F},
    {"default background", {kEsc + "[31;44m" + kEsc + "[49m"}, "", 0, 0, 0x04},
    {"normal intensity and blink off", {kEsc + "[1;5;33m" + kEsc + "[22;25m"}, "", 0, 0, 0x06},
    // Character sets and undrawn control bytes.
    {"line drawing", {kEsc + "(0lqkx" + kEsc + "(Bq"}, "\xDA\xC4\xBF\xB3q", 0, 5, 0x07},
    {"SO and SI", {kEsc + ")0\x0Eq\x0Fq"}, "\xC4q", 0, 2, 0x07},
    {"ESC 8 brings the set back",
     {kEsc + "(0" + kEsc + "7" + kEsc + "(B" + kEsc + "8q"},
     "\xC4",
     0,
     1,
     0x07},
    {"CAN DEL ENQ VT FF are blanks",
     {"a\x18\x7F\x05\x0B\x0C"
      "b"},
     "a     b",
     0,
     7,
     0x07},
    {"SGR 11 shows CAN", {kEsc + "[11m\x18" + kEsc + "[10m\x18"}, "\x18", 0, 2, 0x07},
    {"glyphs of art stay",
     {"\x01\x03\x0E\x0F\x10\x11\x1E\x1F"},
     "\x01\x03\x0E\x0F\x10\x11\x1E\x1F",
     0,
     8,
     0x07},
    {"alignment fills E",
     {kEsc + "[5;20r" + kEsc + "#8"},
     std::string(80, 'E'),
     0,
     0,
     0x07,
     [] {
       // The fill is expected on all 24 rows below row 0, although the case first sets a scroll
       // region of rows 5 to 20: the region does not bound it.
       std::string s;
       for (int r = 1; r < 25; ++r) s += (r > 1 ? "|" : "") + std::string(80, 'E');
       return s;
     }()},
    {"reset", {kEsc + "[31mabc" + kEsc + "c"}, "", 0, 0, 0x07},
    // Reports.
    {"cursor position", {kEsc + "[5;10H" + kEsc + "[6n"}, "", 4, 9, 0x07, "", "\x1b[5;10R"},
    {"status", {kEsc + "[5n"}, "", 0, 0, 0x07, "", "\x1b[0n"},
    {"identify",
     {kEsc + "[c" + kEsc + "[0c"},
     "",
     0,
     0,
     0x07,
     "",
     std::string(kScreenWriterIdentity) + kScreenWriterIdentity},
    {"secondary identify not answered", {kEsc + "[>c" + kEsc + "[?6n"}, "", 0, 0, 0x07},
};

// Clearing the screen stores zeros, unlike erasing within a line, which stores spaces. Row shows
// both as blank, so the raw bytes are checked.
TEST_F(ScreenWriterTest, ClearFillsZerosInCurrentAttributeAndMarksEveryRow) {
  Feed("hello\r\nworld" + kEsc + "[44m" + kEsc + "[2J");
  for (int r = 0; r < kTerminalRows; ++r) {
    EXPECT_EQ(Dirty(r, 0), 1) << r;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      ASSERT_EQ(Char(r, c), 0);
      // The 44 sets background 1 and leaves foreground 7, giving 0x17. The cells take the colour
      // in force at the clear, not the one the old text was written in.
      ASSERT_EQ(Attr(r, c), 0x17);
    }
  }
  EXPECT_EQ(writer.CursorRow(), 0);
  EXPECT_EQ(writer.CursorColumn(), 0);
}

TEST_F(ScreenWriterTest, StoredCharactersMarkTheirCellsOnly) {
  Feed(kEsc + "[3;10HAB");
  // ESC [3;10H is row 2, column 9, so A and B occupy columns 9 and 10. The cells checked next lie
  // at the row's start, just past the B and on another row.
  EXPECT_EQ(Dirty(2, 9), 1);
  EXPECT_EQ(Dirty(2, 10), 1);
  EXPECT_EQ(Dirty(2, 0), 0);
  EXPECT_EQ(Dirty(2, 11), 0);
  EXPECT_EQ(Dirty(0, 0), 0);
}

TEST_F(ScreenWriterTest, EraseToEndOfLineUsesCurrentAttributeAndMarksTheRow) {
  Feed("abcdef" + kEsc + "[1;3H" + kEsc + "[41m" + kEsc + "[K");
  EXPECT_EQ(Row(0), "ab");
  // The red background was set after the text was written, so the b keeps 0x07 while the cells
  // from the cursor on become 0x47.
  EXPECT_EQ(Attr(0, 1), 0x07);
  for (int c = 2; c < kScreenWriterColumns; ++c) {
    ASSERT_EQ(Char(0, c), ' ');
    ASSERT_EQ(Attr(0, c), 0x47);
  }
  EXPECT_EQ(Dirty(0, 0), 1);
  // Erasing leaves the cursor where it was, at column 2.
  EXPECT_EQ(writer.CursorColumn(), 2);
}

TEST_F(ScreenWriterTest, WrapAndScrollCount) {
  // 81 characters from column 0: the 81st lands at column 0 of the next row.
  Feed(std::string(80, 'a') + "b");
  EXPECT_EQ(Char(1, 0), 'b');
  EXPECT_EQ(writer.CursorRow(), 1);
  EXPECT_EQ(writer.CursorColumn(), 1);
  // Wrapping from row 0 to row 1 moves only the cursor; the count goes up when the content itself
  // has to move.
  EXPECT_EQ(writer.ScrollCount(), 0);

  // The same on the last row scrolls once; the new bottom row is blank in 0x07.
  Feed(kEsc + "[31m" + kEsc + "[25;1H" + std::string(80, 'c') + "d");
  EXPECT_EQ(writer.ScrollCount(), 1);
  EXPECT_EQ(Row(0), "b");  // the old row 0 is gone, row 1 moved up
  EXPECT_EQ(Row(23), std::string(80, 'c'));
  EXPECT_EQ(Row(24), "d");
  // The d is drawn in the current red, but the rest of the row that scrolled in has 0x07. A scroll
  // does not fill with the current attribute, as an erase does.
  EXPECT_EQ(Attr(24, 0), 0x04);
  EXPECT_EQ(Attr(24, 1), 0x07);
  EXPECT_EQ(Char(24, 1), ' ');
  EXPECT_EQ(writer.CursorRow(), 24);
  EXPECT_EQ(writer.CursorColumn(), 1);
}

TEST_F(ScreenWriterTest, ScrollingLeavesDirtyMapToTheWindow) {
  Feed(kEsc + "[25;1Hx");
  // Writing the x marked its own cell. Without this wipe that mark would still be there, and the
  // check that scrolling marks nothing would fail.
  std::memset(writer.DirtyMap(), 0, sizeof(DirtyRow) * kTerminalRows);  // all drawn
  Feed("\n\n\n");
  EXPECT_EQ(writer.ScrollCount(), 3);
  // Three line feeds on the bottom row scroll three times, taking the x from row 24 to row 21. The
  // scroll count, not the dirty map, is what reports this movement.
  EXPECT_EQ(Row(21), "x");
  for (int r = 0; r < kTerminalRows; ++r) EXPECT_EQ(Dirty(r, 0), 0) << r;
}

TEST_F(ScreenWriterTest, TabOnTheLastRowScrolls) {
  // Column 73 is index 72, itself a tab stop. The next stop would be 80, past the last column, so
  // the tab goes to column 0 of the next row, which on the bottom row means a scroll.
  Feed(kEsc + "[25;73H\t");
  EXPECT_EQ(writer.ScrollCount(), 1);
  EXPECT_EQ(writer.CursorRow(), 24);
  EXPECT_EQ(writer.CursorColumn(), 0);
}

TEST_F(ScreenWriterTest, SequenceEndingInTEndsTheDoorAndDrawsNothing) {
  // Switched on first, so that finding it off afterwards proves the sequence did it.
  writer.SetDoorwayActive(true);
  Feed("a" + kEsc + "[2tb");
  EXPECT_FALSE(writer.DoorwayActive());
  EXPECT_EQ(Row(0), "ab");
}

TEST_F(ScreenWriterTest, HeldSequenceWaitsAcrossReads) {
  Feed("a" + kEsc + "[1;");
  // The count includes the ESC: ESC, [, 1 and ; make four. The two digits of the next read raise
  // it to six, and the m then settles the sequence and empties it.
  EXPECT_EQ(writer.PendingLength(), 4u);
  EXPECT_EQ(Row(0), "a");
  Feed("33");
  EXPECT_EQ(writer.PendingLength(), 6u);
  Feed("mb");
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(Row(0), "ab");
  // The two halves are read as 1;33: intensity 0x08 plus yellow 0x06 gives 0x0E.
  EXPECT_EQ(Attr(0, 1), 0x0E);
}

TEST_F(ScreenWriterTest, HeldSequenceEndsAtItsLimit) {
  Feed(kEsc + "[");
  // No final byte ever arrives, so the length alone must end the sequence. The ESC and [ disappear
  // and the 200 digits become text, filling two rows of 80 and 40 cells of a third.
  for (int i = 0; i < 10; ++i) Feed(std::string(20, '7'));
  EXPECT_EQ(writer.PendingLength(), 0u);  // the limit ended it; it showed as text
  EXPECT_EQ(Row(0), std::string(80, '7'));
  EXPECT_EQ(Row(1), std::string(80, '7'));
  EXPECT_EQ(Row(2), std::string(40, '7'));  // no digit lost
}

TEST_F(ScreenWriterTest, WriteCharHoldsSequences) {
  // WriteChar has to keep the same held state from call to call as WriteBlock, since here every
  // byte of the sequence comes in a call of its own.
  for (char c : "x" + kEsc + "[1;35my") writer.WriteChar(static_cast<uint8_t>(c));
  EXPECT_EQ(Row(0), "xy");
  EXPECT_EQ(Attr(0, 1), 0x0D);
  EXPECT_EQ(writer.PendingLength(), 0u);
  writer.WriteChar(0x1B);
  writer.WriteChar('[');
  EXPECT_EQ(writer.PendingLength(), 2u);
  writer.WriteChar('C');  // settles it: one column right
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(Row(0), "xy");
  // The text xy left the cursor at column 2 and the C moved it one further without drawing.
  EXPECT_EQ(writer.CursorColumn(), 3);
}

TEST_F(ScreenWriterTest, InitKeepsCursorAndAttributeButDropsHeldSequence) {
  // The position is first clamped to row 24 of the full screen, and the last three bytes stay held
  // as an unfinished sequence.
  Feed(kEsc + "[31m" + kEsc + "[30;5H" + kEsc + "[1");
  writer.Init(10);
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(writer.CursorRow(), 9);  // kept, but inside the smaller screen
  EXPECT_EQ(writer.CursorColumn(), 4);
  EXPECT_EQ(writer.Attribute(), 0x04);
  // The downward move must now stop at the new bottom row. It is also read as a fresh sequence,
  // since Init discarded the held one.
  Feed(kEsc + "[99B");
  EXPECT_EQ(writer.CursorRow(), 9);
}

TEST_F(ScreenWriterTest, TallScreenUpToSixtyRows) {
  // This Init form writes into a buffer owned by the caller, which must outlive the writer. It is
  // sized for kScreenWriterMaxRows because the requested 99 rows are cut to that.
  std::vector<uint8_t> tall(kScreenWriterMaxRows * kScreenRowBytes, 0);
  ScreenWriter w;
  w.Init(tall.data(), 99);
  EXPECT_EQ(w.Rows(), kScreenWriterMaxRows);
  const std::string s = kEsc + "[99;1Hz" + kEsc + "[2J";
  w.WriteBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  EXPECT_EQ(w.CursorRow(), 0);
  EXPECT_EQ(tall[59 * kScreenRowBytes], 0);  // the bottom row was written, then cleared
  // The buffer began as zeros, so a zero character alone would prove little; the attribute 0x07
  // shows that the writer did reach the bottom row.
  EXPECT_EQ(tall[59 * kScreenRowBytes + 1], 0x07);
}

// Everything a feed leaves behind that the window or the next read can see.
struct WriterState {
  // Copies, not pointers, so that a state can be compared after its writer is gone.
  std::vector<uint8_t> cells;
  std::vector<uint8_t> dirty;
  int row;
  int column;
  int attribute;
  int scrollCount;
  bool doorwayActive;
  size_t pending;
  std::string answered;
  // The defaulted comparison goes through every member, so a field added here takes part in all
  // the comparisons of reads without further change.
  bool operator==(const WriterState&) const = default;
};

WriterState StateOf(const ScreenWriter& w, const std::string& answered) {
  const uint8_t* cells = w.ScreenBuffer();
  // The dirty rows lie end to end, so a pointer to the first one can be read as a single run of
  // rows times columns.
  const uint8_t* dirty = w.DirtyMap()[0];
  // The values are matched to the fields by position, so their order must follow WriterState.
  return {{cells, cells + kTerminalRows * kScreenRowBytes},
          {dirty, dirty + kTerminalRows * kScreenWriterColumns},
          w.CursorRow(),
          w.CursorColumn(),
          w.Attribute(),
          w.ScrollCount(),
          w.DoorwayActive(),
          w.PendingLength(),
          answered};
}

// The same bytes fed through a fresh writer in the given reads.
WriterState FeedInReads(const std::string& bytes, const std::vector<size_t>& cuts) {
  ScreenWriter w;
  w.Init(kTerminalRows);
  // Starts switched on, so that a sequence ending in t leaves a visible difference in the compared
  // state.
  w.SetDoorwayActive(true);
  std::string answered;
  w.SetAnswerHook([&](const uint8_t* b, size_t n) { answered.append((const char*)b, n); });
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t from = 0;
  // The cuts are offsets into bytes and must be in rising order and no larger than its size, or
  // the unsigned subtraction would wrap. With three bytes and a cut at 1, the reads are one byte
  // and then two.
  for (size_t cut : cuts) {
    w.WriteBlock(p + from, cut - from);
    from = cut;
  }
  // Sends what follows the last cut; with no cuts this is the whole input in one read.
  w.WriteBlock(p + from, bytes.size() - from);
  return StateOf(w, answered);
}

WriterState FeedByteByByte(const std::string& bytes) {
  ScreenWriter w;
  // The setup must match that of FeedInReads, since the two states are compared field by field.
  w.Init(kTerminalRows);
  w.SetDoorwayActive(true);
  std::string answered;
  w.SetAnswerHook([&](const uint8_t* b, size_t n) { answered.append((const char*)b, n); });
  for (char c : bytes) w.WriteChar(static_cast<uint8_t>(c));
  return StateOf(w, answered);
}

// Fed whole, a byte at a time, and in two reads split at every point: one screen.
void ExpectSameWhateverTheReads(const std::string& bytes) {
  const WriterState whole = FeedInReads(bytes, {});
  EXPECT_TRUE(FeedByteByByte(bytes) == whole) << "byte by byte";
  // Both ends are included, so the writer also gets an empty read before and after the full input,
  // and neither may change anything.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    // The assertion leaves only this helper, at the first bad split; the calling test goes on with
    // its next input.
    ASSERT_TRUE(FeedInReads(bytes, {cut}) == whole) << "split at " << cut;
  }
}

// Every case, then its twin fed whole, byte by byte and split at every point.
TEST_F(ScreenWriterTest, SequencesAndControlCharacters) {
  for (const WriterCase& c : kCases) {
    SetUp();
    std::string answered;
    // Set after SetUp, which replaces the writer and would drop a hook set earlier.
    writer.SetAnswerHook([&](const uint8_t* b, size_t n) { answered.append((const char*)b, n); });
    std::string all;
    for (const std::string& read : c.reads) {
      Feed(read);
      // Joins the reads so that the same bytes can be fed again with other cuts.
      all += read;
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Row(0), c.row0);
    std::string below;
    // Ends up one past the last row that shows something. It starts at 1, so with nothing below
    // row 0 the joining loop does not run and the result is an empty string, the default of the
    // below field.
    int last = 1;
    for (int r = 1; r < kTerminalRows; ++r) {
      if (!Row(r).empty()) last = r + 1;
    }
    for (int r = 1; r < last; ++r) below += (r > 1 ? "|" : "") + Row(r);
    EXPECT_EQ(below, c.below);
    EXPECT_EQ(writer.CursorRow(), c.row);
    EXPECT_EQ(writer.CursorColumn(), c.column);
    EXPECT_EQ(writer.Attribute(), c.attribute);
    EXPECT_EQ(writer.PendingLength(), 0u);
    // Cases that give no answer expect an empty string, so they also check that the host was sent
    // nothing.
    EXPECT_EQ(answered, c.answer);
    ExpectSameWhateverTheReads(all);
  }
}

// "ESC [ 0...0 1 ; 3 1 m" of the given length (ESC and final included), then "x".
std::string BoldRedSequenceOfLength(size_t length) {
  // The zeros pad the first number without changing its value. A length of 20 gives ESC, [, 13
  // zeros and the five characters of the tail; the x comes on top. The length must be at least 7,
  // or the unsigned subtraction would wrap.
  const std::string tail = "1;31m";
  return kEsc + "[" + std::string(length - 2 - tail.size(), '0') + tail + "x";
}

TEST_F(ScreenWriterTest, SequenceLengthsAroundTheLimitGiveOneScreenWhateverTheReads) {
  const size_t limit = kSequenceMax;
  // The lengths next to kSequenceMax pin the exact border: a sequence of that length is still
  // applied, and one byte more turns it into text.
  for (size_t length : {size_t{20}, size_t{120}, size_t{121}, size_t{122}, size_t{125}, size_t{127},
                        limit - 1, limit, limit + 1, limit + 2, size_t{200}}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string bytes = BoldRedSequenceOfLength(length);
    ExpectSameWhateverTheReads(bytes);
    const WriterState whole = FeedInReads(bytes, {});
    if (length <= limit) {
      // Applied: only the x shows, bright red.
      EXPECT_EQ(whole.attribute, 0x0C);
      EXPECT_EQ(whole.cells[0], 'x');
      EXPECT_EQ(whole.cells[1], 0x0C);
      // Row and column are folded into one cell number, so 1 means that only a single character
      // was written.
      EXPECT_EQ(whole.row * kScreenWriterColumns + whole.column, 1);
    } else {
      // Too long: everything after the "[" shows as text, in the old attribute.
      EXPECT_EQ(whole.attribute, 0x07);
      EXPECT_EQ(whole.cells[0], '0');
      // The ESC and [ take no cells. A text of 199 cells, from a length of 200, would leave the
      // cursor at row 2, column 39, since 2 * 80 + 39 = 199.
      const size_t shown = length - 2 + 1;  // parameters, final, x
      EXPECT_EQ(static_cast<size_t>(whole.row * kScreenWriterColumns + whole.column), shown);
      // Turns the number of the last written cell into a byte offset. This works across row ends
      // because the rows follow each other without a gap, and two bytes back is the cell before.
      const size_t last = (shown - 1) * 2;
      EXPECT_EQ(whole.cells[last], 'x');
      EXPECT_EQ(whole.cells[last - 2], 'm');
    }
    EXPECT_EQ(whole.pending, 0u);
  }
}

TEST_F(ScreenWriterTest, StreamsGiveOneScreenWhateverTheReads) {
  // These streams carry no expected screen. They only have to give the same state however they are
  // cut, so the correct result of a sequence belongs in kCases.
  const std::string cases[] = {
      "ab" + kEsc + "[1;33mcd" + kEsc + "[5;10Hef" + kEsc + "[K" + kEsc + "[2J" + "gh",
      // an ESC that breaks off a sequence starts the next one
      "x" + kEsc + "[12" + kEsc + "[32my",
      kEsc + kEsc + "[1mz" + kEsc + "Q" + kEsc + "\r!",
      // parameters outside digits and separators
      kEsc + "[?25l" + kEsc + "[=7h" + kEsc + "[<1;2~" + kEsc + "[zz1m" + "q",
      kEsc + "[2r" + kEsc + "[1;?m" + kEsc + "[5;H" + kEsc + "[1[2m",
      kEsc + "[3;4H" + kEsc + "[s" + kEsc + "[20;70Habc\tde" + kEsc + "[u" + kEsc + "[0t*",
      // scrolling and wrapping at the last row
      kEsc + "[25;75H" + kEsc + "[44m" + std::string(12, 'w') + "\n\n\t\b\b" + kEsc + "[3A",
      // NULs between text, in and after sequences
      std::string("a\0b", 3) + kEsc + std::string("\0", 1) + kEsc + "[1" + std::string("\0", 1) +
          "c" + kEsc + "[" + std::string("\0\0", 2) + kEsc + "[31m" + std::string("\0d", 2),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    ExpectSameWhateverTheReads(bytes);
  }
}

TEST_F(ScreenWriterTest, ZeroByteIsABlankCellAndHidesNothing) {
  struct NulCase {
    const char* name;
    std::string bytes;
    std::string row0;
    int column;
  };
  // In "breaking a sequence" the ESC and [ vanish, the 12 becomes text and the zero takes a cell:
  // a, 1, 2, blank, b, which is five columns.
  const NulCase cases[] = {
      {"between text", std::string("ab\0\0cd", 6), "ab  cd", 6},
      {"after a sequence", kEsc + "[1m" + std::string("\0x", 2), " x", 2},
      {"after ESC", "a" + kEsc + std::string("\0b", 2), "a b", 3},
      {"breaking a sequence", "a" + kEsc + "[12" + std::string("\0b", 2), "a12 b", 5},
      {"at the end of a read", std::string("abc\0", 4), "abc", 4},
  };
  for (const NulCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameWhateverTheReads(c.bytes);
    SetUp();
    Feed(c.bytes);
    EXPECT_EQ(Row(0), c.row0);
    // The column is what proves the last case: Row cuts trailing blanks and shows "abc", but the
    // cursor at 4 shows that the zero took a cell.
    EXPECT_EQ(writer.CursorColumn(), c.column);
  }

  // The blank is a space in the current attribute, marked for drawing like any character.
  SetUp();
  Feed(kEsc + "[44m" + std::string("a\0b", 3));
  // The stored byte is a space, not the zero that was sent, which Row could not show.
  EXPECT_EQ(Char(0, 1), ' ');
  EXPECT_EQ(Attr(0, 1), 0x17);
  EXPECT_EQ(Dirty(0, 1), 1);
  EXPECT_EQ(Char(0, 2), 'b');

  // At the last column it wraps, and at the last row it scrolls.
  SetUp();
  Feed(kEsc + "[25;80H" + std::string("\0z", 2));
  EXPECT_EQ(writer.ScrollCount(), 1);
  // The blank was written at the last cell of row 24, and the scroll that followed carried it up
  // to row 23.
  EXPECT_EQ(Char(23, 79), ' ');
  EXPECT_EQ(Row(24), "z");
}

TEST_F(ScreenWriterTest, HostHidesAndShowsItsCursor) {
  EXPECT_TRUE(writer.CursorVisible());
  Feed(kEsc + "[?25l");
  EXPECT_FALSE(writer.CursorVisible());
  // The mode number may stand anywhere in the list: here 25 comes after 7 and still shows the
  // cursor.
  Feed(kEsc + "[25l" + kEsc + "[?7;25h");  // without "?" it is another mode
  EXPECT_TRUE(writer.CursorVisible());
  // A full reset brings back a cursor that the host had hidden.
  Feed(kEsc + "[?25l" + kEsc + "c");
  EXPECT_TRUE(writer.CursorVisible());
}

TEST_F(ScreenWriterTest, EachWriterKeepsItsOwnScreenAndFlags) {
  ScreenWriter other;
  other.Init(kTerminalRows);
  writer.SetDoorwayActive(true);
  other.SetDoorwayActive(true);
  // Two line feeds on the bottom row scroll twice, and the closing sequence ends the door, so this
  // one feed changes the cells, count and flag that are then checked on the other writer.
  Feed(kEsc + "[25;1H\n\nab" + kEsc + "[2t");
  EXPECT_EQ(writer.ScrollCount(), 2);
  EXPECT_FALSE(writer.DoorwayActive());
  EXPECT_EQ(Row(24), "ab");
  EXPECT_EQ(other.ScrollCount(), 0);
  EXPECT_TRUE(other.DoorwayActive());
  // The other writer got no bytes, so its bottom row still holds the zeros it started with and has
  // no dirty mark.
  EXPECT_EQ(other.ScreenBuffer()[24 * kScreenRowBytes], 0);
  EXPECT_EQ(other.DirtyMap()[24][0], 0);
  writer.ResetScrollCount();
  EXPECT_EQ(writer.ScrollCount(), 0);
}

}  // namespace
