/*
 * Checks the dialer's decisions without a line or a modem: the command built from a phone book
 * entry, the reading of a modem's answers and the login data made from the entry. DialerConfig and
 * Entry supply fresh inputs and a test changes only its own copy, so no state passes between
 * tests. Answers are handled in two stages: DialerAnswerLine gathers characters into a line, while
 * the classifying functions take a finished line as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "phonebook/DialerLogic.h"

namespace {

Configuration DialerConfig() {
  Configuration c{};
  CopyField(c.connectString, 21, "CONNECT");
  CopyField(c.recycleString1, 21, "NO DIAL TONE");
  CopyField(c.recycleString2, 21, "NO CARRIER");
  CopyField(c.recycleString3, 21, "NO ANSWER");
  CopyField(c.recycleString4, 21, "VOICE");
  CopyField(c.abortString, 21, "ERROR");
  CopyField(c.busyString, 21, "BUSY");
  CopyField(c.dialPrefix, 21, "AT");
  CopyField(c.dialSuffix, 21, "DT");
  CopyField(c.mnpOnString, 21, "&Q5");
  CopyField(c.mnpOffString, 21, "&Q0");
  CopyField(c.defaultBaudText, 7, "9600");
  return c;
}

// Defaults go in first, so the fields that are not passed have defined values; an empty `baud`
// leaves the speed to the configuration's defaultBaudText.
PhoneBookEntry Entry(const char* number, const char* baud, const char* mnp) {
  PhoneBookEntry e;
  EntrySetDefaults(e);
  CopyField(e.number, sizeof e.number, number);
  CopyField(e.baudRate, sizeof e.baudRate, baud);
  CopyField(e.mnpStatus, sizeof e.mnpStatus, mnp);
  return e;
}

// A status of Y or N decides alone and anything else leaves it to the speed: 19200 with N still
// gets &Q0, 2400 with Y gets &Q5, and 38400 with X gets &Q5 for being fast.
TEST(DialerCommand, MnpStringFollowsStatusAndSpeed) {
  Configuration c = DialerConfig();
  PrefixCode none[kPrefixRows] = {};
  struct Case {
    const char *baud, *mnp, *expected;
  } cases[] = {
      {"", "", "AT&Q5DT5551234"},  // the default speed 9600 counts as fast
      {"2400", "", "AT&Q0DT5551234"},   {"19200", "N", "AT&Q0DT5551234"},
      {"2400", "Y", "AT&Q5DT5551234"},  {"2400", "y", "AT&Q5DT5551234"},  // taken in upper case
      {"38400", "X", "AT&Q5DT5551234"},  // neither Y nor N: by speed
  };
  for (const Case& k : cases)
    EXPECT_EQ(DialerBuildCommand(Entry("5551234", k.baud, k.mnp), c, none), k.expected)
        << k.baud << "/" << k.mnp;
  Configuration plain = DialerConfig();
  plain.mnpOnString[0] = '\0';
  // With the MNP string empty nothing goes between AT and DT, and the ^ and ~ of the number enter
  // the command unchanged.
  EXPECT_EQ(DialerBuildCommand(Entry("^~1", "", ""), plain, none), "ATDT^~1");
}

TEST(DialerCommand, PrefixCodesExpandAndLongCommandsAreCut) {
  Configuration c = DialerConfig();
  c.mnpOnString[0] = '\0';
  PrefixCode table[kPrefixRows] = {};
  CopyField(table[0].key, 2, "A");
  CopyField(table[0].replacement, 40, "9,");
  CopyField(table[1].key, 2, "B");
  CopyField(table[1].replacement, 40, "1234567890123456789012345678901234567");
  EXPECT_EQ(DialerBuildCommand(Entry("A5551234", "", ""), c, table), "ATDT9,5551234");
  // ATDT and the 37 replacement digits make 41 characters and 999 brings them to 44, so the cut at
  // 40 takes off the last 7 as well as the 999.
  std::string cut = DialerBuildCommand(Entry("B999", "", ""), c, table);
  EXPECT_EQ(cut.size(), kDialCommandMax);
  EXPECT_EQ(cut, std::string("ATDT1234567890123456789012345678901234567").substr(0, 40));
}

// Matching is case-sensitive, and an echo of the dial command has to come out as Other, or it
// would be taken for the modem's answer.
TEST(DialerAnswers, ConnectRecycleAndOtherLines) {
  Configuration c = DialerConfig();
  struct Case {
    const char* line;
    DialerAnswer expected;
  } cases[] = {
      {"CONNECT 2400/ARQ", DialerAnswer::Connect},
      {"CONNECT", DialerAnswer::Connect},
      {"BUSY", DialerAnswer::Recycle},
      {"NO CARRIER", DialerAnswer::Recycle},
      {"NO DIAL TONE", DialerAnswer::Recycle},
      {"NO ANSWER", DialerAnswer::Recycle},
      {"VOICE", DialerAnswer::Recycle},
      {"ERROR", DialerAnswer::Recycle},
      {"RING", DialerAnswer::Other},
      {"ATDT5551234", DialerAnswer::Other},
      {"", DialerAnswer::Other},
      {"connect 2400", DialerAnswer::Other},
  };
  for (const Case& k : cases) EXPECT_EQ(DialerClassifyAnswer(k.line, c), k.expected) << k.line;

  // Empty strings in the setup never match, or every line would end the attempt.
  Configuration blank = c;
  blank.busyString[0] = blank.recycleString4[0] = blank.connectString[0] = '\0';
  EXPECT_EQ(DialerClassifyAnswer("RING", blank), DialerAnswer::Other);
  EXPECT_EQ(DialerClassifyAnswer("CONNECT 2400", blank), DialerAnswer::Other);
  EXPECT_EQ(DialerClassifyAnswer("NO CARRIER", blank), DialerAnswer::Recycle);
}

// A speed can be enough by itself: 9600 and 19200 count as error-free with no word after them,
// whereas 1200 and 2400 need one such as ARQ, REL or EC.
TEST(DialerAnswers, ErrorCorrectionWords) {
  struct Case {
    const char* line;
    bool errorFree;
  } cases[] = {
      {"CONNECT 2400/REL", true},  {"CONNECT 2400", false},    {"CONNECT 9600", true},
      {"CONNECT 19200", true},     {"CONNECT 2400/ARQ", true}, {"CONNECT 14400/V42BIS", true},
      {"CONNECT 2400 EC", true},   {"CONNECT 1200/REC", true}, {"CONNECT 1200", false},
      {"CONNECT 2400/LAPM", true},
  };
  for (const Case& k : cases) EXPECT_EQ(DialerErrorFreeConnect(k.line), k.errorFree) << k.line;
}

TEST(DialerAnswers, LinesEndAtCarriageReturnAndAreCutAt80) {
  DialerAnswerLine line;
  std::string got;
  // The first CR ends an empty line, giving []; the LF after it is dropped, or the next text would
  // start with it instead of being OK.
  for (char b : std::string("\r\nOK\r\n")) {
    if (line.Add(b)) got += std::string("[") + line.Text() + "]";
  }
  EXPECT_EQ(got, "[][OK]");
  // A full buffer does not end the line: characters past the limit are dropped and only the CR
  // makes Add return true.
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(line.Add('X'));
  EXPECT_TRUE(line.Add('\r'));
  EXPECT_EQ(std::strlen(line.Text()), kAnswerLineMax);
}

TEST(DialerLoginData, NameSplitAndTerminalMode) {
  PhoneBookEntry e;
  EntrySetDefaults(e);
  CopyField(e.userName, sizeof e.userName, "JOHN Q PUBLIC");
  CopyField(e.password, sizeof e.password, "SECRET");
  CopyField(e.bbsName, sizeof e.bbsName, "THE VERY LONG NAMED BOARD OF ALL");
  DialerLogin login = DialerMakeLogin(e, 7, true);
  EXPECT_STREQ(login.firstName, "JOHN");
  EXPECT_STREQ(login.lastName, "Q PUBLIC");
  EXPECT_STREQ(login.password, "SECRET");
  EXPECT_STREQ(login.bbsName, "THE VERY LONG NAMED BOARD ");  // cut to 26
  EXPECT_EQ(int{login.entryIndex}, 7);
  EXPECT_TRUE(login.errorFree);

  CopyField(e.userName, sizeof e.userName, "SYSOP");
  login = DialerMakeLogin(e, 1, false);
  EXPECT_STREQ(login.firstName, "SYSOP");
  EXPECT_STREQ(login.lastName, "");

  // userName and password still hold SYSOP and SECRET; the mode alone makes the login come out
  // blank.
  CopyField(e.terminalMode, 2, "Y");
  login = DialerMakeLogin(e, 1, false);
  EXPECT_STREQ(login.firstName, "");
  EXPECT_STREQ(login.lastName, "");
  EXPECT_STREQ(login.password, "");
}

TEST(DialerLoginData, LastOnThroughItsMask) {
  // Zeroed rather than given defaults, so date and time are empty and the mask shows blanks around
  // its separators.
  PhoneBookEntry e{};
  EXPECT_EQ(DialerLastOnText(e), "  /  /     :  ");
  CopyField(e.lastOnDate, 9, "123199");
  CopyField(e.lastOnTime, 6, "2359");
  EXPECT_EQ(DialerLastOnText(e), "12/31/99 23:59");
}

}  // namespace
