// A message's text as the reader shows it: every byte the host sent is a character
// (CP437), only the line ends end lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/MessageHeader.h"
#include "services/ListingText.h"

namespace {

std::vector<std::string> Chars(const std::string& bytes) {
  std::vector<std::string> out;
  for (const ListingLine& l : ListingParsePlain(bytes)) {
    EXPECT_EQ(l.chars.size(), l.attrs.size());
    out.push_back(l.chars);
  }
  return out;
}

using L = std::vector<std::string>;

TEST(MessageText, NothingIsInterpretedButLineEnds) {
  EXPECT_EQ(Chars("a\r\nb\rc\nd"), (L{"a", "b", "c", "d"}));
  // Colour codes, a screen clear, a bell, a tab, a backspace and a form feed stay as
  // the characters they are.
  EXPECT_EQ(Chars("\x1b[1;31mred\x1b[2J\x07\t\b\f\xb3"), (L{"\x1b[1;31mred\x1b[2J\x07\t\b\f\xb3"}));
  EXPECT_EQ(Chars(""), (L{""}));
}

TEST(MessageText, HeaderValuesKeepTheHostsBytes) {
  const MessageHeader h = MessageHeaderParse(
      "\x01MSGd\r\n1 of 1\r\nALL\r\nNone\r\nSYSOP\r\nNo\r\n\x1b[5mBlink\x07\r\nP\r\n");
  EXPECT_EQ(h.subject, "\x1b[5mBlink\x07");
}

}  // namespace
