// The conference record's check and fields, and the commands the conference windows
// build from what the user typed or picked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "hostlink/ConferenceRecord.h"

namespace {

// A reply as the host sends it: lead byte, the 44 bytes of fields and flags, the check.
std::string Reply(const char* number, const char* name, const char* low, const char* high,
                  const char* lastRead, char flag, int checkOffset = 0) {
  // Each field is both padded and cut to its width: 5 + 13 + 8 + 8 + 8 and the flag make 43 bytes.
  // After the lead byte they fill places 1 to 43, the spare byte is at 44 and the check at 45.
  char body[64];
  std::snprintf(body, sizeof body, "%5.5s%-13.13s%8.8s%8.8s%8.8s%c", number, name, low, high,
                lastRead, flag);
  std::string reply = std::string("\x7f") + body + "\x01";
  // The sum is kept in one byte and so wraps at 256. A checkOffset other than 0 makes a reply
  // whose check is wrong.
  uint8_t sum = 0;
  for (size_t i = 1; i <= 43; ++i) sum += static_cast<uint8_t>(reply[i]);
  reply.push_back(static_cast<char>(sum + checkOffset));
  return reply;
}

TEST(ConferenceRecord, TheCheckCoversBytesOneTo43Only) {
  const std::string good = Reply("    1", "Support", "1", "3", "2", 'Y');
  ASSERT_EQ(good.size(), kConferenceReplySize);
  // A name whose bytes sum to a check of 128 or more is still a good record.
  const std::string highCheck = Reply("    7", "\xfe", "1", "2", "0", 'N');
  // Guards the case itself. The 43 bytes sum to 1718, which leaves 182 in one byte; as a signed
  // char that would be negative, and a comparison without the cast would fail.
  ASSERT_GE(static_cast<uint8_t>(highCheck.back()), 128);
  std::string otherLead = good;
  otherLead[0] = '\0';
  std::string otherSpare = good;
  otherSpare[44] = 'Z';
  std::string flagChanged = good;
  // 'N' is 11 less than 'Y', so the old check no longer fits. The lead and spare bytes above lie
  // outside the sum and may change freely.
  flagChanged[43] = 'N';
  struct Case {
    const char* what;
    std::string reply;
    bool valid;
  } const cases[] = {
      {"whole", good, true},
      {"check of 128 or more", highCheck, true},
      {"another lead byte", otherLead, true},
      {"another spare byte", otherSpare, true},
      {"check one off", Reply("    1", "Support", "1", "3", "2", 'Y', 1), false},
      {"the flag changed on the way", flagChanged, false},
      {"one byte short", good.substr(0, 45), false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A known text shows that a refused reply leaves the caller's record as it was.
    std::string record = "untouched";
    EXPECT_EQ(ConferenceReplyCheck(c.reply, &record), c.valid);
    if (c.valid) {
      // The record is the reply without lead, spare and check bytes, so its fields start at 0 and
      // the flag is at 42.
      EXPECT_EQ(record, c.reply.substr(1, 43));
    } else {
      EXPECT_EQ(record, "untouched");
    }
  }
}

TEST(ConferenceRecord, TheSelectedFlag) {
  const std::string record = Reply("    1", "Support", "1", "3", "2", 'Y').substr(1, 43);
  EXPECT_EQ(ConferenceMarkOf(record), ConferenceMark::Selected);
  EXPECT_EQ(ConferenceMarkOf(Reply("    1", "", "", "", "", 'N').substr(1, 43)),
            ConferenceMark::NotSelected);
  // A blank flag means the conference is missing, even though the record holds a number. An empty
  // record counts the same, so no reply is needed to ask for the mark.
  EXPECT_EQ(ConferenceMarkOf(Reply("    9", "", "", "", "", ' ').substr(1, 43)),
            ConferenceMark::Missing);
  EXPECT_EQ(ConferenceMarkOf(""), ConferenceMark::Missing);
}

TEST(ConferenceRecord, NumbersAreGroupedByThousands) {
  // The result has a fixed width for each field width, with room for every comma that could be
  // needed: 5 characters become 6 and 8 become 10. Short numbers get blanks in place of the
  // commas, which keeps the columns in line.
  struct Case {
    const char* field;
    const char* shown;
  } const cases[] = {
      {"12345", "12,345"},        {"   12", "    12"},        {"    0", "     0"},
      {"  123", "   123"},        {" 1234", " 1,234"},        {"12345678", "12,345,678"},
      {"    1000", "     1,000"}, {"       5", "         5"}, {" 1234567", " 1,234,567"},
      {"     999", "       999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(ConferenceGroupDigits(c.field), c.shown);
  }
}

TEST(ConferenceRecord, ARowShowsEachFieldAtItsWidth) {
  // The name is padded to 13 and the numbers to 8 before grouping, so "1234567" becomes " 1234567"
  // and then " 1,234,567".
  const std::string record =
      Reply("12345", "Programming", "10", "1234567", "    1000", 'Y').substr(1, 43);
  const ConferenceRowTexts row = ConferenceRowOf(record);
  EXPECT_EQ(row.number, "12,345");
  EXPECT_EQ(row.name, "Programming  ");
  EXPECT_EQ(row.low, "        10");
  EXPECT_EQ(row.high, " 1,234,567");
  EXPECT_EQ(row.lastRead, "     1,000");
  // Control bytes from the host show as blanks, a NUL among them.
  std::string odd = record;
  // Places 5 and 6 are the first two of the name, right after the number. The NUL must not end the
  // text early, or the rest of the name would be lost.
  odd[5] = '\0';
  odd[6] = '\x1b';
  EXPECT_EQ(ConferenceRowOf(odd).name, "  ogramming  ");
}

TEST(ConferenceCommands, TheJoinCommandFromTheEntry) {
  // The entry goes between "J " and " Q" unchanged, so the blank typed before the 2 leaves two in
  // a row. An entry of blanks alone sends nothing.
  struct Case {
    const char* typed;
    bool sent;
    const char* command;
  } const cases[] = {
      {"SUPPORT", true, "J SUPPORT Q"},
      {"1", true, "J 1 Q"},
      {" 2", true, "J  2 Q"},  // as typed
      {"MAIN BOARD", true, "J MAIN BOARD Q"},
      {"", false, ""},
      {"    ", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string command;
    EXPECT_EQ(ConferenceJoinCommand(c.typed, &command), c.sent);
    EXPECT_EQ(command, c.command);
  }
}

TEST(ConferenceCommands, AMenuWordGoesInAsTypingWouldGiveIt) {
  // Letters go in as capitals, and 26 characters is the longest word taken. A word that is too
  // long or has any other character is refused whole, not shortened or stripped.
  struct Case {
    std::string word;
    bool taken;
    const char* text;
  } const cases[] = {
      {"Support", true, "SUPPORT"},
      {"3", true, "3"},
      {std::string(26, 'x'), true, "XXXXXXXXXXXXXXXXXXXXXXXXXX"},
      {std::string(27, 'x'), false, ""},  // longer than the field
      {"", false, ""},
      {"a-b", false, ""},
      {"\x8e", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string text;
    EXPECT_EQ(ConferencePickText(c.word, &text), c.taken);
    EXPECT_EQ(text, c.text);
  }
}

TEST(ConferenceCommands, RequestsAndSelections) {
  // The run of backspaces has the same length whatever the number, so it does not grow with the
  // digits.
  EXPECT_EQ(ConferenceRequest(0), "\033[0[t\b\b\b\b\b\b\b\b\b");
  EXPECT_EQ(ConferenceRequest(12345), "\033[12345[t\b\b\b\b\b\b\b\b\b");
  // The closing blank stands where the "d" would be and is part of the command.
  EXPECT_EQ(ConferenceSelectCommand(3, true), "select 3 ");
  EXPECT_EQ(ConferenceSelectCommand(3, false), "select 3d");
  // 70000 does not fit in 16 bits, so a narrower number type on the way would name another
  // conference.
  EXPECT_EQ(ConferenceSelectCommand(70000, false), "select 70000d");
  EXPECT_EQ(ConferenceSelectAllCommand(true), "SELECT S");
  EXPECT_EQ(ConferenceSelectAllCommand(false), "SELECT D");
}

}  // namespace
