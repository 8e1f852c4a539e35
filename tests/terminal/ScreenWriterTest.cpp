#include "terminal/ScreenWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(ScreenBuffer, 0, sizeof ScreenBuffer);
    std::memset(DirtyMap, 0, sizeof DirtyMap);
    ScrollCount = 0;
    DoorwayActive = false;
    writer = ScreenWriter();
    writer.Init(ScreenBuffer, kTerminalRows);
  }

  void Feed(const std::string& bytes) {
    writer.WriteBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // The row's characters with zeros shown as blanks and trailing blanks cut.
  static std::string Row(int r) {
    std::string s;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      const uint8_t ch = ScreenBuffer[r * kScreenRowBytes + 2 * c];
      s += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  static uint8_t Char(int r, int c) { return ScreenBuffer[r * kScreenRowBytes + 2 * c]; }
  static uint8_t Attr(int r, int c) { return ScreenBuffer[r * kScreenRowBytes + 2 * c + 1]; }

  ScreenWriter writer;
};

const std::string kEsc = "\x1b";

struct WriterCase {
  const char* name;
  std::vector<std::string> reads;  // each one WriteBlock call
  std::string row0;                // what row 0 shows afterwards
  int row;
  int column;
  int attribute;
};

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
    {"zero byte ends the read", {std::string("ab\0cd", 5), "e"}, "abe", 0, 3, 0x07},
    {"zero ends a held sequence",
     {"a" + kEsc + "[1", std::string("\0zz", 3), "b"},
     "a1b",
     0,
     3,
     0x07},
    {"long number in one read", {kEsc + "[" + std::string(200, '0') + "1m"}, "", 0, 0, 0x0F},
};

TEST_F(ScreenWriterTest, SequencesAndControlCharacters) {
  for (const WriterCase& c : kCases) {
    SetUp();
    for (const std::string& read : c.reads) Feed(read);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Row(0), c.row0);
    EXPECT_EQ(writer.CursorRow(), c.row);
    EXPECT_EQ(writer.CursorColumn(), c.column);
    EXPECT_EQ(writer.Attribute(), c.attribute);
    EXPECT_EQ(writer.PendingLength(), 0u);
  }
}

TEST_F(ScreenWriterTest, ClearFillsZerosInCurrentAttributeAndMarksEveryRow) {
  Feed("hello\r\nworld" + kEsc + "[44m" + kEsc + "[2J");
  for (int r = 0; r < kTerminalRows; ++r) {
    EXPECT_EQ(DirtyMap[r][0], 1) << r;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      ASSERT_EQ(Char(r, c), 0);
      ASSERT_EQ(Attr(r, c), 0x17);
    }
  }
  EXPECT_EQ(writer.CursorRow(), 0);
  EXPECT_EQ(writer.CursorColumn(), 0);
}

TEST_F(ScreenWriterTest, StoredCharactersMarkTheirCellsOnly) {
  Feed(kEsc + "[3;10HAB");
  EXPECT_EQ(DirtyMap[2][9], 1);
  EXPECT_EQ(DirtyMap[2][10], 1);
  EXPECT_EQ(DirtyMap[2][0], 0);
  EXPECT_EQ(DirtyMap[2][11], 0);
  EXPECT_EQ(DirtyMap[0][0], 0);
}

TEST_F(ScreenWriterTest, EraseToEndOfLineUsesCurrentAttributeAndMarksTheRow) {
  Feed("abcdef" + kEsc + "[1;3H" + kEsc + "[41m" + kEsc + "[K");
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Attr(0, 1), 0x07);
  for (int c = 2; c < kScreenWriterColumns; ++c) {
    ASSERT_EQ(Char(0, c), ' ');
    ASSERT_EQ(Attr(0, c), 0x47);
  }
  EXPECT_EQ(DirtyMap[0][0], 1);
  EXPECT_EQ(writer.CursorColumn(), 2);
}

TEST_F(ScreenWriterTest, WrapAndScrollCount) {
  // 81 characters from column 0: the 81st lands at column 0 of the next row.
  Feed(std::string(80, 'a') + "b");
  EXPECT_EQ(Char(1, 0), 'b');
  EXPECT_EQ(writer.CursorRow(), 1);
  EXPECT_EQ(writer.CursorColumn(), 1);
  EXPECT_EQ(ScrollCount, 0);

  // The same on the last row scrolls once; the new bottom row is blank in 0x07.
  Feed(kEsc + "[31m" + kEsc + "[25;1H" + std::string(80, 'c') + "d");
  EXPECT_EQ(ScrollCount, 1);
  EXPECT_EQ(Row(0), "b");  // the old row 0 is gone, row 1 moved up
  EXPECT_EQ(Row(23), std::string(80, 'c'));
  EXPECT_EQ(Row(24), "d");
  EXPECT_EQ(Attr(24, 0), 0x04);
  EXPECT_EQ(Attr(24, 1), 0x07);
  EXPECT_EQ(Char(24, 1), ' ');
  EXPECT_EQ(writer.CursorRow(), 24);
  EXPECT_EQ(writer.CursorColumn(), 1);
}

TEST_F(ScreenWriterTest, ScrollingLeavesDirtyMapToTheWindow) {
  Feed(kEsc + "[25;1Hx");
  std::memset(DirtyMap, 0, sizeof DirtyMap);
  Feed("\n\n\n");
  EXPECT_EQ(ScrollCount, 3);
  EXPECT_EQ(Row(21), "x");
  for (int r = 0; r < kTerminalRows; ++r) EXPECT_EQ(DirtyMap[r][0], 0) << r;
}

TEST_F(ScreenWriterTest, TabOnTheLastRowScrolls) {
  Feed(kEsc + "[25;73H\t");
  EXPECT_EQ(ScrollCount, 1);
  EXPECT_EQ(writer.CursorRow(), 24);
  EXPECT_EQ(writer.CursorColumn(), 0);
}

TEST_F(ScreenWriterTest, SequenceEndingInTEndsTheDoorAndDrawsNothing) {
  DoorwayActive = true;
  Feed("a" + kEsc + "[2tb");
  EXPECT_FALSE(DoorwayActive);
  EXPECT_EQ(Row(0), "ab");
}

TEST_F(ScreenWriterTest, HeldSequenceWaitsAcrossReads) {
  Feed("a" + kEsc + "[1;");
  EXPECT_EQ(writer.PendingLength(), 4u);
  EXPECT_EQ(Row(0), "a");
  Feed("33");
  EXPECT_EQ(writer.PendingLength(), 6u);
  Feed("mb");
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Attr(0, 1), 0x0E);
}

TEST_F(ScreenWriterTest, HeldSequenceEndsAtItsLimit) {
  Feed(kEsc + "[");
  for (int i = 0; i < 10; ++i) Feed(std::string(20, '7'));
  EXPECT_EQ(writer.PendingLength(), 0u);  // the limit ended it; it showed as text
  EXPECT_EQ(Row(0), std::string(80, '7'));
  EXPECT_EQ(Row(1), std::string(80, '7'));
  EXPECT_EQ(Row(2), std::string(40, '7'));  // no digit lost
}

TEST_F(ScreenWriterTest, WriteCharHoldsSequences) {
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
  Feed(kEsc + "[31m" + kEsc + "[30;5H" + kEsc + "[1");
  writer.Init(ScreenBuffer, 10);
  EXPECT_EQ(writer.PendingLength(), 0u);
  EXPECT_EQ(writer.CursorRow(), 9);  // kept, but inside the smaller screen
  EXPECT_EQ(writer.CursorColumn(), 4);
  EXPECT_EQ(writer.Attribute(), 0x04);
  Feed(kEsc + "[99B");
  EXPECT_EQ(writer.CursorRow(), 9);
}

TEST_F(ScreenWriterTest, TallScreenUpToSixtyRows) {
  std::vector<uint8_t> tall(kScreenWriterMaxRows * kScreenRowBytes, 0);
  ScreenWriter w;
  w.Init(tall.data(), 99);
  EXPECT_EQ(w.Rows(), kScreenWriterMaxRows);
  const std::string s = kEsc + "[99;1Hz" + kEsc + "[2J";
  w.WriteBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  EXPECT_EQ(w.CursorRow(), 0);
  EXPECT_EQ(tall[59 * kScreenRowBytes], 0);  // the bottom row was written, then cleared
  EXPECT_EQ(tall[59 * kScreenRowBytes + 1], 0x07);
}

}  // namespace
