// The main prompt, goodbye, unsolicited notices, the sysop chat and the time limit.
#include <gmock/gmock.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;

TEST(HostSimSession, ByeReportsTheMinutesThenDropsTheLine) {
  Sim sim;
  sim.LogIn();
  sim.Advance(45 * kTicksPerMinute - 200);  // a call of just under 45 minutes
  std::string out = sim.Command("BYE");
  EXPECT_EQ(out, "BYE\r\n" + FrameOf(192, "45") + FrameOf(166));
  // A repeat request still finds the goodbye prompt.
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), "");
  EXPECT_FALSE(sim.hungUp);
  sim.Advance(17);
  EXPECT_FALSE(sim.hungUp);
  sim.Advance(1);
  EXPECT_TRUE(sim.hungUp);
  EXPECT_EQ(sim.host.NextDeadline(), UINT64_MAX);
  EXPECT_EQ(sim.Send("M\r"), "");  // nothing after the line dropped
}

TEST(HostSimSession, UnknownAndRefusedCommands) {
  Sim sim;
  sim.LogIn();
  std::string unknown = sim.Command("FROBNICATE");
  EXPECT_THAT(unknown, HasSubstr("Invalid entry"));
  EXPECT_EQ(unknown.substr(unknown.size() - 8), FrameOf(396));
  EXPECT_EQ(sim.Command("dos"), "dos\r\n" + FrameOf(413, "DOS") + FrameOf(396));
  EXPECT_EQ(sim.Command(""), "\r\n" + FrameOf(396));
}

TEST(HostSimSession, MenuListsTheBoardsCommands) {
  Sim sim;
  sim.LogIn();
  std::string menu = sim.Command("M");
  EXPECT_THAT(menu, HasSubstr("(WHO) Who is online"));
  EXPECT_EQ(menu.substr(menu.size() - 8), FrameOf(396));
}

TEST(HostSimSession, WhoListHasTheHeaderFramesAndEveryNode) {
  Sim sim;
  sim.LogIn();
  std::string who = sim.Command("WHO");
  EXPECT_THAT(who, HasSubstr(FrameOf(286) + "\r\n" + FrameOf(279) + "\r\n"));
  EXPECT_THAT(who, HasSubstr("   1   Available for Chat      DEMO USER\r\n"));
  EXPECT_THAT(who, HasSubstr("   4   Unavailable for Chat    JOHN SMITH\r\n"));
}

TEST(HostSimSession, NoticesOnDemand) {
  Sim sim;
  sim.LogIn();
  sim.host.SendNotice(Notice::TimeWarning, sim.now, "5");
  EXPECT_EQ(sim.Take(), FrameOf(76, "5"));
  sim.writes.clear();
  sim.host.SendNotice(Notice::ChatRequest, sim.now, "JOHN SMITH", 4);
  ASSERT_EQ(sim.writes.size(), 1u);  // both frames in one block
  EXPECT_EQ(sim.Take(), FrameOf(225, "JOHN SMITH") + FrameOf(226, "4"));
  // The host still waits at its prompt.
  EXPECT_EQ(sim.host.Prompt(), 396);
}

TEST(HostSimSession, NewMailNoticeNamesTheConferenceForBothReadings) {
  Sim sim;
  sim.LogIn();
  sim.host.SendNotice(Notice::NewMail, sim.now);
  std::string out = sim.Take();
  ASSERT_EQ(out.substr(0, 8), FrameOf(566));
  std::string after = out.substr(8);
  // The main menu's reading: drop the first line, cut two characters before the ".".
  std::string fromLine = after.substr(after.find('\n') + 1);
  EXPECT_EQ(fromLine.substr(0, fromLine.find('.') - 1), "Support");
  // The text viewers' reading: from the first letter to CR, less four characters.
  size_t letter = after.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  std::string toCr = after.substr(letter, after.find('\r', letter) - letter);
  EXPECT_EQ(toCr.substr(0, toCr.size() - 4), "Support");
}

TEST(HostSimSession, SysopChatLeavesTheDialogueAndComesBack) {
  Sim sim;
  sim.LogIn();
  sim.host.SendNotice(Notice::SysopChat, sim.now);
  std::string start = sim.Take();
  EXPECT_EQ(start.substr(0, 8), FrameOf(175));
  EXPECT_EQ(sim.host.Prompt(), 0);
  EXPECT_EQ(sim.Send("hi\r"), "");  // the caller's program shows its own side
  EXPECT_EQ(sim.host.ChatTyped(), "hi\n");
  EXPECT_EQ(sim.host.Lines().back(), "N");  // the typed line was no command
  sim.host.SendNotice(Notice::SysopChatEnd, sim.now);
  std::string end = sim.Take();
  EXPECT_THAT(end, HasSubstr("\x01TXT219"));
  EXPECT_EQ(end.substr(end.size() - 8), FrameOf(396));
  EXPECT_EQ(sim.Send("\r"), "\r\n" + FrameOf(396));
}

TEST(HostSimSession, TimeLimitWarnsAtFiveMinutesAndEndsTheCall) {
  Sim sim;
  sim.LogIn();  // the demo user has 60 minutes a day
  uint64_t warn = sim.host.NextDeadline();
  ASSERT_NE(warn, UINT64_MAX);
  sim.Advance(warn - sim.now - 1);
  EXPECT_EQ(sim.Take(), "");
  sim.Advance(1);
  EXPECT_EQ(sim.Take(), FrameOf(76, "5"));
  uint64_t end = sim.host.NextDeadline();
  sim.Advance(end - sim.now);
  EXPECT_THAT(sim.Take(), HasSubstr("time is up"));
  sim.Advance(18);
  EXPECT_TRUE(sim.hungUp);
}

}  // namespace
}  // namespace hostsim
