// The pure readers of host bytes, fed directly.
#include "session/HostFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "session/HostPrompts.h"

namespace {

// Feeds scripted bytes to the readers of host output and compares what each makes of them with
// values written out by hand. The readers take one byte per Feed call; once a reader has its
// result, the accessors give it, and Reset or Clear makes it ready for more input. The helpers
// ReadLine, FeedStatus and Capture hold the feeding loops, while ParsePromptFrame, ParseDecimal
// and LoginOutcomeOf get a whole string at once. The prompt frames here start with \x01TXT, carry
// a number, may add \x03 and a text, and close with \x02.
struct FrameCase {
  std::string bytes;
  uint16_t number;
  bool hasText;
  std::string text;
};

class PromptFrameReaderCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PromptFrameReaderCases, FindsTheFrameInNoise) {
  const FrameCase& c = GetParam();
  PromptFrameReader reader;
  PromptFrameReader::Result last = PromptFrameReader::Result::Pending;
  for (char b : c.bytes) {
    last = reader.Feed(static_cast<uint8_t>(b));
    // Stopping here keeps the result and the reader's state as they were at the closing STX; a
    // further byte would overwrite last.
    if (last == PromptFrameReader::Result::Frame) break;
  }
  ASSERT_EQ(last, PromptFrameReader::Result::Frame);
  EXPECT_EQ(reader.Number(), c.number);
  EXPECT_EQ(reader.HasText(), c.hasText);
  EXPECT_EQ(reader.Text(), c.text);
}

// A letter among the digits still completes the frame, but its number becomes 0 and not 39. A text
// of 100 characters is cut to 79 and the frame still ends at its STX. The literal with \x03 is
// split before "45" because a hex escape takes in all hex digits that follow it.
INSTANTIATE_TEST_SUITE_P(
    Frames, PromptFrameReaderCases,
    ::testing::Values(FrameCase{"\x01TXT396\x02", 396, false, ""},
                      FrameCase{"Goodbye!\r\n\x01TXT192\x03"
                                "45\x02",
                                192, true, "45"},
                      // A marker spread over a line end of junk is still found.
                      FrameCase{std::string(200, 'x') + "\x01TX" + "T7\x02", 7, false, ""},
                      FrameCase{"\x01TXT39x6\x02", 0, false, ""},
                      FrameCase{"\x01TXT225\x03" + std::string(100, 'N') + "\x02", 225, true,
                                std::string(79, 'N')}));

// The marker has to arrive without a gap. The CR after "TX" breaks the match, and the "T396" that
// follows does not pick it up again.
TEST(PromptFrameReader, MarkerBrokenByCrIsNotAFrame) {
  PromptFrameReader reader;
  for (char b : std::string("\x01TX\rT396\x02")) reader.Feed(static_cast<uint8_t>(b));
  EXPECT_FALSE(reader.InFrame());
}

TEST(PromptFrameReader, FrameThatNeverEndsIsAbandoned) {
  PromptFrameReader reader;
  for (char b : std::string("\x01TXT")) reader.Feed(static_cast<uint8_t>(b));
  PromptFrameReader::Result r = PromptFrameReader::Result::Pending;
  size_t fed = 0;
  // The bound of 10000 makes a reader that never gives up fail the test instead of hanging it.
  while (r == PromptFrameReader::Result::Pending && fed < 10000) {
    r = reader.Feed('9');
    ++fed;
  }
  EXPECT_EQ(r, PromptFrameReader::Result::Abandoned);
  EXPECT_FALSE(reader.InFrame());
  // The count includes the byte that brought Abandoned, hence one more than the budget.
  EXPECT_LE(fed, PromptFrameReader::kFrameBudget + 1);
}

// Returns the number, with 0 for a frame that has none, and hands the text and its presence back
// through the two pointers. Digits followed by a letter are refused whole, so "12a" gives 0 and
// not 12.
TEST(ParsePromptFrame, NumbersTextsAndRefusals) {
  std::string text;
  bool had = false;
  EXPECT_EQ(ParsePromptFrame("\x01TXT413\x03SELECT\x02", &text, &had), 413);
  EXPECT_TRUE(had);
  EXPECT_EQ(text, "SELECT");
  EXPECT_EQ(ParsePromptFrame("\x01TXT12a\x02", &text, &had), 0);  // digits then a letter
  EXPECT_EQ(ParsePromptFrame("\x01TXT\x02", &text, &had), 0);
  EXPECT_EQ(ParsePromptFrame("\x01TXT", &text, &had), 0);
  // Too large a number is held at 65535. Wrapped to 16 bits it would be 57599, which could pass
  // for a real prompt number.
  EXPECT_EQ(ParsePromptFrame("\x01TXT99999999\x02", &text, &had), 65535);
  EXPECT_EQ(ParsePromptFrame("\x01TXT396", &text, &had), 396);  // cut before its STX
}

// Feeds until the assembler reports the line complete, so bytes after the end are not looked at. A
// null stop leaves the ending to the line-end bytes. With finish set, Finish closes a line that
// has no end of its own, as a time-out would; either way Done must hold before the line is read.
std::string ReadLine(const std::string& bytes, const char* stop, uint16_t max, bool finish) {
  LineAssembler a(stop, max);
  for (char b : bytes) {
    if (a.Feed(static_cast<uint8_t>(b))) break;
  }
  if (finish) a.Finish();
  EXPECT_TRUE(a.Done());
  return a.Line();
}

TEST(LineAssembler, LineEndsEchoErasesAndCuts) {
  EXPECT_EQ(ReadLine("HELLO\r\nNEXT", nullptr, 79, false), "HELLO");
  // LFs are skipped, and the form feed ends the line: finish is false, so nothing else could have
  // completed it.
  EXPECT_EQ(ReadLine("\nA\nB\x0c", nullptr, 79, false), "AB");
  // The host's erase echo: BS, blank, BS takes one character away.
  EXPECT_EQ(ReadLine("ABX\b \bC\r", nullptr, 79, false), "ABC");
  // The first BS finds an empty line and takes nothing; the blank and the second BS then cancel
  // out, leaving the A.
  EXPECT_EQ(ReadLine("\b \bA\r", nullptr, 79, false), "A");
  // Longer than max: cut at max, the rest up to CR dropped.
  EXPECT_EQ(ReadLine("ABCDEFGH\rZ", nullptr, 5, false), "ABCDE");
  EXPECT_EQ(ReadLine("ABCDE\r", nullptr, 5, false), "ABCDE");
  // A cut line (time-out) keeps every character it got.
  EXPECT_EQ(ReadLine("PARTIAL", nullptr, 79, true), "PARTIAL");
}

// When the stop text opens a frame, the line runs on to the STX and includes it, so a caller gets
// the whole frame. When the stop text is the STX itself, the line ends right there.
TEST(LineAssembler, StopTextKeepsTheFrameToItsStx) {
  EXPECT_EQ(ReadLine("text\x01TXT396\x02more", "\x01TXT", 79, false), "text\x01TXT396\x02");
  EXPECT_EQ(ReadLine("xx\x02yy", "\x02", 79, false), "xx\x02");
  // A frame that never ends stays inside the buffer bound.
  const std::string flood = "\x01TXT" + std::string(20000, '7');
  // No STX ever comes, so finish is set; of the 20004 bytes fed, 10 remain.
  const std::string line = ReadLine(flood, "\x01TXT", 10, true);
  EXPECT_EQ(line.size(), 10u);
}

TEST(LineAssembler, FloodWithoutCrEndsWithinItsBudget) {
  LineAssembler a(nullptr, 79);
  size_t fed = 0;
  while (!a.Feed('x') && fed < 100000) ++fed;
  EXPECT_TRUE(a.Done());
  // The byte that ends the line is not counted in fed. The bound leaves room for the 79 kept
  // characters, kDropBudget dropped ones and two more.
  EXPECT_LT(fed, 80 + LineAssembler::kDropBudget + 2);
  EXPECT_EQ(a.Line(), std::string(79, 'x'));
}

// Builds a reply as the host sends it: the record in brackets, then one check byte, the sum of the
// record's bytes modulo 256. The brackets are not summed. For "AB" that is 65 + 66 = 131, or 0x83.
// A checkAdjust other than 0 spoils the check byte on purpose.
std::string StatusReply(const std::string& record, int checkAdjust = 0) {
  unsigned sum = 0;
  for (unsigned char c : record) sum += c;
  return "[" + record + "]" + std::string(1, static_cast<char>((sum + checkAdjust) & 0xFF));
}

// Stops at the first result that is not Pending and leaves the reader as it is, so the caller can
// read the record. It does not reset, so a reader used twice needs a Reset in between.
StatusReplyReader::Result FeedStatus(StatusReplyReader& r, const std::string& bytes) {
  StatusReplyReader::Result res = StatusReplyReader::Result::Pending;
  for (char b : bytes) {
    res = r.Feed(static_cast<uint8_t>(b));
    if (res != StatusReplyReader::Result::Pending) break;
  }
  return res;
}

TEST(StatusReplyReader, ValidRecordAndFields) {
  const std::string record = "Main Board      2    3   14  120";
  ASSERT_EQ(record.size(), 33u - 1);
  // The 33rd byte turns the last field from 120 into 1207, so a reader that dropped the final byte
  // would be noticed.
  const std::string full = record + "7";
  StatusReplyReader r;
  // The bytes before the opening bracket are passed over and do not enter the sum.
  ASSERT_EQ(FeedStatus(r, "noise" + StatusReply(full)), StatusReplyReader::Result::Valid);
  // The record is cut by position, not at blanks: 13 characters for the name, then four fields of
  // 5, which makes 33. The padding stays in the fields, and StatusConferenceNumber skips it when
  // it reads the number.
  const StatusRecord f = StatusRecordFields(r.Record());
  EXPECT_EQ(f.conference, "Main Board   ");
  EXPECT_EQ(f.number, "   2 ");
  EXPECT_EQ(StatusConferenceNumber(f.number), 2);
  EXPECT_EQ(f.fromYou, "   3 ");
  EXPECT_EQ(f.forYou, "  14 ");
  EXPECT_EQ(f.found, " 1207");
}

TEST(StatusReplyReader, CheckByteAbove127IsAccepted) {
  const std::string record(33, 'z');  // 33 * 0x7A = 186 modulo 256
  unsigned sum = 0;
  for (unsigned char c : record) sum += c;
  // Makes sure the record really tests the upper half: 186 held in a signed char is -70, which
  // would not equal the unsigned sum.
  ASSERT_GE(sum & 0xFF, 128u);
  StatusReplyReader r;
  EXPECT_EQ(FeedStatus(r, StatusReply(record)), StatusReplyReader::Result::Valid);
  r.Reset();
  // The same record with check byte 187 must fail, so the case above did not pass merely by
  // ignoring the check.
  EXPECT_EQ(FeedStatus(r, StatusReply(record, 1)), StatusReplyReader::Result::Invalid);
}

// 36 characters is the longest record taken. The check byte of the 37-character one is right, so
// its length alone makes it invalid.
TEST(StatusReplyReader, LengthLimit) {
  StatusReplyReader r;
  EXPECT_EQ(FeedStatus(r, StatusReply(std::string(36, 'A'))), StatusReplyReader::Result::Valid);
  r.Reset();
  EXPECT_EQ(FeedStatus(r, StatusReply(std::string(37, 'A'))), StatusReplyReader::Result::Invalid);
}

TEST(TimeLeftReader, SecondsAfterTheMarker) {
  struct Case {
    std::string bytes;
    bool complete;
    int32_t seconds;
  };
  // The leading \x01 is required. A letter after the digits ends the number and keeps what came
  // before, so "12x5" gives 12, where a prompt frame would give 0. Too many digits are held at
  // INT32_MAX. Four junk bytes before the marker do no harm, but after a hundred the reader no
  // longer finds it.
  for (const Case& c : {Case{"\x01SEC"
                             "125\x02",
                             true, 125},
                        Case{"junk\x01SEC"
                             "7\x02",
                             true, 7},
                        Case{"SEC125\x02", false, 0}, Case{"\x01SEC12x5\x02", true, 12},
                        Case{"\x01SEC99999999999\x02", true, INT32_MAX},
                        Case{std::string(100, 'a') + "\x01SEC1\x02", false, 0}}) {
    TimeLeftReader r;
    for (char b : c.bytes) r.Feed(static_cast<uint8_t>(b));
    EXPECT_EQ(r.Complete(), c.complete) << c.bytes;
    // Without a complete answer the seconds have no meaning, so they are not compared.
    if (c.complete) {
      EXPECT_EQ(r.Seconds(), c.seconds) << c.bytes;
    }
  }
}

TEST(ConferenceCountReader, DigitsOnly) {
  ConferenceCountReader r;
  uint16_t n = 0;
  // Bytes above 127 are ignored, as is the line end. The literal is split because "\xff12" would
  // be read as a single escape.
  for (char b : std::string("\x80\xff"
                            "12\r\n"))
    r.Feed(static_cast<uint8_t>(b));
  ASSERT_TRUE(r.Value(&n));
  EXPECT_EQ(n, 12);
  r.Reset();
  for (char b : std::string("999999")) r.Feed(static_cast<uint8_t>(b));
  // A count too large for 16 bits is refused, not clamped as a prompt number is.
  EXPECT_FALSE(r.Value(&n));
  r.Reset();
  for (char b : std::string("abc")) r.Feed(static_cast<uint8_t>(b));
  // Empty tells an answer without a number from no answer at all; Value fails for both.
  EXPECT_FALSE(r.Empty());
  EXPECT_FALSE(r.Value(&n));
}

// Collects each finished line or piece with its kind. Clear has to follow each one, or the next
// would be added to it. Bytes at the end that complete nothing are not returned.
std::vector<std::pair<CaptureLineBuilder::Kind, std::string>> Capture(const std::string& bytes,
                                                                      uint16_t limit) {
  CaptureLineBuilder b(limit);
  std::vector<std::pair<CaptureLineBuilder::Kind, std::string>> lines;
  for (char c : bytes) {
    const auto k = b.Feed(static_cast<uint8_t>(c));
    if (k != CaptureLineBuilder::Kind::None) {
      lines.emplace_back(k, b.Line());
      b.Clear();
    }
  }
  return lines;
}

TEST(CaptureLineBuilder, LinesPiecesAndFrames) {
  using K = CaptureLineBuilder::Kind;
  // The BS removes the B, giving "AC", and the form feed is dropped. Ten x's reach the limit of 10
  // and go out as a Part, after which "tail" starts a fresh count and ends as ordinary Text.
  auto lines =
      Capture("one\r\nAB\bC\x0c\r\n" + std::string(10, 'x') + "tail\r\nnext\r\n\x01TXT396\x02", 10);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::make_pair(K::Text, std::string("one\r\n")));
  EXPECT_EQ(lines[1], std::make_pair(K::Text, std::string("AC\r\n")));
  // A long line goes out in pieces: its end is kept.
  EXPECT_EQ(lines[2], std::make_pair(K::Part, std::string(10, 'x')));
  EXPECT_EQ(lines[3], std::make_pair(K::Text, std::string("tail\r\n")));
  EXPECT_EQ(lines[4], std::make_pair(K::Text, std::string("next\r\n")));
  EXPECT_EQ(lines[5].first, K::Frame);
  EXPECT_EQ(CaptureLinePrompt(lines[5].second, nullptr), 396);
}

TEST(CaptureLineBuilder, ColourCodesDoNotCountTowardsTheLimit) {
  using K = CaptureLineBuilder::Kind;
  // Eleven characters shown in twice as many bytes: one whole line at a limit of 12.
  const std::string coloured = "\x1b[1;33m3. Have\x1b[0m fun\r\n";
  auto lines = Capture(coloured, 12);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::make_pair(K::Text, coloured));
  // A BS that takes back a code's last byte leaves the count right.
  lines = Capture("\x1b[1m\bmABCDEFGHIJ\r\n", 10);
  // The repeated m closes the code again, so none of its bytes count and all ten letters fit in
  // the first piece. The line end makes the second.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::make_pair(K::Part, std::string("\x1b[1mABCDEFGHIJ")));
}

TEST(CaptureLineBuilder, FrameAfterALongLineIsNotSwallowed) {
  using K = CaptureLineBuilder::Kind;
  auto lines = Capture(std::string(25, 'y') +
                           "\x01TXT225\x03"
                           "BOB\x02",
                       20);
  // The first 20 y's go out as a Part. The five left over make no line of their own, and the frame
  // behind them is still recognised.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, K::Part);
  EXPECT_EQ(lines[1].first, K::Frame);
  std::string text;
  EXPECT_EQ(CaptureLinePrompt(lines[1].second, &text), 225);
  EXPECT_EQ(text, "BOB");
}

// Reads digits from the given position and moves it past those it used. Clamping does not stop the
// reading: "99999999" gives 65535 with the position at 8, so no digits are left behind for the
// caller. A digit limit does stop it: "12345" with 3 gives 123 at 3. Without digits the value is 0
// and the position stays, which tells this from a real zero.
TEST(ParseDecimal, DigitsFromThePositionClampedAndCounted) {
  struct Case {
    std::string text;
    size_t at;
    uint32_t limit;
    size_t maxDigits;
    uint32_t value;
    size_t atAfter;
  };
  for (const Case& c : {
           Case{"123", 0, UINT16_MAX, SIZE_MAX, 123, 3},
           Case{"TXT4567x", 3, UINT16_MAX, SIZE_MAX, 4567, 7},
           Case{"0042", 0, UINT16_MAX, SIZE_MAX, 42, 4},
           Case{"99999999", 0, UINT16_MAX, SIZE_MAX, UINT16_MAX, 8},  // all digits read
           Case{std::string(40, '9'), 0, UINT32_MAX, SIZE_MAX, UINT32_MAX, 40},
           Case{"12345", 0, UINT16_MAX, 3, 123, 3}, Case{"abc", 0, UINT16_MAX, SIZE_MAX, 0, 0},
           Case{"", 0, UINT16_MAX, SIZE_MAX, 0, 0},
           Case{"12", 5, UINT16_MAX, SIZE_MAX, 0, 5},  // beyond the end
       }) {
    size_t at = c.at;
    EXPECT_EQ(ParseDecimal(c.text, &at, c.limit, c.maxDigits), c.value) << c.text;
    EXPECT_EQ(at, c.atAfter) << c.text;
  }
}

// The callers treat an overflow differently: a conference number past 32767 becomes -1, which also
// stands for a blank field, while a capture prompt takes three digits and leaves the rest.
TEST(ParseDecimal, EachReaderKeepsItsOwnLimit) {
  EXPECT_EQ(StatusConferenceNumber("32767"), 32767);
  EXPECT_EQ(StatusConferenceNumber("  32768"), -1);  // beyond the 16-bit field: no number
  EXPECT_EQ(StatusConferenceNumber("  "), -1);
  EXPECT_EQ(CaptureLinePrompt("\x01TXT1234\x02", nullptr), 123);  // three digits at most
  EXPECT_EQ(CaptureLinePrompt("ab\x01TX", nullptr), 0);           // cut inside the marker
}

struct LoginCase {
  const char* what;
  std::string received;
  LoginOutcome outcome;
  // 0 when there is no outcome; the named prompt constants otherwise.
  uint16_t prompt;
  // The part of the received bytes that decided the outcome, up to its STX, or up to the last byte
  // received for a 208 still coming in.
  std::string frame;
};

class LoginOutcomeCases : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginOutcomeCases, ClassifiesTheHostsAnswer) {
  const LoginCase& c = GetParam();
  // Gets everything received so far in one string, so an early call may give None and a later one,
  // with more bytes, an outcome.
  const LoginAnswer a = LoginOutcomeOf(c.received);
  EXPECT_EQ(a.outcome, c.outcome) << c.what;
  EXPECT_EQ(a.prompt, c.prompt) << c.what;
  EXPECT_EQ(std::string(a.frame), c.frame) << c.what;
}

using O = LoginOutcome;
// Outcomes are tried in a fixed order, so 296 wins although 148 comes first in the bytes, and 92
// wins over the 148 asked after it. Numbers must match whole: 40, 100 and 1480 are not 4, 10 and
// 148. 296 needs its STX to count, but 208 counts once its \x03 and some text are there, even if
// the STX has yet to come.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoginOutcomeCases,
    ::testing::Values(
        LoginCase{"nothing yet", "", O::None, 0, ""},
        LoginCase{"a frame without its STX says nothing", "\r\n\x01TXT296", O::None, 0, ""},
        LoginCase{"news, then logged in", "Welcome!\r\n\x01TXT296\x02", O::LoggedIn,
                  kLoginDonePrompt, "\x01TXT296\x02"},
        LoginCase{"at the main prompt", "\x01TXT396\x02", O::LoggedIn, kMainPrompt,
                  "\x01TXT396\x02"},
        LoginCase{"a continuation question", "\x01TXT196\x02", O::LoggedIn, kMorePrompt,
                  "\x01TXT196\x02"},
        LoginCase{"press enter", "\x01TXT418\x02", O::LoggedIn, kEnterPrompt, "\x01TXT418\x02"},
        LoginCase{"unknown name with its text", "\x01TXT208\x03NO BODY\x02\x01TXT53\x02",
                  O::UnknownName, kUnknownNamePrompt, "\x01TXT208\x03NO BODY\x02"},
        LoginCase{"unknown name, its text still coming", "\x02\x01TXT208\x03NO BO", O::UnknownName,
                  kUnknownNamePrompt, "\x01TXT208\x03NO BO"},
        LoginCase{"208 without a text is no outcome", "\x01TXT208\x02", O::None, 0, ""},
        LoginCase{"wrong password before the new question", "\x01TXT92\x02\x01TXT148\x02",
                  O::WrongPassword, kWrongPasswordPrompt, "\x01TXT92\x02"},
        LoginCase{"security level", "\x01TXT457\x02", O::Refused, kSecurityLevelPrompt,
                  "\x01TXT457\x02"},
        LoginCase{"time limit", "\x01TXT4\x02", O::Refused, kTimeLimitPrompt, "\x01TXT4\x02"},
        LoginCase{"locked out", "\x01TXT6\x02", O::Refused, kLockedOutPrompt, "\x01TXT6\x02"},
        LoginCase{"a yes-no question", "\x01TXT598\x02", O::Confirm, kConfirmPrompt,
                  "\x01TXT598\x02"},
        LoginCase{"the password is asked", "DEMO USER\r\n\x01TXT148\x02", O::PasswordAsked,
                  kPasswordPrompt, "\x01TXT148\x02"},
        LoginCase{"name in use", "\x01TXT10\x02", O::NameInUse, kNameInUsePrompt, "\x01TXT10\x02"},
        LoginCase{"the order decides, not the position", "\x01TXT148\x02 \x01TXT296\x02",
                  O::LoggedIn, kLoginDonePrompt, "\x01TXT296\x02"},
        LoginCase{"a longer number is no outcome", "\x01TXT40\x02\x01TXT100\x02\x01TXT1480\x02",
                  O::None, 0, ""}));

}  // namespace
