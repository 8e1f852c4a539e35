// Faults on demand: each must show exactly where it was asked for.
#include <gmock/gmock.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;

// The text goes through the same parser the tests below check. The function returns a value, so it
// can use EXPECT but not ASSERT: a text that fails to parse is reported with its reason, and the
// test goes on with whatever m holds.
Misbehaviour Faults(const std::string& faultText) {
  Misbehaviour m;
  std::string why;
  EXPECT_TRUE(MisbehaviourParse(faultText, &m, &why)) << why;
  return m;
}

TEST(HostSimFaults, ParseRejectsUnknownKeysAndBadValues) {
  Misbehaviour m;
  std::string why;
  for (const char* bad : {"loud=1", "silentAt=nowhere", "noEchoTries=x", "splitFrames=maybe",
                          "corruptBlocks=x", "corruptBlocks=-2", "verifyTicks=-1"}) {
    EXPECT_FALSE(MisbehaviourParse(bad, &m, &why)) << bad;
    // The reason has to quote the whole item, key and value, so "corruptBlocks=-2" must appear in
    // it as typed.
    EXPECT_THAT(why, HasSubstr(bad));
  }
  EXPECT_TRUE(MisbehaviourParse("silentAt=main,noEchoTries=-1,splitFrames", &m, &why));
  EXPECT_EQ(m.silentAt, Step::Main);
  EXPECT_EQ(m.noEchoTries, -1);
  EXPECT_TRUE(m.splitFrames);
  // A list takes the bare numbers after it; a new key ends it.
  EXPECT_TRUE(
      MisbehaviourParse("corruptBlocks=2,5,9,dropAt=transfer,transferFaultBlock=3", &m, &why))
      << why;
  EXPECT_EQ(m.corruptBlocks, (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(m.dropAt, Step::Transfer);
  EXPECT_EQ(m.transferFaultBlock, 3);
}

TEST(HostSimFaults, SilentFromTheMainPrompt) {
  Sim sim(Faults("silentAt=main"));
  std::string login = sim.LogIn();
  // LogIn answers prompt 296 with N, so this frame shows that the steps before the main prompt
  // still spoke.
  EXPECT_THAT(login, HasSubstr(FrameOf(296)));
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), "");
  EXPECT_EQ(sim.Command("M"), "");
  // Silence is not a hangup: the host stops answering but keeps the line.
  EXPECT_TRUE(sim.host.Online());
}

TEST(HostSimFaults, DropAtANamedStep) {
  Sim sim(Faults("dropAt=password"));
  sim.ToNameQuestion();
  EXPECT_FALSE(sim.hungUp);
  // The name is echoed and its line ended, then the line drops before any password prompt goes
  // out.
  EXPECT_EQ(sim.Command("DEMO USER"), "DEMO USER\r\n");
  EXPECT_TRUE(sim.hungUp);
}

// The program's way of typing: 256 backspaces, then tries of the text, each erased by
// 128 backspaces when no echo came.
TEST(HostSimFaults, NoEchoForTheFirstTries) {
  Sim sim(Faults("noEchoTries=2,noEchoAt=main"));
  sim.LogIn();
  EXPECT_EQ(sim.Send(std::string(256, '\b') + "WHO"), "");
  EXPECT_EQ(sim.Send(std::string(128, '\b') + "WHO"), "");
  EXPECT_EQ(sim.Send(std::string(128, '\b') + "WHO"), "WHO");
  EXPECT_THAT(sim.Send("\r"), HasSubstr(FrameOf(286)));
  // If the two unechoed tries had stayed in the line, it would read WHOWHOWHO here.
  EXPECT_EQ(sim.host.Lines().back(), "WHO");
}

TEST(HostSimFaults, NeverEchoing) {
  Sim sim(Faults("noEchoTries=-1,noEchoAt=main"));
  sim.LogIn();
  std::string all = sim.Send(std::string(256, '\b') + "BYE");
  // With the first try this makes six, well past the two of the test above; -1 sets no limit.
  for (int i = 0; i < 5; ++i) all += sim.Send(std::string(128, '\b') + "BYE");
  EXPECT_EQ(all, "");
}

TEST(HostSimFaults, UnexpectedPromptOnceBeforeTheStepsPrompt) {
  Sim sim(Faults("unexpectedPrompt=999,unexpectedAt=main"));
  std::string login = sim.LogIn();
  EXPECT_THAT(login, HasSubstr(FrameOf(999) + FrameOf(396)));
  // An empty command brings the main prompt round again, now without 999 before it.
  EXPECT_EQ(sim.Command(""), "\r\n" + FrameOf(396));
}

TEST(HostSimFaults, SplitFramesArriveInTwoWritesATickApart) {
  Sim sim(Faults("splitFrames,splitDelayTicks=1"));
  sim.LogIn();
  sim.Advance(100);  // whatever the login left queued
  sim.Take();
  sim.writes.clear();
  // The eight bytes of the frame are cut after the third, and the other five wait for the next
  // tick.
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), "\x01TX");
  EXPECT_EQ(sim.host.NextDeadline(), sim.now + 1);
  sim.Advance(1);
  EXPECT_EQ(sim.Take(), "T396\x02");
  EXPECT_EQ(sim.writes.size(), 2u);
}

TEST(HostSimFaults, BrokenReplies) {
  struct Case {
    const char* faultText;
    const char* request;
    std::function<void(const std::string&)> check;
  };
  // With statusLength=37 the "[" is at 0 and the record fills 1 to 37, which puts "]" at 38. The
  // value 45 is read as the two digits 4 and 5, so both requests in that case must stay
  // unanswered.
  const Case cases[] = {
      {"statusBadCheck", "\033[5t\b\b\b\b",
       [](const std::string& r) {
         unsigned sum = 0;
         // The sum covers the 33 bytes between the brackets. They are taken as unsigned, since a
         // negative char would change the sum.
         for (unsigned char c : r.substr(1, 33)) sum += c;
         EXPECT_NE(static_cast<unsigned char>(r.back()), sum % 256);
       }},
      {"statusLength=37", "\033[5t\b\b\b\b",
       [](const std::string& r) { EXPECT_EQ(r.find(']'), 38u); }},
      {"timeLeftNoStx", "\033[1t\b\b\b\b",
       [](const std::string& r) {
         EXPECT_EQ(r.substr(0, 4), "\x01SEC");
         EXPECT_EQ(r.find('\x02'), std::string::npos);
       }},
      {"ignoreRequests=45", "\033[4t\b\b\b\b\033[5t\b\b\b\b",
       [](const std::string& r) { EXPECT_EQ(r, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faultText);
    // A new Sim for each case keeps one fault from reaching the next.
    Sim sim(Faults(c.faultText));
    sim.LogIn();
    c.check(sim.Send(c.request));
  }
}

}  // namespace
}  // namespace hostsim
