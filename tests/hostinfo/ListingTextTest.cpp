// The listing text as the viewers show it: colours, CP437, line ends, picked words.
#include "services/ListingText.h"

#include <gtest/gtest.h>

namespace {

// Bold and 33 give colour 0xE, and 44 gives background 1, hence 0x1E. The cursor move leaves no
// gap: "x" directly follows "!".
TEST(ListingText, ColourCodesBecomeCellColoursAndOtherSequencesVanish) {
  // Bold yellow on blue, then a reset; a cursor move is dropped.
  const auto lines = ListingParse("\x1b[1;33;44mHi\x1b[0m!\x1b[2J\x1b[10;5Hx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].chars, "Hi!x");
  EXPECT_EQ(lines[0].attrs[0], 0x1E);  // yellow (bright brown) on blue
  EXPECT_EQ(lines[0].attrs[1], 0x1E);
  EXPECT_EQ(lines[0].attrs[2], kListingPlainAttr);
  EXPECT_EQ(lines[0].attrs[3], kListingPlainAttr);
}

TEST(ListingText, ColourCarriesOverLineEndsAndResetsOnEmptyParameter) {
  const auto lines = ListingParse("\x1b[31mred\r\nstill\x1b[mplain");
  ASSERT_EQ(lines.size(), 2u);
  // ANSI counts red as 1, but the PC attribute has it as 4, so the number cannot be copied over.
  EXPECT_EQ(lines[1].attrs[0], 0x04);               // red in the PC's numbering
  EXPECT_EQ(lines[1].attrs[5], kListingPlainAttr);  // "\x1b[m" is a reset
}

TEST(ListingText, Cp437BytesStayAsTheyAre) {
  // Bytes 1 and 3 are drawable characters in CP437, so they must not be dropped as control codes.
  const auto lines = ListingParse("\xC9\xCD\xBB \x01\x03");
  EXPECT_EQ(lines[0].chars, "\xC9\xCD\xBB \x01\x03");
}

TEST(ListingText, LineEndsTabsAndBackspaces) {
  const auto lines = ListingParse("a\r\nb\nc\rd\fe\tf\bg");
  // CR LF counts as one line end, while a lone LF, CR or form feed each count as one too: a, b, c,
  // d and e make five lines.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].chars, "d");
  // The tab fills up to column 8, "f" lands there, and the backspace takes it away so that "g"
  // stands in its place.
  EXPECT_EQ(lines[4].chars, "e       g");
}

TEST(ListingText, CutSequencesAndEndlessParametersDoNotBreakTheParse) {
  EXPECT_EQ(ListingParse("ab\x1b").at(0).chars, "ab");
  EXPECT_EQ(ListingParse("ab\x1b[").at(0).chars, "ab");
  // 15,000 characters of parameters must be swallowed up to the closing "m", leaving only the "z".
  std::string flood = "\x1b[";
  for (int i = 0; i < 5000; ++i) flood += "99;";
  flood += "mz";
  EXPECT_EQ(ListingParse(flood).at(0).chars, "z");
}

// The column counts from 0 and may lie past the end of the line, which gives an empty word.
struct WordCase {
  const char* line;
  size_t col;
  ListingWordRule rule;
  const char* word;
};

TEST(ListingText, WordAtTheEdgesOfALine) {
  const WordCase cases[] = {
      {"README.TXT  1234", 0, ListingWordRule::FileName, "README.TXT"},    // first column
      {"README.TXT  1234", 9, ListingWordRule::FileName, "README.TXT"},    // last letter
      {"README.TXT  1234", 10, ListingWordRule::FileName, ""},             // the blank after
      {"get SORTER.TXT", 13, ListingWordRule::FileName, "SORTER.TXT"},     // line's end
      {"get SORTER.TXT", 14, ListingWordRule::FileName, ""},               // past the end
      {"(MY_FILE!.ZIP)", 5, ListingWordRule::FileName, "(MY_FILE!.ZIP)"},  // name characters
      {"  3  Tools", 2, ListingWordRule::MenuWord, "3"},
      {"[12]General", 2, ListingWordRule::MenuWord, "12"},  // brackets end a menu word
      {"README.TXT", 3, ListingWordRule::MenuWord, "README"},
      {"", 0, ListingWordRule::MenuWord, ""},
  };
  for (const WordCase& c : cases) {
    EXPECT_EQ(ListingWordAt(c.line, c.col, c.rule), c.word) << c.line << " @" << c.col;
  }
  // A menu word is cut at 29 characters, even when the column lies beyond that length.
  EXPECT_EQ(ListingWordAt(std::string(40, 'x'), 39, ListingWordRule::MenuWord).size(), 29u);
}

TEST(ListingText, DosFileNames) {
  // Up to eight characters, then at most one dot with up to three more. The part after the dot may
  // be empty, but the part before it may not.
  for (const char* ok : {"README.TXT", "A", "ABCDEFGH", "ABCDEFGH.ZIP", "X.C", "NAME."}) {
    EXPECT_TRUE(ListingIsDosFileName(ok)) << ok;
  }
  for (const char* bad : {"", "ABCDEFGHI", "ABCDEFGHI.TXT", ".TXT", "A.TEXT", "A.B.C"}) {
    EXPECT_FALSE(ListingIsDosFileName(bad)) << bad;
  }
}

TEST(ListingText, FindGoesOnAfterTheLastMatchAndRoundToTheStart) {
  const auto lines = ListingParse("one tool\r\ntwo\r\nTOOLS here");
  size_t line = 0, col = 0;
  ASSERT_TRUE(ListingFind(lines, "tool", &line, &col));
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(col, 4u);
  // The search includes its starting place, so without this step it would find the same match
  // again.
  col += 1;
  ASSERT_TRUE(ListingFind(lines, "tool", &line, &col));  // without regard to case
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(col, 0u);
  col += 1;
  ASSERT_TRUE(ListingFind(lines, "tool", &line, &col));  // round to the start
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(col, 4u);
  // A text that is nowhere ends the search after one round, and an empty text matches nothing.
  EXPECT_FALSE(ListingFind(lines, "three", &line, &col));
  EXPECT_FALSE(ListingFind(lines, "", &line, &col));
}

}  // namespace
