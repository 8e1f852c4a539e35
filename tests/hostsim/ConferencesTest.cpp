// The host's side of conferences: the records it answers, the join and abandon
// dialogue and the selection, read byte by byte.
#include <gmock/gmock.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Record(Sim& sim, int n) {
  return sim.Send("\033[" + std::to_string(n) + "[t\b\b\b\b\b\b\b\b\b");
}

uint8_t Sum(const std::string& reply) {
  uint8_t sum = 0;
  for (size_t i = 1; i <= 43; ++i) sum += static_cast<uint8_t>(reply[i]);
  return sum;
}

TEST(HostSimConferences, RecordsFieldByFieldWithTheirCheck) {
  Misbehaviour faults;
  faults.conferenceBadChecks = 1;
  Sim sim(faults);
  sim.LogIn();
  const std::string bad = Record(sim, 2);
  ASSERT_EQ(bad.size(), 46u);
  EXPECT_NE(static_cast<uint8_t>(bad[45]), Sum(bad));
  const std::string r = Record(sim, 2);
  ASSERT_EQ(r.size(), 46u);
  EXPECT_EQ(r.substr(1, 5), "    2");
  EXPECT_EQ(r.substr(6, 13), "Programming  ");
  EXPECT_EQ(r.substr(19, 8), "      10");
  EXPECT_EQ(r.substr(27, 8), "      12");
  EXPECT_EQ(r.substr(35, 8), "       0");
  EXPECT_EQ(r[43], 'Y');
  EXPECT_EQ(static_cast<uint8_t>(r[45]), Sum(r));
  // Not registered: shown, not selected; no such number: a blank flag.
  EXPECT_EQ(Record(sim, 4)[43], 'N');
  const std::string none = Record(sim, 7);
  EXPECT_EQ(none.substr(1, 5), "    7");
  EXPECT_EQ(none[43], ' ');
  // The request's nine backspaces belong to it: the prompt is untouched.
  EXPECT_EQ(sim.Send("\033[2t\b\b\b\b"), FrameOf(396));
  EXPECT_EQ(sim.Send("\033[4t\b\b\b\b"), "4");  // the highest conference number
  sim.Command("SELECT 2D");
  EXPECT_EQ(Record(sim, 2)[43], 'N');
  sim.Command("SELECT 4");  // not registered there: no change
  EXPECT_EQ(Record(sim, 4)[43], 'N');
  sim.Command("SELECT S");
  EXPECT_EQ(Record(sim, 2)[43], 'Y');
}

TEST(HostSimConferences, JoinAbandonAndTheirRefusals) {
  Sim sim;
  sim.LogIn();
  const std::string menu = sim.Command("J");
  EXPECT_THAT(menu, HasSubstr("      1  Support"));
  EXPECT_THAT(menu, HasSubstr("Sysops        (not registered)"));
  EXPECT_THAT(menu, HasSubstr(FrameOf(64, "4")));
  EXPECT_THAT(sim.Command("99"), HasSubstr(FrameOf(281) + FrameOf(64, "4")));
  EXPECT_THAT(sim.Command("4"), HasSubstr(FrameOf(74) + FrameOf(64, "4")));
  EXPECT_THAT(sim.Command(""), HasSubstr(FrameOf(396)));
  EXPECT_THAT(sim.Command("J support Q"), HasSubstr("(Support) joined.\r\n" + FrameOf(396)));
  EXPECT_THAT(sim.Send("\033[5t\b\b\b\b"), HasSubstr("Support      "));
  // Games refuses the selection from inside it.
  sim.Command("J 3 Q");
  EXPECT_EQ(sim.Command("SELECT"), "SELECT\r\n" + FrameOf(413, "SELECT") + FrameOf(396));
  EXPECT_THAT(sim.Command("A"), HasSubstr("Back in the Main Board."));
  const std::string select = sim.Command("SELECT");
  EXPECT_THAT(select, Not(HasSubstr(FrameOf(413, "SELECT"))));
  EXPECT_THAT(select, HasSubstr(FrameOf(397)));
  EXPECT_THAT(sim.Send("Q\r"), HasSubstr(FrameOf(396)));
}

TEST(HostSimConferences, ABoardOfOneConferenceRefusesTheJoin) {
  auto data = std::make_shared<BbsData>(*ShippedData());
  data->conferences.resize(1);
  Sim sim({}, data);
  sim.LogIn();
  EXPECT_EQ(sim.Command("J 1 Q"), "J 1 Q\r\n" + FrameOf(278) + FrameOf(396));
}

}  // namespace
}  // namespace hostsim
