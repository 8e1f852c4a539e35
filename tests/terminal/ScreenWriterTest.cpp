/*
 * Feeds byte strings to a ScreenWriter and checks what they leave behind: cells, dirty marks,
 * cursor, attribute, scroll count and the length of a sequence still held. A table covers short
 * inputs with one expected result each, and separate tests cover clearing, scrolling, held
 * sequences, resizing and zero bytes. Another group compares the full state after one read, two
 * reads and single bytes, since the way input is cut up must not change the screen. Fixture tests
 * share the member writer, while the comparison helpers build their own for each run.
 */
#include "terminal/ScreenWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenWriterTest : public ::testing::Test {
 protected:
  // Tests also call this in the middle of their body to start over. Assigning a new writer matters
  // there, because Init alone keeps the cursor and the attribute.
  void SetUp() override {
    writer = ScreenWriter();
    writer.Init(kTerminalRows);
  }

  // One call stands for one read. The size is passed along, so zero bytes inside the string reach
  // the writer too.
  void Feed(const std::string& bytes) {
    writer.WriteBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // The row's characters with zeros shown as blanks and trailing blanks cut.
  std::string Row(int r) const {
    std::string s;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      const uint8_t ch = Char(r, c);
      s += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased and the result is empty.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // A cell is two bytes, the character and then its attribute, so the character at row 2, column 9
  // is 18 bytes into the third row.
  uint8_t Char(int r, int c) const { return writer.ScreenBuffer()[r * kScreenRowBytes + 2 * c]; }
  uint8_t Attr(int r, int c) const {
    return writer.ScreenBuffer()[r * kScreenRowBytes + 2 * c + 1];
  }
  uint8_t Dirty(int r, int c) const { return writer.DirtyMap()[r][c]; }

  ScreenWriter writer;
};

// Must stay above kCases, which is built from it at start-up; objects in one source file are
// initialised in the order they are defined.
const std::string kEsc = "\x1b";

// One input and the state expected after it. Row and column count from 0, while the sequences
// count from 1. The attribute is a PC text attribute: foreground in the low three bits, 0x08 for
// intensity, background in bits 4 to 6 and 0x80 for blink.
struct WriterCase {
  const char* name;
  std::vector<std::string> reads;  // each one WriteBlock call
  std::string row0;                // what row 0 shows afterwards
  int row;
  int column;
  int attribute;
};

// Colour numbers in sequences order red and blue the other way round from the attribute byte: 31
// gives foreground 4 and 34 would give 1. So "[1;31m" is 0x04 + 0x08 = 0x0C, and "[5;44m" is 0x80
// + 0x10 + the default 0x07 = 0x97. A rejected sequence loses its ESC and shows the rest as text,
// and where the "[" is missing from row0 as well, only the parameters and what follows were shown.
const WriterCase kCases[] = {
    {"unsupported J shows [J", {"ab" + kEsc + "[J"}, "ab[J", 0, 4, 0x07},
    {"unsupported r shows parameters", {kEsc + "[2r"}, "2r", 0, 2, 0x07},
    {"unknown final abandons", {kEsc + "[5;1zX"}, "5;1zX", 0, 5, 0x07},  // 'z' is a parameter
    {"break below 0x30 abandons", {kEsc + "[12 x"}, "12 x", 0, 4, 0x07},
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
    {"bad m rejected", {kEsc + "[1;?m"}, "[1;?m", 0, 5, 0x07},
    {"position", {kEsc + "[10;20H"}, "", 9, 19, 0x07},
    {"position clamps", {kEsc + "[99;99H"}, "", 24, 79, 0x07},
    {"position f", {kEsc + "[5;5f"}, "", 4, 4, 0x07},
    {"zero position homes", {kEsc + "[5;5H" + kEsc + "[0;0H"}, "", 0, 0, 0x07},
    {"missing row", {kEsc + "[;5H"}, "", 0, 4, 0x07},
    {"semicolon without column rejected", {kEsc + "[5;H"}, "[5;H", 0, 4, 0x07},
    {"up zero stays", {kEsc + "[6;6H" + kEsc + "[0A"}, "", 5, 5, 0x07},
    {"up missing is one", {kEsc + "[6;6H" + kEsc + "[A"}, "", 4, 5, 0x07},
    {"up clamps", {kEsc + "[6;6H" + kEsc + "[99A"}, "", 0, 5, 0x07},
    {"down clamps", {kEsc + "[99B"}, "", 24, 0, 0x07},
    {"right clamps", {kEsc + "[99C"}, "", 0, 79, 0x07},
    {"left clamps", {kEsc + "[3C" + kEsc + "[9D"}, "", 0, 0, 0x07},
    {"two numbers for A rejected", {kEsc + "[1;2A"}, "[1;2A", 0, 5, 0x07},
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
    {"line feed keeps column", {"ab\ncd"}, "ab", 1, 4, 0x07},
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
};

TEST_F(ScreenWriterTest, SequencesAndControlCharacters) {
  for (const WriterCase& c : kCases) {
    // Each case needs a fresh writer, or the cursor and colours of the previous one would carry
    // over.
    SetUp();
    for (const std::string& read : c.reads) Feed(read);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Row(0), c.row0);
    EXPECT_EQ(writer.CursorRow(), c.row);
    EXPECT_EQ(writer.CursorColumn(), c.column);
    EXPECT_EQ(writer.Attribute(), c.attribute);
    // Every case ends with its sequences applied, rejected or abandoned, so nothing may still be
    // held.
    EXPECT_EQ(writer.PendingLength(), 0u);
  }
}

// Cells are read directly because Row shows a zero and a space alike. The attribute 0x17 is blue
// background 0x10 plus the default foreground 0x07.
TEST_F(ScreenWriterTest, ClearFillsZerosInCurrentAttributeAndMarksEveryRow) {
  Feed("hello\r\nworld" + kEsc + "[44m" + kEsc + "[2J");
  for (int r = 0; r < kTerminalRows; ++r) {
    EXPECT_EQ(Dirty(r, 0), 1) << r;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      ASSERT_EQ(Char(r, c), 0);
      ASSERT_EQ(Attr(r, c), 0x17);
    }
  }
  // The text had left the cursor on row 1, column 5, so this shows that clearing also homes it.
  EXPECT_EQ(writer.CursorRow(), 0);
  EXPECT_EQ(writer.CursorColumn(), 0);
}

TEST_F(ScreenWriterTest, StoredCharactersMarkTheirCellsOnly) {
  // Row 3, column 10 is cell (2, 9), so A and B land in columns 9 and 10. The home cell stays
  // unmarked: moving the cursor away marks nothing.
  Feed(kEsc + "[3;10HAB");
  EXPECT_EQ(Dirty(2, 9), 1);
  EXPECT_EQ(Dirty(2, 10), 1);
  EXPECT_EQ(Dirty(2, 0), 0);
  EXPECT_EQ(Dirty(2, 11), 0);
  EXPECT_EQ(Dirty(0, 0), 0);
}

TEST_F(ScreenWriterTest, EraseToEndOfLineUsesCurrentAttributeAndMarksTheRow) {
  // The cursor goes to column 2 before the erase, so "ab" keeps 0x07 and columns 2 to 79 take
  // 0x47, red background with the default foreground. This erase stores spaces, where the full
  // clear stores zeros.
  Feed("abcdef" + kEsc + "[1;3H" + kEsc + "[41m" + kEsc + "[K");
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Attr(0, 1), 0x07);
  for (int c = 2; c < kScreenWriterColumns; ++c) {
    ASSERT_EQ(Char(0, c), ' ');
    ASSERT_EQ(Attr(0, c), 0x47);
  }
  EXPECT_EQ(Dirty(0, 0), 1);
  EXPECT_EQ(writer.CursorColumn(), 2);
}

TEST_F(ScreenWriterTest, WrapAndScrollCount) {
  // 81 characters from column 0: the 81st lands at column 0 of the next row.
  Feed(std::string(80, 'a') + "b");
  EXPECT_EQ(Char(1, 0), 'b');
  EXPECT_EQ(writer.CursorRow(), 1);
  EXPECT_EQ(writer.CursorColumn(), 1);
  EXPECT_EQ(writer.ScrollCount(), 0);

  // The same on the last row scrolls once; the new bottom row is blank in 0x07.
  Feed(kEsc + "[31m" + kEsc + "[25;1H" + std::string(80, 'c') + "d");
  EXPECT_EQ(writer.ScrollCount(), 1);
  EXPECT_EQ(Row(0), "b");  // the old row 0 is gone, row 1 moved up
  EXPECT_EQ(Row(23), std::string(80, 'c'));
  EXPECT_EQ(Row(24), "d");
  // Only the written "d" carries the red foreground; the cell beside it was filled by the scroll,
  // which does not use the current attribute.
  EXPECT_EQ(Attr(24, 0), 0x04);
  EXPECT_EQ(Attr(24, 1), 0x07);
  EXPECT_EQ(Char(24, 1), ' ');
  EXPECT_EQ(writer.CursorRow(), 24);
  EXPECT_EQ(writer.CursorColumn(), 1);
}

TEST_F(ScreenWriterTest, ScrollingLeavesDirtyMapToTheWindow) {
  Feed(kEsc + "[25;1Hx");
  // Plays the part of a window that has drawn everything, so any mark found later comes from the
  // scrolling itself.
  std::memset(writer.DirtyMap(), 0, sizeof(DirtyRow) * kTerminalRows);  // all drawn
  Feed("\n\n\n");
  // Three line feeds on the bottom row move the "x" from row 24 to row 21. The count is how the
  // movement is reported, as no cell is marked for it.
  EXPECT_EQ(writer.ScrollCount(), 3);
  EXPECT_EQ(Row(21), "x");
  for (int r = 0; r < kTerminalRows; ++r) EXPECT_EQ(Dirty(r, 0), 0) << r;
}

TEST_F(ScreenWriterTest, TabOnTheLastRowScrolls) {
  // Column 73 is index 72, and the next stop, 80, lies past the row's end. The cursor therefore
  // goes to column 0 of the next row, which on the last row means a scroll.
  Feed(kEsc + "[25;73H\t");
  EXPECT_EQ(writer.ScrollCount(), 1);
  EXPECT_EQ(writer.CursorRow(), 24);
  EXPECT_EQ(writer.CursorColumn(), 0);
}

TEST_F(ScreenWriterTest, SequenceEndingInTEndsTheDoorAndDrawsNothing) {
  writer.SetDoorwayActive(true);
  // The "b" right after the sequence shows that output goes on normally and that the sequence took
  // up no cell.
  Feed("a" + kEsc + "[2tb");
  EXPECT_FALSE(writer.DoorwayActive());
  EXPECT_EQ(Row(0), "ab");
}

TEST_F(ScreenWriterTest, HeldSequenceWaitsAcrossReads) {
  Feed("a" + kEsc + "[1;");
  // The held length counts the ESC itself: ESC, "[", "1" and ";" make 4, and the two digits of the
  // next read make 6.
  EXPECT_EQ(writer.PendingLength(), 4u);
  EXPECT_EQ(Row(0), "a");
  Feed("33");
  EXPECT_EQ(writer.PendingLength(), 6u);
  Feed("mb");
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(Row(0), "ab");
  // Yellow is foreground 6, and intensity adds 8.
  EXPECT_EQ(Attr(0, 1), 0x0E);
}

TEST_F(ScreenWriterTest, HeldSequenceEndsAtItsLimit) {
  Feed(kEsc + "[");
  // 200 digits never reach a final character. Once the limit is passed the held digits are shown
  // and later ones are plain text, so the total is 80 + 80 + 40 cells.
  for (int i = 0; i < 10; ++i) Feed(std::string(20, '7'));
  EXPECT_EQ(writer.PendingLength(), 0u);  // the limit ended it; it showed as text
  EXPECT_EQ(Row(0), std::string(80, '7'));
  EXPECT_EQ(Row(1), std::string(80, '7'));
  EXPECT_EQ(Row(2), std::string(40, '7'));  // no digit lost
}

TEST_F(ScreenWriterTest, WriteCharHoldsSequences) {
  // Goes through WriteChar only, so a sequence has to be held from one call to the next just as it
  // is between blocks.
  for (char c : "x" + kEsc + "[1;35my") writer.WriteChar(static_cast<uint8_t>(c));
  EXPECT_EQ(Row(0), "xy");
  EXPECT_EQ(Attr(0, 1), 0x0D);
  EXPECT_EQ(writer.PendingLength(), 0u);
  writer.WriteChar(0x1B);
  writer.WriteChar('[');
  EXPECT_EQ(writer.PendingLength(), 2u);
  writer.WriteChar('J');  // unsupported: shows as text
  EXPECT_EQ(Row(0), "xy[J");
}

TEST_F(ScreenWriterTest, InitKeepsCursorAndAttributeButDropsHeldSequence) {
  // Row 30 is first clamped to row 24 of the normal screen, then Init(10) pulls the cursor up to
  // row 9. The unfinished "[1" is there to be dropped.
  Feed(kEsc + "[31m" + kEsc + "[30;5H" + kEsc + "[1");
  writer.Init(10);
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(writer.CursorRow(), 9);  // kept, but inside the smaller screen
  EXPECT_EQ(writer.CursorColumn(), 4);
  EXPECT_EQ(writer.Attribute(), 0x04);
  // Moving down now stops at the new height, not the old one.
  Feed(kEsc + "[99B");
  EXPECT_EQ(writer.CursorRow(), 9);
}

TEST_F(ScreenWriterTest, TallScreenUpToSixtyRows) {
  // This overload of Init writes into the caller's memory, so the buffer is sized for the most
  // rows the writer accepts; the 99 asked for is cut to that.
  std::vector<uint8_t> tall(kScreenWriterMaxRows * kScreenRowBytes, 0);
  ScreenWriter w;
  w.Init(tall.data(), 99);
  EXPECT_EQ(w.Rows(), kScreenWriterMaxRows);
  const std::string s = kEsc + "[99;1Hz" + kEsc + "[2J";
  w.WriteBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  EXPECT_EQ(w.CursorRow(), 0);
  EXPECT_EQ(tall[59 * kScreenRowBytes], 0);  // the bottom row was written, then cleared
  // The buffer began as zeros, so 0x07 here proves that the writer reached its bottom row.
  EXPECT_EQ(tall[59 * kScreenRowBytes + 1], 0x07);
}

// Everything a feed leaves behind that the window or the next read can see.
struct WriterState {
  // Copies, not pointers, because the writers these states come from are gone by the time two
  // states are compared.
  std::vector<uint8_t> cells;
  std::vector<uint8_t> dirty;
  int row;
  int column;
  int attribute;
  int scrollCount;
  bool doorwayActive;
  size_t pending;
  // The defaulted comparison covers each field, so a field added here is compared too, provided
  // StateOf fills it.
  bool operator==(const WriterState&) const = default;
};

WriterState StateOf(const ScreenWriter& w) {
  const uint8_t* cells = w.ScreenBuffer();
  const uint8_t* dirty = w.DirtyMap()[0];
  // The values follow the order of the fields in WriterState. Several neighbours are ints, so a
  // swapped pair would still compile.
  return {{cells, cells + kTerminalRows * kScreenRowBytes},
          {dirty, dirty + kTerminalRows * kScreenWriterColumns},
          w.CursorRow(),
          w.CursorColumn(),
          w.Attribute(),
          w.ScrollCount(),
          w.DoorwayActive(),
          w.PendingLength()};
}

// The same bytes fed through a fresh writer in the given reads.
WriterState FeedInReads(const std::string& bytes, const std::vector<size_t>& cuts) {
  ScreenWriter w;
  w.Init(kTerminalRows);
  // Set so that a sequence ending in "t" leaves a visible difference in the state.
  w.SetDoorwayActive(true);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t from = 0;
  // Cuts are offsets into bytes in rising order, none beyond its size. With "abc" and a cut at 1
  // the reads are "a" and "bc"; with no cuts the single write below sends everything.
  for (size_t cut : cuts) {
    w.WriteBlock(p + from, cut - from);
    from = cut;
  }
  w.WriteBlock(p + from, bytes.size() - from);
  return StateOf(w);
}

WriterState FeedByteByByte(const std::string& bytes) {
  ScreenWriter w;
  w.Init(kTerminalRows);
  w.SetDoorwayActive(true);
  for (char c : bytes) w.WriteChar(static_cast<uint8_t>(c));
  return StateOf(w);
}

// Fed whole, a byte at a time, and in two reads split at every point: one screen.
void ExpectSameWhateverTheReads(const std::string& bytes) {
  const WriterState whole = FeedInReads(bytes, {});
  EXPECT_TRUE(FeedByteByByte(bytes) == whole) << "byte by byte";
  // Cuts at 0 and at the full size are included, so an empty read before or after the data must
  // change nothing either.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    // ASSERT leaves only this helper at the first differing split, which keeps one fault from
    // reporting at each later offset; the caller carries on.
    ASSERT_TRUE(FeedInReads(bytes, {cut}) == whole) << "split at " << cut;
  }
}

// "ESC [ 0...0 1 ; 3 1 m" of the given length (ESC and final included), then "x".
std::string BoldRedSequenceOfLength(size_t length) {
  // Leading zeros pad the first number without changing its value. For length 20 that is 2 + 13
  // zeros + 5; the "x" is not counted. A length below 7 would wrap the unsigned subtraction.
  const std::string tail = "1;31m";
  return kEsc + "[" + std::string(length - 2 - tail.size(), '0') + tail + "x";
}

TEST_F(ScreenWriterTest, SequenceLengthsAroundTheLimitGiveOneScreenWhateverTheReads) {
  const size_t limit = kSequenceMax;
  // The lengths step across kSequenceMax one by one, since the last accepted and the first refused
  // length are where reads of different sizes could disagree.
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
      // Row and column are folded into one cell index, so the check holds however many rows the
      // text wraps over.
      EXPECT_EQ(whole.row * kScreenWriterColumns + whole.column, 1);
    } else {
      // Too long: everything after the "[" shows as text, in the old attribute.
      EXPECT_EQ(whole.attribute, 0x07);
      EXPECT_EQ(whole.cells[0], '0');
      // ESC and "[" are not shown, and the x is added. An overlong sequence of 200 thus fills 199
      // cells and leaves the cursor at row 2, column 39.
      const size_t shown = length - 2 + 1;  // parameters, final, x
      EXPECT_EQ(static_cast<size_t>(whole.row * kScreenWriterColumns + whole.column), shown);
      // Turns the cell index into a byte offset at two bytes per cell, so last - 2 is the cell
      // before. It relies on the rows following each other without a gap.
      const size_t last = (shown - 1) * 2;
      EXPECT_EQ(whole.cells[last], 'x');
      EXPECT_EQ(whole.cells[last - 2], 'm');
    }
    EXPECT_EQ(whole.pending, 0u);
  }
}

TEST_F(ScreenWriterTest, StreamsGiveOneScreenWhateverTheReads) {
  // No expected screens are given: each stream is compared only with itself under other reads. The
  // strings holding zero bytes pass their length, as a literal would otherwise end at the first
  // zero.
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
  // The column matters where the text cannot tell: in "at the end of a read" Row cuts the trailing
  // blank, and only column 4 shows that the zero byte took a cell.
  const NulCase cases[] = {
      {"between text", std::string("ab\0\0cd", 6), "ab  cd", 6},
      {"after a sequence", kEsc + "[1m" + std::string("\0x", 2), " x", 2},
      {"after ESC", "a" + kEsc + std::string("\0b", 2), "a b", 3},
      {"breaking a sequence", "a" + kEsc + "[12" + std::string("\0b", 2), "a12 b", 5},
      {"at the end of a read", std::string("abc\0", 4), "abc", 4},
  };
  for (const NulCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on writers of its own, so the fixture's writer is reset and fed separately for the
    // checks on exact content.
    ExpectSameWhateverTheReads(c.bytes);
    SetUp();
    Feed(c.bytes);
    EXPECT_EQ(Row(0), c.row0);
    EXPECT_EQ(writer.CursorColumn(), c.column);
  }

  // The blank is a space in the current attribute, marked for drawing like any character.
  SetUp();
  Feed(kEsc + "[44m" + std::string("a\0b", 3));
  EXPECT_EQ(Char(0, 1), ' ');
  EXPECT_EQ(Attr(0, 1), 0x17);
  EXPECT_EQ(Dirty(0, 1), 1);
  EXPECT_EQ(Char(0, 2), 'b');

  // At the last column it wraps, and at the last row it scrolls.
  SetUp();
  // The zero byte fills the bottom right cell, the screen scrolls once, and the blank ends up on
  // row 23 with the "z" below it.
  Feed(kEsc + "[25;80H" + std::string("\0z", 2));
  EXPECT_EQ(writer.ScrollCount(), 1);
  EXPECT_EQ(Char(23, 79), ' ');
  EXPECT_EQ(Row(24), "z");
}

TEST_F(ScreenWriterTest, EachWriterKeepsItsOwnScreenAndFlags) {
  ScreenWriter other;
  other.Init(kTerminalRows);
  writer.SetDoorwayActive(true);
  other.SetDoorwayActive(true);
  // Scrolls twice, writes text and ends the door in one writer; the other, set up alike, must show
  // none of it in its count, flag, cells or marks.
  Feed(kEsc + "[25;1H\n\nab" + kEsc + "[2t");
  EXPECT_EQ(writer.ScrollCount(), 2);
  EXPECT_FALSE(writer.DoorwayActive());
  EXPECT_EQ(Row(24), "ab");
  EXPECT_EQ(other.ScrollCount(), 0);
  EXPECT_TRUE(other.DoorwayActive());
  EXPECT_EQ(other.ScreenBuffer()[24 * kScreenRowBytes], 0);
  EXPECT_EQ(other.DirtyMap()[24][0], 0);
  // The count adds up over feeds until it is reset here.
  writer.ResetScrollCount();
  EXPECT_EQ(writer.ScrollCount(), 0);
}

}  // namespace
