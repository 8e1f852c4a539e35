// The program on a pseudo-terminal: a stop signal ends it as Quit does, with the
// terminal given back, the dial queue and the session's work files deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunningProgram.h"
#include "support/TempDir.h"

namespace {

// Ends the program with `sig` and checks that it went as Quit goes.
void StopAndCheck(RunningProgram& program, const std::string& dir, int sig) {
  // Written after start-up deleted its own copy: only the shutdown removes this one.
  TempDir::Write(dir + "/DIALQUE.$$$", std::string(100, '\0'));
  const size_t before = program.Output().size();
  program.Signal(sig);
  EXPECT_EQ(program.AwaitExit(), 0);
  EXPECT_NE(program.Output().find("\033[?1049l", before), std::string::npos)
      << "the terminal's own screen is not given back";
  EXPECT_FALSE(std::filesystem::exists(dir + "/DIALQUE.$$$"));
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheProgramAsQuitDoes) {
  TempDir dir;
  RunningProgram program(dir.Path(), "/LOCAL");
  if (!program.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  ASSERT_TRUE(program.ReadUntil("Vantrel")) << program.Output();
  StopAndCheck(program, dir.Path(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

// In the middle of a call, with the host's windows open.
TEST(StopSignalInACall, EndsTheCallAndTheProgram) {
  TempDir dir;
  const std::string make = std::string("'") + VANTREL_MAKE_DEMO + "' '" + dir.Path() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  RunningProgram program(dir.Path(), "/DIAL:DEMO");
  if (!program.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  ASSERT_TRUE(program.ReadUntil("Press LOGIN to log into this system.")) << program.Output();
  program.Type("\r");
  // The news viewer covers the whole screen; it opens over the host main menu.
  // (Its first line starts under the cursor cell, drawn apart: the second one is waited for.)
  ASSERT_TRUE(program.ReadUntil("Welcome back to Main Board")) << program.Output();
  // The session's work files, the password's among them, are on disk now...
  const char* const workFiles[] = {"INFO.$$$",  "NEWS.$$$",    "SYSINFO.$$$", "MSG.$$$",
                                   "STAT.$$$",  "CMENU.$$$",   "FMENU.$$$",   "BMENU.$$$",
                                   "DOORS.$$$", "WRPROMPT.$$$"};
  for (const char* name : {"INFO.$$$", "NEWS.$$$", "SYSINFO.$$$"}) {
    ASSERT_TRUE(std::filesystem::exists(dir.Path() + "/" + name)) << name;
  }
  StopAndCheck(program, dir.Path(), SIGTERM);
  // ...and go with the session.
  for (const char* name : workFiles) {
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/" + name)) << name;
  }
}

// The host never answers the status request: the program waits in the system
// information's query when the signal comes, and still ends at once.
TEST(StopSignalInAWait, EndsAFrozenStatusQueryWithinASecond) {
  TempDir dir;
  const std::string make = std::string("'") + VANTREL_MAKE_DEMO + "' '" + dir.Path() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string trace = dir.Path() + "/trace.txt";
  RunningProgram program(dir.Path(), "/DIAL:DEMO", "ignoreRequests=5", trace.c_str());
  if (!program.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  ASSERT_TRUE(program.ReadUntil("Press LOGIN to log into this system.")) << program.Output();
  program.Type("\r");
  // The first unanswered status request has gone out: the query is waiting.
  const auto requested = [&] {
    return TempDir::Read(trace).find("1B 5B 35 74") != std::string::npos;
  };
  for (int i = 0; i < 3000 && !requested(); ++i) program.ReadFor(10);
  ASSERT_TRUE(requested());
  ASSERT_TRUE(std::filesystem::exists(dir.Path() + "/INFO.$$$"));
  const auto start = std::chrono::steady_clock::now();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.AwaitExit(1000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  const std::string traced = TempDir::Read(trace);
  EXPECT_NE(traced.find("DTR off", traced.find("1B 5B 35 74")), std::string::npos)
      << "the line was not hung up";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.size() > 4 && name.substr(name.size() - 4) == ".$$$") << name;
  }
}

}  // namespace
