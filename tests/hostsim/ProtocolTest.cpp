// Echo, line editing, escape requests, flow control and the continuation prompts.
#include <gmock/gmock.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(HostSimProtocol, EchoAndBackspaces) {
  Sim sim;
  sim.LogIn();
  // 256 backspaces on an empty line change nothing and echo nothing.
  EXPECT_EQ(sim.Send(std::string(256, '\b')), "");
  EXPECT_EQ(sim.Send("WHX"), "WHX");
  EXPECT_EQ(sim.Send("\b"), "\b \b");
  EXPECT_EQ(sim.Send(std::string(5, '\b')), "\b \b\b \b");  // no erase past the start
  EXPECT_EQ(sim.Send("\xFF\xFF"), "");                      // idle bytes are ignored
  std::string out = sim.Send("M\r");
  EXPECT_THAT(out, StartsWith("M\r\n"));
  EXPECT_EQ(sim.host.Lines().back(), "M");
}

TEST(HostSimProtocol, RequestBackspacesAreNotLineEdits) {
  Sim sim;
  sim.LogIn();
  sim.Send("WH");
  // The request's four backspaces belong to it and leave the typed text alone.
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), FrameOf(396));
  EXPECT_THAT(sim.Send("O\r"), HasSubstr(FrameOf(286)));
}

TEST(HostSimProtocol, EscapeRequests) {
  Sim sim;
  sim.LogIn();
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), FrameOf(396));
  EXPECT_EQ(sim.Send("\033[2t"), FrameOf(396));  // the short form
  sim.Advance(182 * 6);                          // one minute on the line: 3540 s left
  EXPECT_EQ(sim.Send("\033[1t\b\b\b\b"), "\x01SEC3540\x02");
  EXPECT_EQ(sim.Send("\033[4t\b\b\b\b"), "4");
  // Four escape bytes before a request (the program's wake-up) are harmless.
  EXPECT_EQ(sim.Send("\033\033\033\033\033[2t\b\b\b\b"), FrameOf(396));
  EXPECT_EQ(sim.host.Requests().back(), "2t");
}

TEST(HostSimProtocol, StatusRecordAndItsCheckByte) {
  Sim sim;
  sim.LogIn();
  std::string reply = sim.Send("\033[5t\b\b\b\b");
  ASSERT_EQ(reply.size(), 36u);
  EXPECT_EQ(reply.substr(0, 14), "[Main Board   ");
  std::string record = reply.substr(1, 33);
  EXPECT_EQ(record.substr(13), "    0    2    3    0");  // number, from, for, found
  EXPECT_EQ(reply[34], ']');
  unsigned sum = 0;
  for (unsigned char c : record) sum += c;
  EXPECT_EQ(static_cast<unsigned char>(reply[35]), sum % 256);
}

TEST(HostSimProtocol, HighCheckByteIsSentAsIs) {
  auto data = std::make_shared<BbsData>(*ShippedData());
  data->conferences[0].name = "zzzzzzzzzzzzz";  // a sum whose low byte is 128 or more
  Sim sim({}, data);
  sim.LogIn();
  std::string reply = sim.Send("\033[5t\b\b\b\b");
  unsigned sum = 0;
  for (unsigned char c : reply.substr(1, 33)) sum += c;
  ASSERT_GE(sum % 256, 128u);
  EXPECT_EQ(static_cast<unsigned char>(reply.back()), sum % 256);
}

TEST(HostSimProtocol, LeavingFrontEndModeGivesTextPromptsUntilTheProbe) {
  Sim sim;
  sim.LogIn();
  EXPECT_EQ(sim.Send("\033[0T\b\b\b\b"), "");
  EXPECT_FALSE(sim.host.FrontEnd());
  std::string menu = sim.Command("M");
  EXPECT_THAT(menu, HasSubstr("(BYE) Hang up"));
  EXPECT_THAT(menu, HasSubstr("Main Board Command? "));
  EXPECT_THAT(menu, ::testing::Not(HasSubstr("\x01TXT")));
  // In plain mode a repeat request shows the prompt's text.
  EXPECT_THAT(sim.Send("\033[2t\b\b\b\b"), HasSubstr("Command? "));
  EXPECT_EQ(sim.Send(kProbe), "\x01ORV145a\x02");
  EXPECT_EQ(sim.Send("\r"), "\r\n" + FrameOf(396));
}

TEST(HostSimProtocol, XoffHoldsOutputUntilABlankResumes) {
  Sim sim;
  sim.LogIn();
  sim.Send("\x13");
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), "");  // held
  EXPECT_EQ(sim.Send(std::string(256, '\b')), "");
  // The blank resumes, is echoed first and then the held output follows.
  EXPECT_EQ(sim.Send(" "), " " + FrameOf(396));
  EXPECT_EQ(sim.Command("M").substr(0, 3), "M\r\n");  // the blank was not typed
}

std::shared_ptr<BbsData> ShortPages() {
  auto data = std::make_shared<BbsData>(*ShippedData());
  data->pageLength = 2;
  return data;
}

TEST(HostSimProtocol, ContinuationPromptPagesListings) {
  struct Case {
    const char* answer;
    bool restShown;
    bool asksAgain;
  };
  for (Case c : {Case{"", true, true}, Case{"NS", true, false}, Case{"N", false, false}}) {
    Sim sim({}, ShortPages());
    sim.LogIn();
    std::string first = sim.Command("WHO");
    EXPECT_EQ(first.substr(first.size() - 8), FrameOf(196)) << c.answer;
    EXPECT_EQ(sim.host.Prompt(), 196);
    std::string rest = sim.Command(c.answer);
    EXPECT_EQ(rest.find("BUSY BEE") != std::string::npos, c.restShown) << c.answer;
    bool again = rest.find(FrameOf(196)) != std::string::npos;
    EXPECT_EQ(again, c.asksAgain) << c.answer;
    if (again) rest = sim.Command("");
    EXPECT_EQ(rest.substr(rest.size() - 8), FrameOf(396)) << c.answer;
  }
}

TEST(HostSimProtocol, PressEnterPromptInsideATextWaitsForCr) {
  auto data = std::make_shared<BbsData>(*ShippedData());
  data->news = "first part\r\n" + FrameOf(418) + "\r\nsecond part\r\n";
  Sim sim({}, data);
  sim.ToNameQuestion();
  sim.Command("JOHN SMITH");  // his login news ends at the main prompt
  std::string news = sim.Send("SECRET\r");
  EXPECT_THAT(news, HasSubstr("first part"));
  EXPECT_EQ(news.substr(news.size() - 8), FrameOf(418));
  EXPECT_THAT(news, ::testing::Not(HasSubstr("second")));
  std::string rest = sim.Send("\r");
  EXPECT_THAT(rest, HasSubstr("second part"));
  EXPECT_EQ(rest.substr(rest.size() - 8), FrameOf(396));
}

TEST(HostSimProtocol, CtrlKEndsAListing) {
  Sim sim({}, ShortPages());
  sim.LogIn();
  sim.Command("WHO");
  ASSERT_EQ(sim.host.Prompt(), 196);
  std::string out = sim.Send("\x0B\x0B\x0B\x0B");
  EXPECT_EQ(out.substr(out.size() - 8), FrameOf(396));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("BUSY BEE")));
}

}  // namespace
}  // namespace hostsim
