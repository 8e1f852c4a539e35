// The host's side of doors, the sysop page, node chat and the statistics screen, in
// front-end mode and on the plain terminal.
#include <gmock/gmock.h>

#include "hostsim/SimFixture.h"

namespace hostsim {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(HostSimDoors, EachDoorAnswersByItsState) {
  struct Case {
    const char* command;
    const char* answer;  // the frame (or plain text) the host answers with
    int prompt;          // where it waits then (0: a door runs)
  };
  // Opening TRIVIA gives frame 594 and then the door's name closed by a second \x02, while the
  // other answers are a bare frame.
  const Case cases[] = {
      {"OPEN TRIVIA", "\x01TXT594\x02TRIVIA\x02", 0}, {"OPEN NOSUCH", "\x01TXT282\x02", 396},
      {"OPEN CHESS", "\x01TXT120\x02", 396},  // closed
      {"OPEN DICE", "\x01TXT282\x02", 396},   // another conference's
      {"OPEN ORACLE", "\x01TXT415\x02", 415},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each command gets its own host, because a running door or the password question would take
    // the next command as input.
    Sim sim;
    sim.LogIn();
    EXPECT_THAT(sim.Command(c.command), HasSubstr(c.answer));
    EXPECT_EQ(sim.host.Prompt(), c.prompt);
  }
}

TEST(HostSimDoors, TheDoorMenuAsksWhichAndAPasswordIsCheckedWithoutEcho) {
  Sim sim;
  sim.LogIn();
  // OPEN without a name lists this conference's doors: the closed CHESS stays in the list, DICE
  // from another conference does not.
  const std::string menu = sim.Command("OPEN");
  EXPECT_THAT(menu, HasSubstr("ORACLE"));
  EXPECT_THAT(menu, HasSubstr("CHESS      Correspondence chess (closed)"));
  EXPECT_THAT(menu, Not(HasSubstr("DICE")));
  EXPECT_THAT(menu, EndsWith(FrameOf(69)));
  EXPECT_EQ(sim.Send("\r"), "\r\n" + FrameOf(396));
  sim.Command("OPEN ORACLE");
  EXPECT_THAT(sim.Send("guess\r"), HasSubstr(FrameOf(318)));
  // The door is named again after the wrong password, so the right one is typed at a new question
  // 415.
  sim.Command("OPEN ORACLE");
  const std::string opened = sim.Send("ask\r");
  EXPECT_THAT(opened, HasSubstr(FrameOf(594)));
  EXPECT_THAT(opened, Not(HasSubstr("ask")));
  EXPECT_THAT(sim.Send("q"), HasSubstr("\033[2t"));
  EXPECT_EQ(sim.host.Prompt(), 396);
}

TEST(HostSimDoors, APageEndsByItselfByCtrlKOrWhenTheSysopAnswers) {
  Sim sim;
  sim.LogIn();
  EXPECT_THAT(sim.Command("O"), HasSubstr(FrameOf(97)));
  EXPECT_EQ(sim.host.Prompt(), 0);
  // The page is still silent at 400 and over by 500, so its end lies between the two.
  sim.Advance(400);
  EXPECT_EQ(sim.Take(), "");
  sim.Advance(100);
  const std::string end = sim.Take();
  EXPECT_THAT(end, HasSubstr(FrameOf(128)));
  EXPECT_THAT(end, EndsWith(FrameOf(396)));
  sim.Command("O");
  EXPECT_THAT(sim.Send("\x0B"), EndsWith(FrameOf(396)));
  sim.Command("O");
  sim.host.SendNotice(Notice::SysopChat, sim.now);
  EXPECT_THAT(sim.Take(), HasSubstr(FrameOf(175)));
  // 1000 is twice the time in which the first page ran out, so an end still pending would show
  // here.
  sim.Advance(1000);  // the page's own end is called off by the chat
  EXPECT_THAT(sim.Take(), Not(HasSubstr(FrameOf(128))));
}

TEST(HostSimChat, NodesAcceptOrRefuseAndTheOtherUserTypesBack) {
  Sim sim;
  sim.LogIn();
  EXPECT_THAT(sim.Command("CHAT 4"), HasSubstr(FrameOf(229)));
  EXPECT_THAT(sim.Command("CHAT 3"), HasSubstr(FrameOf(56)));
  EXPECT_THAT(sim.Command("CHAT 1"), HasSubstr(FrameOf(56)));  // our own node
  EXPECT_EQ(sim.host.Prompt(), 396);
  EXPECT_THAT(sim.Command("CHAT 2"), HasSubstr("Paging BUSY BEE on node 2..."));
  // The other node accepts after a while, so its answer is read with Take and not from the
  // command's own output.
  sim.Advance(40);
  const std::string begins = sim.Take();
  EXPECT_THAT(begins, HasSubstr(FrameOf(248) + "\r\n" + FrameOf(122)));
  EXPECT_EQ(sim.Send("hi there\r"), "");  // no echo in a chat
  sim.Advance(20);
  EXPECT_EQ(sim.Take(), "BUSY BEE: Hello! Nice of you to call.\r\n");
  // Three backspaces leave only the t of tpyo, and ypo then makes it typo: they are applied before
  // the other user sees the line.
  sim.Send("tpyo\b\b\bypo\r");
  sim.Advance(20);
  EXPECT_EQ(sim.Take(), "BUSY BEE: You said: typo\r\n");
  EXPECT_THAT(sim.Send("Q\r"), EndsWith(FrameOf(396)));
}

TEST(HostSimChat, TheChatStatusShowsInTheNodeListAndWithoutNetworkAllIsRefused) {
  Sim sim;
  sim.LogIn();
  // One answer holds 286, the caller's own row in the node list and then 228, where the host waits
  // for Enter.
  const std::string off = sim.Command("CHAT U");
  EXPECT_THAT(off, HasSubstr(FrameOf(286)));
  EXPECT_THAT(off, HasSubstr("   1   Unavailable for Chat    DEMO USER"));
  EXPECT_THAT(off, EndsWith(FrameOf(228)));
  EXPECT_THAT(sim.Send("\r"), EndsWith(FrameOf(396)));
  EXPECT_THAT(sim.Command("CHAT A"), EndsWith(FrameOf(227)));
  Misbehaviour faults;
  faults.noNetwork = true;
  Sim single(faults);
  single.LogIn();
  // All three commands go to one host, so each refusal must also leave it ready for the next
  // command.
  for (const char* command : {"WHO", "CHAT", "CHAT 2"}) {
    EXPECT_THAT(single.Command(command), HasSubstr(FrameOf(121))) << command;
  }
}

TEST(HostSimDoors, TheStatisticsScreenFramesEachField) {
  Sim sim;
  sim.LogIn();
  const std::string screen = sim.Command("V");
  // The frame stands for the label and the value follows as plain text: 1042 comes after 369,
  // while 375 has only the line end.
  EXPECT_THAT(screen, HasSubstr(FrameOf(369) + " 1042\r\n"));
  EXPECT_THAT(screen, HasSubstr(FrameOf(375) + "\r\n"));
  EXPECT_THAT(screen, HasSubstr(FrameOf(384) + " Ymodem\r\n"));
  EXPECT_THAT(screen, EndsWith(FrameOf(396)));
}

}  // namespace
}  // namespace hostsim
