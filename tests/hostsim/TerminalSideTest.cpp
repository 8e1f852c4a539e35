// The host with its front-end dialogue switched off, as the caller's terminal sees it.
#include <gmock/gmock.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(HostSimTerminalSide, ArtScreenUsesColoursPositionsClearsAndPcCharacters) {
  Sim sim;
  sim.LogIn();
  sim.Send("\033[0T\b\b\b\b");
  ASSERT_FALSE(sim.host.FrontEnd());
  const std::string out = sim.Command("ART");
  EXPECT_THAT(out, HasSubstr("\033[0;1;37;44m\033[2J"));  // a clear in a coloured background
  EXPECT_THAT(out, HasSubstr("\033[2;10H\xC9"));          // box corner placed by the cursor
  EXPECT_THAT(out, HasSubstr("\033[5m"));                 // blink
  EXPECT_THAT(out, HasSubstr("\033[s"));
  EXPECT_THAT(out, HasSubstr("\033[u"));
  EXPECT_THAT(out, HasSubstr("\033[0;42m\033[K"));
  EXPECT_THAT(out, HasSubstr("Welcome to " + ShippedData()->systemName));
  // Then the plain main prompt, no frame.
  EXPECT_THAT(out, HasSubstr("Command? "));
  EXPECT_THAT(out, Not(HasSubstr("\x01")));
}

TEST(HostSimTerminalSide, MenuAndWhoAreTextWithoutFrames) {
  Sim sim;
  sim.LogIn();
  EXPECT_THAT(sim.Command("WHO"), HasSubstr(FrameOf(286)));
  sim.Command("M");
  sim.Send("\033[0T\b\b\b\b");
  const std::string who = sim.Command("WHO");
  EXPECT_THAT(who, HasSubstr("Node   Status"));
  EXPECT_THAT(who, Not(HasSubstr("\x01TXT")));
  EXPECT_THAT(sim.Command("M"), HasSubstr("(ART) A screen in colour"));
}

}  // namespace
}  // namespace hostsim
