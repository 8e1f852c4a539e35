// The texts of message entry: the upload's bytes, the quote of a reply, host texts for
// fields, and the reader of the entry dialogue's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/MessageEnterText.h"

namespace {

// The suites check the texts exchanged with the host byte for byte, mostly as tables of input and
// expected output. A captured message gives a number and a text, the number goes into the quote
// header, and the finished entry is broken into host lines and closed by the trailer. An empty
// line ends the entry at the host, so empty lines inside a text travel as a single blank. In the
// other direction EntryLineReader takes the host's bytes one at a time and reports prompts and the
// announcement.
TEST(MessageQuote, HeaderTakesTheReadersNumberAndFrom) {
  struct Case {
    const char* number;
    const char* from;
    const char* header;
  };
  const Case cases[] = {
      // The reader's Number field keeps the blank before "of".
      {"5 ", "JOHN SMITH", "[ In message 5 , JOHN SMITH says: ]\r\n"},
      {"1234 ", "SYSOP", "[ In message 1234 , SYSOP says: ]\r\n"},
      {"", "", "[ In message ,  says: ]\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageMakeQuoteHeader(c.number, c.from), c.header);
  EXPECT_STREQ(kMessageQuoteEnd, "[ End of Quote] \r\n");
}

TEST(MessageQuote, TheTextAfterTheHeaderBlockOfACapture) {
  struct Case {
    const char* name;
    std::string capture;
    bool found;
    std::string number, text;
  };
  // Eight lines with the marker line counted, so the text begins after "Public". Of the second
  // line only the part before "of" becomes the number.
  const std::string block =
      "\x01MSG01-02-96 10:15\r\n5 of 12\r\nALL\r\nNone\r\nJOHN SMITH\r\n"
      "No\r\nHELLO\r\nPublic\r\n";
  // Line ends come out as CR LF whatever the capture used, but a last line without a break gets
  // none. The bytes 0x07 and 0x1b vanish while the tab turns into a blank. That literal is split
  // because B is a hex digit and would be read into the escape before it.
  const Case cases[] = {
      {"as captured, CR LF", block + "Line one.\r\nLine two.\r\n", true, "5 ",
       "Line one.\r\nLine two.\r\n"},
      {"CR alone", "\x01MSG01-02-96\r5 of 12\rALL\rNone\rJ S\rNo\rHI\rPublic\rOnly\rtext\r", true,
       "5 ", "Only\r\ntext\r\n"},
      {"lines before the marker", "Reading in Main Board\r\n" + block + "Text", true, "5 ", "Text"},
      {"a line cut in 79-byte pieces joins", block + std::string(79, 'x') + "yz\r\n", true, "5 ",
       std::string(79, 'x') + "yz\r\n"},
      {"control bytes of the host left out",
       block + "A\x07"
               "B\tC\x1b\r\n",
       true, "5 ", "AB C\r\n"},
      {"header cut short", "\x01MSG01-02-96\r\n7 of 9\r\nALL\r\n", true, "7 ", ""},
      {"no header block", "Just some text\r\n", false, "", ""},
      {"empty", "", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CapturedMessage m = MessageReadCapture(c.capture);
    EXPECT_EQ(m.found, c.found);
    EXPECT_EQ(m.number, c.number);
    EXPECT_EQ(m.text, c.text);
  }
}

TEST(MessageUpload, LinesReachTheHostEndedByABlankAndNeverLonger) {
  const std::string a100(100, 'a'), a200(200, 'a');
  struct Case {
    const char* name;
    std::string text, sent;
  };
  // The limit of 72 leaves out the blank put before a break, so a full line may hold 73 characters
  // before its CR. A break made by wrapping is a bare CR without that blank.
  const Case cases[] = {
      {"a short line", "Hello", "Hello"},
      {"breaks go as a blank and CR", "One\r\nTwo", "One \rTwo"},
      {"two empty lines hold a blank each", "A\r\n\r\n\r\nB", "A \r \r \rB"},
      {"a lone CR or LF is a break too", "A\rB\nC", "A \rB \rC"},
      {"72 characters fit", std::string(72, 'w'), std::string(72, 'w')},
      {"the blank of a break comes on top", std::string(72, 'w') + "\r\nB",
       std::string(72, 'w') + " \rB"},
      {"100 characters without a blank: 72 and 28", a100,
       a100.substr(0, 72) + "\r" + a100.substr(72)},
      {"200 characters: 72, 72 and 56", a200,
       a200.substr(0, 72) + "\r" + a200.substr(72, 72) + "\r" + a200.substr(144)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageEncodeUpload(c.text), c.sent);
  }
}

TEST(MessageUpload, ALongParagraphBreaksAfterItsLastBlankThatFits) {
  // 14 words of five letters and a blank: the line breaks after the twelfth.
  std::string paragraph;
  // The digit starts again after ten words to keep each word at six characters with its blank, 84
  // in all. Twelve words fill exactly 72, and the other two go to the next line.
  for (int i = 0; i < 14; ++i) paragraph += "word" + std::to_string(i % 10) + " ";
  const std::string sent = MessageEncodeUpload(paragraph + "\r\nNext");
  const size_t cr = sent.find('\r');
  ASSERT_NE(cr, std::string::npos);
  EXPECT_EQ(cr, 72u);
  EXPECT_EQ(sent.substr(0, cr), paragraph.substr(0, 72));
  EXPECT_EQ(sent.substr(cr + 1), paragraph.substr(72) + " \rNext");
  // Nothing is lost or added but the breaks.
  std::string back;
  for (char c : sent)
    if (c != '\r') back += c;
  EXPECT_EQ(back, paragraph + " Next");
}

TEST(MessageUpload, TheTrailerEndsWithTheTagLineAndAnEmptyLine) {
  const std::string tag = " \xfe Vantrel V1.0\xe1: Intelligent Communications for the Future.";
  EXPECT_EQ(tag.size(), 60u);
  // Of the last two CRs the first ends the tag line and the second is the empty line that ends the
  // entry. The earlier empty lines carry a blank so that they don't end it too soon.
  EXPECT_EQ(MessageMakeTrailer(), " \r \r---\r" + tag + "\r\r");
}

TEST(MessageFields, HostTextsAreCutToTheirFieldsAsText) {
  EXPECT_EQ(MessageFitField("JOHN SMITH", 25), "JOHN SMITH");
  EXPECT_EQ(MessageFitField(std::string(40, 'N'), 25), std::string(25, 'N'));
  EXPECT_EQ(MessageFitField("SUBJECT\r\nnext line", 25), "SUBJECT");
  EXPECT_EQ(MessageFitField("\nAFTER", 25), "");
  // Only the escape byte goes and its "[1m" stays as text; 0xe1 is no control byte and is kept.
  EXPECT_EQ(MessageFitField("A\x01"
                            "B\x1b[1mC\xe1",
                            25),
            "AB[1mC\xe1");
  EXPECT_EQ(MessageCleanText("a\r\nb\rc\nd\x1a"), "a\r\nb\r\nc\r\nd");
}

TEST(MessageRecipient, AllInAnyCaseIsEveryone) {
  for (const char* all : {"ALL", "all", " All  "}) EXPECT_TRUE(MessageIsToAll(all)) << all;
  for (const char* one : {"", "ALLEN", "AL L", "   "}) EXPECT_FALSE(MessageIsToAll(one)) << one;
}

std::vector<std::string> Feed(EntryLineReader& reader, const std::string& bytes) {
  std::vector<std::string> seen;
  for (char c : bytes) {
    switch (reader.Feed(static_cast<uint8_t>(c))) {
      case EntryLineReader::Result::Prompt:
        // The number is read at the byte that completes its frame, so two frames in one string
        // give both numbers.
        seen.push_back(std::to_string(reader.Prompt()));
        break;
      case EntryLineReader::Result::TextAnnounced:
        seen.push_back("text");
        break;
      case EntryLineReader::Result::None:
        break;
    }
  }
  return seen;
}

TEST(EntryLines, PromptsAndTheTextAnnouncementFromTheHostsBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> seen;
  };
  // The digits after "TXT" are the prompt, and what follows 0x03 is not part of it: 584 with
  // "1-12" behind it gives 584.
  const Case cases[] = {
      {"a frame ends at its STX", "\r\n\x01TXT199\x02", {"199"}},
      {"one digit", "\x01TXT1\x02", {"1"}},
      {"a frame with a text",
       "\x01TXT584\x03"
       "1-12\x02",
       {"584"}},
      {"plain lines are no prompts", "Subject: hello\r\n", {}},
      {"the announcement, once a line",
       "\r\nEnter your text.  An empty line ends it.\r\n",
       {"text"}},
      {"a backspace takes back a byte", "Enter your textx\b.", {"text"}},
      {"form feeds are not kept", "Enter your\x0c text.", {"text"}},
      {"a frame begun late in a full line stays whole",
       std::string(75, 'x') + "\x01TXT200\x02",
       {"200"}},
      {"a frame without digits says nothing", "\x01TXT\x02\x01TXTab\x02", {}},
      {"two frames in one read", "\x01TXT194\x02\x01TXT221\x02", {"194", "221"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reader keeps an unfinished frame between bytes, so each case gets its own.
    EntryLineReader reader;
    EXPECT_EQ(Feed(reader, c.bytes), c.seen);
  }
}

TEST(EntryLines, AFrameSplitAcrossReadsIsStillOneFrame) {
  EntryLineReader reader;
  EXPECT_TRUE(Feed(reader, "\x01TX").empty());
  EXPECT_EQ(Feed(reader, "T498\x02"), std::vector<std::string>{"498"});
}

}  // namespace
