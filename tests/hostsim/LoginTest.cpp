// The call from the pre-login screen to the main prompt, and every way a login ends.
#include <gmock/gmock.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(HostSimLogin, PlainScreenAsksTheQuestionsTheProgramRecognises) {
  Sim sim;
  sim.host.Start(sim.now);
  std::string screen = sim.Take();
  EXPECT_THAT(screen, HasSubstr("\033[2J"));
  EXPECT_THAT(screen, HasSubstr("ge #"));
  EXPECT_FALSE(sim.host.FrontEnd());
  // Answered by hand, without the probe, the questions stay plain text.
  std::string graphics = sim.Send("\r");
  EXPECT_THAT(graphics, HasSubstr("graphics"));
  EXPECT_THAT(sim.Send("N\r"), HasSubstr("name?"));
  EXPECT_THAT(sim.Send("DEMO USER\r"), HasSubstr("Password"));
}

TEST(HostSimLogin, ProbeSwitchesToFramesAndEveryAnswerIsOneLine) {
  Sim sim;
  sim.host.Start(sim.now);
  sim.Take();
  EXPECT_EQ(sim.Send(kProbe), "\x01ORV145a\x02");
  EXPECT_TRUE(sim.host.FrontEnd());
  EXPECT_EQ(sim.Send("\r"), "\r\n" + FrameOf(149));
  EXPECT_EQ(sim.Send(kProbe), "\x01ORV145a\x02");  // probed again at the next question
  EXPECT_EQ(sim.Command("NQ NS"), "NQ NS\r\n" + FrameOf(259));
  EXPECT_EQ(sim.Command("DEMO USER"), "DEMO USER\r\n" + FrameOf(148));
  // The password is typed raw and never echoed; only the line end comes back.
  std::string news = sim.Send("dEmO\r");
  EXPECT_EQ(news.substr(0, 2), "\r\n");
  EXPECT_THAT(news, Not(HasSubstr("dEmO")));
  for (int n : {116, 400, 137, 501, 566}) EXPECT_THAT(news, HasSubstr(FrameOf(n))) << n;
  EXPECT_THAT(news, HasSubstr("Support\r\n"));  // the conference with new mail
  EXPECT_EQ(news.substr(news.size() - 8), FrameOf(296));
  EXPECT_EQ(sim.Command("N"), "N\r\n" + FrameOf(396));
  EXPECT_EQ(sim.host.CurrentStep(), Step::Main);
}

TEST(HostSimLogin, NoNewsAndMainPromptEnding) {
  Sim john;
  std::string out = john.LogIn("john smith", "secret");
  EXPECT_EQ(out.substr(out.size() - 8), FrameOf(396));
  EXPECT_THAT(out, Not(HasSubstr(FrameOf(296))));
  EXPECT_EQ(john.host.Prompt(), 396);
}

struct Refusal {
  const char* name;
  const char* password;
  int prompt;
};

class HostSimRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(HostSimRefusal, FrameThenTheLineDrops) {
  Sim sim;
  sim.ToNameQuestion();
  sim.Command(GetParam().name);
  std::string out = sim.Send(std::string(GetParam().password) + "\r");
  EXPECT_EQ(out, "\r\n" + FrameOf(GetParam().prompt));
  EXPECT_FALSE(sim.hungUp);  // the frame gets a moment on the line first
  sim.Advance(18);
  EXPECT_TRUE(sim.hungUp);
  EXPECT_FALSE(sim.host.Online());
}

INSTANTIATE_TEST_SUITE_P(Accounts, HostSimRefusal,
                         ::testing::Values(Refusal{"LOCKED OUT", "locked", 6},
                                           Refusal{"TIRED CALLER", "tired", 4},
                                           Refusal{"ODD LEVEL", "odd", 457},
                                           Refusal{"BUSY BEE", "busy", 10}));

TEST(HostSimLogin, RefusalsComeOnlyAfterTheRightPassword) {
  Sim sim;
  sim.ToNameQuestion();
  sim.Command("LOCKED OUT");
  EXPECT_EQ(sim.Send("guess\r"), "\r\n" + FrameOf(92) + FrameOf(148));
  EXPECT_FALSE(sim.hungUp);
}

TEST(HostSimLogin, UnknownNameThenReenterThenLogoffAfterTheFourth) {
  Sim sim;
  sim.ToNameQuestion();
  EXPECT_EQ(sim.Command("NO BODY"), "NO BODY\r\n" + FrameOf(208, "NO BODY") + FrameOf(53));
  // "R": two lines (the echo and a blank one), then the name question.
  EXPECT_EQ(sim.Command("R"), "R\r\n\r\n" + FrameOf(259));
  sim.Command("NO BODY");
  sim.Command("R");
  sim.Command("NO BODY");
  sim.Command("R");
  EXPECT_EQ(sim.Command("STILL NOBODY"), "STILL NOBODY\r\n" + FrameOf(208, "STILL NOBODY"));
  sim.Advance(18);
  EXPECT_TRUE(sim.hungUp);
}

TEST(HostSimLogin, WrongPasswordsThenTheEmptyFourthLogsOff) {
  Sim sim;
  sim.ToNameQuestion();
  sim.Command("DEMO USER");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sim.Send("WRONG\r"), "\r\n" + FrameOf(92) + FrameOf(148)) << i;
  // The program's last answer is an empty line; the host says 92, then 7, and drops.
  std::string last = sim.Send("\r");
  std::string expected = "\r\n" + FrameOf(92) + FrameOf(7);
  EXPECT_EQ(last.substr(0, expected.size()), expected);
  EXPECT_THAT(last, HasSubstr("logged off"));
  sim.Advance(18);
  EXPECT_TRUE(sim.hungUp);
}

TEST(HostSimLogin, SecurityQuestionsPasswordTwiceThenConfirmation) {
  Sim sim;
  sim.ToNameQuestion();
  sim.Command("CAREFUL CALLER");
  EXPECT_EQ(sim.Send("TWICE\r"), "\r\n" + FrameOf(148));
  EXPECT_EQ(sim.Send("twice\r"), "\r\n" + FrameOf(598));
  EXPECT_EQ(sim.Command("X"), "X\r\n" + FrameOf(598));  // only Y or N will do
  // No news for this caller: the login ends at once.
  EXPECT_EQ(sim.Command("Y"), "Y\r\n" + FrameOf(296));
}

TEST(HostSimLogin, LoginDoorRunsAfterTheNewsAndEndsWithTheDoorwaySequence) {
  Sim sim;
  sim.ToNameQuestion();
  sim.Command("DOOR GAMER");
  sim.Send("PLAY\r");
  ASSERT_EQ(sim.host.Prompt(), 296);
  std::string door = sim.Command("N");
  EXPECT_THAT(door, HasSubstr(FrameOf(594) + "TRIVIA\x02"));
  EXPECT_THAT(door, HasSubstr("*** TRIVIA ***"));
  EXPECT_EQ(sim.host.Prompt(), 0);
  EXPECT_EQ(sim.Send("x"), "");  // the door takes keys of its own
  EXPECT_THAT(sim.Send("\r"), HasSubstr("*** TRIVIA ***"));  // Enter repaints it
  std::string back = sim.Send("q");
  EXPECT_THAT(back, HasSubstr("\033[2t"));
  EXPECT_EQ(back.substr(back.size() - 8), FrameOf(396));
  EXPECT_EQ(sim.Send("\r"), "\r\n" + FrameOf(396));
}

}  // namespace
}  // namespace hostsim
