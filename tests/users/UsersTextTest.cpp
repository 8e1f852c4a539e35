// The pure pieces of the users' windows: the settings record and its check, the
// questions' work file, and the script texts as the host's bytes arrive.
#include <gtest/gtest.h>

#include <string>

#include "users/ScriptText.h"
#include "users/SettingsRecord.h"

namespace {

// A record as the host builds it: the four answers blank-padded, the mark, the sum.
std::string Record(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d, char mark = ' ') {
  auto pad = [](std::string s, size_t w) {
    s.resize(w, ' ');
    return s;
  };
  std::string r = "[" + pad(a, 24) + pad(b, 13) + pad(c, 13) + pad(d, 30) + "  " + mark + "]";
  r += static_cast<char>(SettingsRecordSum(r));
  return r;
}

TEST(SettingsRecord, TheCheckTakesBracketsLengthAndSum) {
  const std::string good = Record("DEMOTOWN", "555-0100", "555-0199", "HELLO");
  ASSERT_EQ(good.size(), kSettingsRecordSize);
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  std::string sumHigh = good, sumLow = good, noOpen = good, noClose = good, sumOfAll = good;
  sumHigh[85] = static_cast<char>(sumHigh[85] + 1);
  sumLow[85] = static_cast<char>(sumLow[85] - 1);
  noOpen[0] = '(';
  noClose[84] = ')';
  // The sum leaves out the brackets: one over all 85 bytes is wrong.
  unsigned all = 0;
  for (size_t i = 0; i < 85; ++i) all += static_cast<unsigned char>(good[i]);
  sumOfAll[85] = static_cast<char>(all & 0xFF);
  const Case cases[] = {
      {"as sent", good, true},
      {"sum one too high", sumHigh, false},
      {"sum one too low", sumLow, false},
      {"no opening bracket", noOpen, false},
      {"no closing bracket", noClose, false},
      {"sum over the brackets too", sumOfAll, false},
      {"one byte short", good.substr(0, 85), false},
      {"one byte more", good + "x", false},
      {"empty", "", false},
      {"marked N", Record("A", "B", "C", "D", 'N'), true},
      {"fields full to the brackets",
       Record(std::string(24, 'X'), std::string(13, '9'), std::string(13, '8'),
              std::string(30, 'Z')),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsRecordValid(c.bytes), c.valid) << c.what;
}

TEST(SettingsRecord, FieldsAreCutAtTheirWidthsWithoutTrailingBlanks) {
  struct Case {
    std::string record;
    std::array<std::string, 4> answers;
    bool fixed;
  };
  std::string zeroed = Record("NEW YORK", "", "", "");
  zeroed[5] = '\0';  // a zero byte ends a field early
  const Case cases[] = {
      {Record("DEMOTOWN", "555-0100", "555-0199", "TRYING OUT"),
       {"DEMOTOWN", "555-0100", "555-0199", "TRYING OUT"},
       false},
      {Record("  LEADING", "", "", "TWO  WORDS  "), {"  LEADING", "", "", "TWO  WORDS"}, false},
      {Record(std::string(24, 'X'), std::string(13, '1'), std::string(13, '2'),
              std::string(30, 'Z'), 'N'),
       {std::string(24, 'X'), std::string(13, '1'), std::string(13, '2'), std::string(30, 'Z')},
       true},
      {zeroed, {"NEW", "", "", ""}, false},
      {Record("A", "B", "C", "D", 'Y'), {"A", "B", "C", "D"}, false},
      {"[short]", {"", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    const SettingsValues v = SettingsRecordFields(c.record);
    EXPECT_EQ(v.answers, c.answers) << c.record;
    EXPECT_EQ(v.fixed, c.fixed) << c.record;
  }
}

TEST(SettingsRecord, QuestionLabelsAndTheirWorkFile) {
  EXPECT_EQ(QuestionTextFromReply("City\r\n"), "City");
  EXPECT_EQ(QuestionTextFromReply("City"), "");  // no line end yet: nothing learned
  EXPECT_EQ(QuestionTextFromReply("\r\n"), "");
  EXPECT_EQ(QuestionLabel("  Home phone  "), "Home phone:");
  EXPECT_EQ(QuestionLabel("   "), ":");
  EXPECT_TRUE(QuestionLabelEmpty(QuestionLabel("")));
  EXPECT_FALSE(QuestionLabelEmpty("City:"));

  const SettingsLabels labels = {"City:", ":", std::string(90, 'L'), ""};
  const std::string bytes = PromptRecordsEncode(labels);
  ASSERT_EQ(bytes.size(), 324u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("City:\0", 6));
  EXPECT_EQ(bytes[81 * 3 - 1], '\0');  // a long label still ends inside its record
  const SettingsLabels back = PromptRecordsDecode(bytes);
  EXPECT_EQ(back[0], "City:");
  EXPECT_EQ(back[1], ":");
  EXPECT_EQ(back[2], std::string(80, 'L'));
  EXPECT_EQ(back[3], "");
  // A short file: what is missing stays empty; a record without its zero ends at 80.
  const SettingsLabels shortRead = PromptRecordsDecode(std::string(100, 'Q'));
  EXPECT_EQ(shortRead[0], std::string(80, 'Q'));
  EXPECT_EQ(shortRead[1], std::string(19, 'Q'));
  EXPECT_EQ(shortRead[2], "");
}

// What each window shows of the text before its frame, as the simulated host sends it.
TEST(ScriptText, TheEchoInFrontOfEachTextIsDropped) {
  struct Case {
    const char* what;
    std::string buffer;
    std::string_view frame;
    size_t drop;
    std::string shown;
  };
  const Case cases[] = {
      {"the list after the CR's echo", "\r\nScripts available:\r\n  1  Survey\x01TXT67\x02",
       "\x01TXT67\x02", kScriptListDrop, "Scripts available:\r\n  1  Survey"},
      {"the introduction after the number", "1\r\n\r\nScript 1: Survey\r\n\x01TXT84\x02",
       "\x01TXT84\x02", kScriptIntroDrop, "Script 1: Survey\r\n"},
      {"a two-digit number leaves one line end", "12\r\n\r\nIntro\x01TXT84\x02", "\x01TXT84\x02",
       kScriptIntroDrop, "\nIntro"},
      {"the first question: the 'a' and Y's echo", "aY\r\n\r\nWhere?\x01TXT0\x02", "\x01TXT0\x02",
       ScriptQuestionDrop(0), "Where?"},
      {"after a response of five", "MODEM\r\n\r\n\r\nNext?\x01TXT0\x02", "\x01TXT0\x02",
       ScriptQuestionDrop(5), "Next?"},
      {"a drop longer than the text", "ab\x01TXT0\x02", "\x01TXT0\x02", ScriptQuestionDrop(3), ""},
  };
  for (const Case& c : cases) {
    const ScriptFrame f = ScriptFindFrame(c.buffer, {c.frame});
    ASSERT_EQ(f.which, 0) << c.what;
    EXPECT_EQ(ScriptTextBefore(c.buffer, f.at, c.drop), c.shown) << c.what;
  }
  EXPECT_EQ(ScriptQuestionDrop(61), 67u);
}

TEST(ScriptText, CleaningRemovesPausesBackspacesAndFormFeeds) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"one\x01TXT418\x02Xtwo", "onetwo"},           // the pause and the byte after it
      {"abc\b\bd", "ad"},                            // a run of two takes two
      {"\b\bab", "ab"},                              // nothing before it to take
      {"page\f two", "page two"},                    // form feeds go
      {"wait\x01TXT418\x02", "wait\x01TXT418\x02"},  // its byte has not come yet
      {"a\x01TXT4180\x02", "a\x01TXT4180\x02"},      // another frame stays
  };
  for (const Case& c : cases) {
    std::string b = c.in;
    ScriptBufferClean(b);
    EXPECT_EQ(b, c.out);
  }
  // The pause left at the end goes with the byte of the next read.
  std::string b = "wait\x01TXT418\x02";
  ScriptBufferAppend(b, "\rnext");
  ScriptBufferClean(b);
  EXPECT_EQ(b, "waitnext");
}

TEST(ScriptText, TheFirstFrameInTheTextCountsAndTheBufferIsCapped) {
  const std::string text = "x\x01TXT117\x02\r\n\r\n\r\nAgain?\x01TXT0\x02";
  const ScriptFrame f = ScriptFindFrame(text, {"\x01TXT0\x02", "\x01TXT117\x02", "\x01TXT396\x02"});
  EXPECT_EQ(f.which, 1);
  EXPECT_EQ(f.at, 1u);
  EXPECT_EQ(f.end, 9u);
  EXPECT_EQ(ScriptFindFrame("nothing yet\x01TXT0", {"\x01TXT0\x02"}).which, -1);

  std::string buffer(kScriptBufferMax - 3, 'a');
  EXPECT_FALSE(ScriptBufferAppend(buffer, "bcdef"));
  EXPECT_EQ(buffer.size(), kScriptBufferMax);
  EXPECT_EQ(buffer.substr(buffer.size() - 3), "bcd");
  EXPECT_FALSE(ScriptBufferAppend(buffer, "g"));
  EXPECT_EQ(buffer.size(), kScriptBufferMax);
}

}  // namespace
