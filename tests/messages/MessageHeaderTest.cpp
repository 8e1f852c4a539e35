// The header block of a captured message, from samples as the file holds them (each
// line as it arrived: ending in CR, the host's LF beginning the next).
#include <gtest/gtest.h>

#include <string>

#include "messages/MessageHeader.h"

namespace {

// The tests parse raw captures and compare the nine header fields, joined by bars into one string,
// so a value that slips into a neighbouring field shows at once. The found flag and the text are
// compared apart from them. The last test covers line feeds and empty lines inside the block.
std::string Fields(const MessageHeader& h) {
  return h.date + "|" + h.number + "|" + h.highest + "|" + h.to + "|" + h.refer + "|" + h.from +
         "|" + h.read + "|" + h.subject + "|" + h.status;
}

struct Sample {
  const char* name;
  std::string bytes;
  bool found;
  const char* fields;
  const char* text;
};

// The text keeps its line ends as captured: the sample with CR alone ends in "Text\r", not in CR
// LF. Number and highest are cut separately, each to 11 characters, so the fifteen digits lose
// their last four and the blank, and 98765432109 is still found behind them.
const Sample kSamples[] = {
    {"complete, CR LF",
     "\n\x01MSG01-16-95 18:02\r\n2 of 7\r\nDEMO USER\r\nNone\r\nJOHN SMITH\r\nNo\r\nHi "
     "there\r\nPublic, for you\r\nDid you try it?\r\n.\r",
     true, "01-16-95 18:02|2 |7|DEMO USER|None|JOHN SMITH|No|Hi there|Public, for you",
     "Did you try it?\r\n.\r"},
    {"CR alone", "\x01MSG01-16-95\r2 of 7\rALL\r1\rSYSOP\rYes\rRe: Modem\rPublic\rText\r", true,
     "01-16-95|2 |7|ALL|1|SYSOP|Yes|Re: Modem|Public", "Text\r"},
    {"lines before the marker are no part of it",
     "Reading in Main Board\r\n\x01MSG01-01-95\r\n1 of 1\r\nALL\r\nNone\r\nSYSOP\r\nNo\r\nHi\r\n"
     "Public\r\n",
     true, "01-01-95|1 |1|ALL|None|SYSOP|No|Hi|Public", ""},
    {"missing fields stay empty", "\x01MSG01-02-95\r\n5 of 9\r\nALL\r\n", true,
     "01-02-95|5 |9|ALL|||||", ""},
    {"a number line without \"of\"", "\x01MSG\r\n12\r\n", true, "|12|||||||", ""},
    {"no marker: no message", "Just text\r\n", false, "||||||||", ""},
    {"over-long values cut to their fields",
     "\x01MSG" + std::string(40, 'D') + "\r\n123456789012345 of 98765432109876\r\n" +
         std::string(30, 'T') + "\r\n" + std::string(20, '7') + "\r\n" + std::string(30, 'F') +
         "\r\n" + std::string(40, 'R') + "\r\n" + std::string(30, 'S') + "\r\n" +
         std::string(30, 'P') + "\r\n",
     true,
     "DDDDDDDDDDDDDDDDDDDDDD|12345678901|98765432109|TTTTTTTTTTTTTTTTTTTTTTTTTT|77777777777|"
     "FFFFFFFFFFFFFFFFFFFFFFFFFF|RRRRRRRRRRRRRRRRRRRRRRRRRRRRR|SSSSSSSSSSSSSSSSSSSSSSSSSS|"
     "PPPPPPPPPPPPPPPPPPPPPPPPPP",
     ""},
};

TEST(MessageHeader, SamplesGiveTheirFields) {
  for (const Sample& s : kSamples) {
    const MessageHeader h = MessageHeaderParse(s.bytes);
    EXPECT_EQ(h.found, s.found) << s.name;
    EXPECT_EQ(Fields(h), s.fields) << s.name;
    EXPECT_EQ(h.text, s.text) << s.name;
  }
}

// Only the LF right after a CR goes: one the host sends inside a line stays text.
TEST(MessageHeader, OnlyTheLineFeedAfterACarriageReturnIsDropped) {
  const MessageHeader h =
      MessageHeaderParse("\x01MSGd\r\n\n1 of 2\r\nALL\r\n\r\nSYSOP\r\nNo\r\nS\r\nP\r\nline\r\n");
  // The first LF belongs to the CR before it and is dropped; the second begins the number.
  EXPECT_EQ(h.number, "\n1 ");
  // An empty line still uses up its field, otherwise SYSOP would land in refer.
  EXPECT_EQ(h.refer, "");
  EXPECT_EQ(h.from, "SYSOP");
}

}  // namespace
