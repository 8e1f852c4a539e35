// The commands the file and bulletin dialogues build from what was typed.
#include "hostinfo/ListingCommands.h"

#include <gtest/gtest.h>

namespace {

// One entry and its outcome. The prefix brings its own closing blank, count is the highest number
// allowed or -1 when it is not known, and command stays empty unless the verdict is Ok.
struct EntryCase {
  EntryKind kind;
  const char* prefix;
  const char* typed;
  int count;
  EntryVerdict verdict;
  const char* command;
};

TEST(ListingCommands, EntriesBecomeCommandsOrAreRefused) {
  // One number out of range refuses the whole entry: "3 13" with 12 directories sends nothing, not
  // "F 3 NS". In "1 a 99" the A replaces all numbers, so 99 is not held against the count.
  // Bulletins are looser: "-" is refused as a directory but passes here.
  const EntryCase cases[] = {
      {EntryKind::Directories, "F ", "3 13", 12, EntryVerdict::OutOfRange, ""},
      {EntryKind::Directories, "F ", "3 12", 12, EntryVerdict::Ok, "F 3 12 NS"},
      {EntryKind::Directories, "F ", "a", 12, EntryVerdict::Ok, "F A NS"},
      {EntryKind::Directories, "F ", "1 a 99", 12, EntryVerdict::Ok, "F A NS"},  // A wins
      {EntryKind::Directories, "F ", "U", 12, EntryVerdict::Ok, "F U NS"},
      {EntryKind::Directories, "F ", "d3", 12, EntryVerdict::Ok, "F 3 NS"},  // first D out
      {EntryKind::Directories, "F ", " - ", 12, EntryVerdict::Invalid, ""},
      {EntryKind::Directories, "F ", "99", -1, EntryVerdict::Ok, "F 99 NS"},  // count unknown
      {EntryKind::Directories, "Z MODEM ", "3 5", 12, EntryVerdict::Ok, "Z MODEM 3 5 NS"},
      {EntryKind::Directories, "N 010195 ", "a", 2, EntryVerdict::Ok, "N 010195 A NS"},
      {EntryKind::Bulletins, "B ", "2 9", 8, EntryVerdict::OutOfRange, ""},
      {EntryKind::Bulletins, "B ", "2 8", 8, EntryVerdict::Ok, "B 2 8 NS"},
      {EntryKind::Bulletins, "B ", "a", 8, EntryVerdict::Ok, "B A NS"},
      {EntryKind::Bulletins, "B ", "X", 8, EntryVerdict::Ok, "B X NS"},
      {EntryKind::Bulletins, "B ", "-", 8, EntryVerdict::Ok, "B - NS"},  // only blanks fail
      {EntryKind::Bulletins, "B ", "   ", 8, EntryVerdict::Invalid, ""},
  };
  for (const EntryCase& c : cases) {
    const EntryResult r = EntryCommand(c.kind, c.prefix, c.typed, c.count);
    EXPECT_EQ(r.verdict, c.verdict) << c.prefix << c.typed;
    EXPECT_EQ(r.command, c.command) << c.prefix << c.typed;
  }
}

TEST(ListingCommands, SearchLocateAndNewFilesPrefixes) {
  EXPECT_EQ(SearchPrefix('Z', "  --modem"), "Z modem");
  EXPECT_EQ(SearchPrefix('L', "*.ZIP"), "L ZIP");  // from the first letter or digit
  // With no letter or digit there is nothing to search for, and the empty prefix says so.
  EXPECT_EQ(SearchPrefix('Z', " ** "), "");
  EXPECT_EQ(NewFilesPrefix("010295"), "N 010295");
  EXPECT_EQ(NewFilesPrefix("S"), "N S");
  EXPECT_EQ(NewFilesPrefix("s"), "N s");  // only a capital S becomes "S"
  EXPECT_EQ(NewFilesPrefix(""), "");
  // S is accepted in either case among the digits, but slashes are not.
  EXPECT_TRUE(NewFilesDateValid("0101sS"));
  EXPECT_FALSE(NewFilesDateValid("01/01/95"));
}

TEST(ListingCommands, PromptLineCountAndMenuPicks) {
  // The count is the number after the dash. Without one the result is -1, which EntryCommand takes
  // as unknown and leaves the numbers unchecked.
  EXPECT_EQ(PromptLineCount("Enter directories to list (1-12): "), 12);
  EXPECT_EQ(PromptLineCount(""), -1);
  EXPECT_EQ(PromptLineCount("(1-): "), -1);
  EXPECT_EQ(EntryWithPick("", "3"), "3");
  // The blank keeps the pick a number of its own; without it "1 2" and "3" would read as 1 and 23.
  EXPECT_EQ(EntryWithPick("1 2", "3"), "1 2 3");
  EXPECT_EQ(EntryWithPick("A", "3"), "3");  // a pick replaces "all"
}

}  // namespace
