// The host's side of the users list, the settings and the scripts: what it answers to
// the requests, and changes that last beyond the call.
#include <gmock/gmock.h>

#include "hostsim/SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::shared_ptr<BbsData> OwnBoard() {
  auto d = std::make_shared<BbsData>(*ShippedData());
  d->changes = std::make_shared<BbsChanges>();
  return d;
}

TEST(HostSimUsers, TheSettingsRecordHasItsLayoutAndSum) {
  auto board = OwnBoard();
  board->users.front().fixedSettings = true;
  Misbehaviour faults;
  faults.settingsBadChecks = 1;
  Sim sim(faults, board);
  sim.LogIn();
  const std::string bad = sim.Send("\033[3t");
  const std::string good = sim.Send("\033[3t");
  ASSERT_EQ(good.size(), 86u);
  EXPECT_EQ(good.substr(0, 25), "[Demotown                ");
  EXPECT_EQ(good.substr(25, 13), "555-0100     ");
  EXPECT_EQ(good.substr(38, 13), "555-0199     ");
  EXPECT_EQ(good.substr(51, 30), "Trying out Vantrel            ");
  EXPECT_EQ(good.substr(81, 4), "  N]");
  unsigned sum = 0;
  for (size_t i = 1; i <= 83; ++i) sum += static_cast<unsigned char>(good[i]);
  EXPECT_EQ(static_cast<unsigned char>(good[85]), sum & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bad[85]), (sum + 1) & 0xFF);  // the fault's one
  EXPECT_EQ(sim.Send("\033[113;t"), "Business or data phone number\r\n");
  EXPECT_EQ(sim.Send("\033[999;t"), "\r\n");
}

TEST(HostSimUsers, ANewPasswordCountsFromTheNextLogin) {
  auto board = OwnBoard();
  {
    Sim sim({}, board);
    sim.LogIn();
    const std::string opened = sim.Command("W");
    EXPECT_THAT(opened, HasSubstr(FrameOf(273)));
    // Not echoed; then the host's Enter, then the four answers.
    EXPECT_THAT(sim.Send("secret2\r"), Not(HasSubstr("secret2")));
    sim.Send("\r");
    sim.Command("LAKESIDE");
    sim.Send("\r\r\r");
    EXPECT_EQ(sim.host.Prompt(), 396);
    // Still this call's record until the next login; the settings changed at once.
    EXPECT_EQ(sim.Send("\033[3t").substr(0, 9), "[LAKESIDE");
  }
  Sim next({}, board);
  next.LogIn("DEMO USER", "DEMO");
  EXPECT_NE(next.host.Prompt(), 396);  // the old password is refused
  Sim again({}, board);
  again.LogIn("DEMO USER", "SECRET2");
  EXPECT_EQ(again.host.Prompt(), 396);
  // The shipped board is untouched.
  Sim shipped;
  shipped.LogIn();
  EXPECT_EQ(shipped.host.Prompt(), 396);
}

TEST(HostSimUsers, ListsRefusalsAndARequiredAnswer) {
  auto board = OwnBoard();
  board->users.front().security = 10;
  Sim low({}, board);
  low.LogIn();
  EXPECT_THAT(low.Command("W"), HasSubstr(FrameOf(413, "W")));
  EXPECT_THAT(low.Command("S"), HasSubstr(FrameOf(413, "S")));
  EXPECT_THAT(low.Command("USERS SMITH"), HasSubstr("JOHN SMITH"));

  Sim sim;
  sim.LogIn();
  const std::string list = sim.Command("USERS");
  EXPECT_THAT(list, HasSubstr(FrameOf(559)));
  const std::string all = sim.Send("\r");
  EXPECT_THAT(all, HasSubstr(FrameOf(558) + "\r\n"));
  EXPECT_THAT(all, HasSubstr("    8  DOOR GAMER"));
  EXPECT_THAT(sim.Command("S"), HasSubstr("  2  Survey on file areas\r\n"));
  EXPECT_EQ(sim.Send("1\r"),
            "1\r\n\r\nScript 1: New user questionnaire\r\n3 questions, "
            "answered one by one.\r\n" +
                FrameOf(84));
  EXPECT_EQ(sim.Send("Y\r"), "Y\r\n\r\nWhere did you hear about this board?" + FrameOf(0));
  sim.Send("A FRIEND\r");
  EXPECT_EQ(sim.Send("\r"),
            "\r\n" + FrameOf(117) + "\r\n\r\n\r\nWhich modem do you use?" + FrameOf(0));
}

}  // namespace
}  // namespace hostsim
