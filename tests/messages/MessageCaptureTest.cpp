// The line assembly of the message captures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/MessageReadCapture.h"

namespace {

// Every completed line, prompts as "#number".
std::vector<std::string> Lines(const std::string& bytes) {
  MessageLineReader r;
  std::vector<std::string> out;
  for (char c : bytes) {
    switch (r.Feed(static_cast<uint8_t>(c))) {
      case MessageLineReader::Kind::Text:
        out.push_back(r.Line());
        r.Clear();
        break;
      case MessageLineReader::Kind::Prompt:
        out.push_back("#" + std::to_string(r.Prompt()));
        r.Clear();
        break;
      case MessageLineReader::Kind::None:
        break;
    }
  }
  return out;
}

using L = std::vector<std::string>;

TEST(MessageLineReader, LinesEndAtTheirCarriageReturnAtSeventyNineBytesOrAtStx) {
  EXPECT_EQ(Lines("one\r\ntwo\r"), (L{"one\r", "\ntwo\r"}));
  // A long line goes in 79-byte pieces with nothing added between them.
  const std::string longLine(100, 'x');
  EXPECT_EQ(Lines(longLine + "\r"), (L{std::string(79, 'x'), std::string(21, 'x') + "\r"}));
  // Form feeds and STX are dropped, a backspace takes back a byte (none on an empty line).
  EXPECT_EQ(Lines("\fab\bc\r\b\x02"), (L{"ac\r", ""}));
  // Escape sequences and other bytes are kept as they came.
  EXPECT_EQ(Lines("\x1b[2J\x07\xb3\r"), (L{"\x1b[2J\x07\xb3\r"}));
}

TEST(MessageLineReader, PromptLinesGiveTheirNumber) {
  EXPECT_EQ(Lines("\x01TXT197\x02"), (L{"#197"}));
  EXPECT_EQ(Lines("\r\n\x01TXT584\x03"
                  "1-12\x02"),
            (L{"\r", "#584"}));
  // Three digits at most; none gives 0.
  EXPECT_EQ(Lines("\x01TXT1961\x02\x01TXT\x02"), (L{"#196", "#0"}));
}

}  // namespace
