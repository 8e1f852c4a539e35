// The program on a pseudo-terminal, started elsewhere than its home folder: --home and
// VANTREL_HOME put the folder lock and the program's files in one folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "RunningProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(HomeFolder, OptionAndEnvironmentNameTheSameFolderWhereverStarted) {
  TempDir dir;
  fs::create_directories(dir.Path() + "/here");
  fs::create_directories(dir.Path() + "/there");
  const std::string home = dir.Path() + "/bbs";  // made by the program
  const std::string option = "--home=" + home;
  RunningProgram first(dir.Path() + "/here", option.c_str());
  if (!first.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  ASSERT_TRUE(first.ReadUntil("Vantrel Version 1.0 BETA")) << first.Output();
  EXPECT_TRUE(fs::exists(home + "/VANTREL.LCK"));
  EXPECT_TRUE(fs::is_empty(dir.Path() + "/here"));

  // Started from another folder with the environment variable: the same home, so the
  // second copy finds the first one there.
  setenv("VANTREL_HOME", home.c_str(), 1);
  RunningProgram second(dir.Path() + "/there", nullptr);
  unsetenv("VANTREL_HOME");
  EXPECT_NE(second.AwaitExit(), 0);
  EXPECT_NE(second.Output().find("Vantrel is already running in " + home + "/"), std::string::npos)
      << second.Output();
  EXPECT_TRUE(fs::is_empty(dir.Path() + "/there"));

  first.Signal(SIGTERM);
  EXPECT_EQ(first.AwaitExit(), 0);
}

TEST(HomeFolder, OneThatCannotBeMadeEndsTheProgramWithAMessage) {
  TempDir dir;
  TempDir::Write(dir.Path() + "/file", "");
  const std::string option = "--home=" + dir.Path() + "/file/sub";
  RunningProgram program(dir.Path(), option.c_str());
  if (!program.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  EXPECT_EQ(program.AwaitExit(), 1);
  EXPECT_NE(program.Output().find("vantrel: cannot make the home folder " + dir.Path() +
                                  "/file/sub: Not a directory"),
            std::string::npos)
      << program.Output();
  EXPECT_FALSE(fs::exists(dir.Path() + "/VANTREL.LCK"));
}

}  // namespace
