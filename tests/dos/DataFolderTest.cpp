#include "platform/dos/DataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// An installed tree: <prefix>/bin/vantrel and <prefix>/share/vantrel/VANTREL.HLP, and
// a build's data folder elsewhere.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VANTREL_DATA");
    fs::create_directories("prefix/bin");
    fs::create_directories("prefix/share/vantrel/demo-bbs");
    fs::create_directories("build/data");
    TempDir::Write("prefix/bin/vantrel", "");
    TempDir::Write("prefix/share/vantrel/VANTREL.HLP", "@1 About\n");
    TempDir::Write("prefix/share/vantrel/demo-bbs/bbs.txt", "");
    TempDir::Write("build/data/VANTREL.HLP", "@1 About\n");
    TempDir::Write("build/data/only-here", "");
    fs::create_directories("env");
    TempDir::Write("env/VANTREL.HLP", "@1 About\n");
  }
  void TearDown() override { unsetenv("VANTREL_DATA"); }

  std::string At(const char* relative) const { return dir_.Path() + "/" + relative; }

  TempDir dir_;
};

TEST_F(DataFolderTest, BesideTheProgramBeforeTheBuildsFolderAfterTheEnvironment) {
  const std::string program = At("prefix/bin/vantrel");
  const std::string build = At("build/data");
  EXPECT_EQ(vt::DataFolderFindFor(program, "VANTREL.HLP", build.c_str()),
            At("prefix/share/vantrel"));
  EXPECT_EQ(vt::DataFolderFindFor(program, "demo-bbs/bbs.txt", nullptr),
            At("prefix/share/vantrel"));
  // What the installed folder lacks comes from the build's.
  EXPECT_EQ(vt::DataFolderFindFor(program, "only-here", build.c_str()), build);
  EXPECT_EQ(vt::DataFolderFindFor(program, "missing", build.c_str()), "");
  // A program outside an installed tree (the build's own) uses the build's folder.
  EXPECT_EQ(vt::DataFolderFindFor(At("build/vantrel"), "VANTREL.HLP", build.c_str()), build);

  setenv("VANTREL_DATA", (At("env") + "/").c_str(), 1);
  EXPECT_EQ(vt::DataFolderFindFor(program, "VANTREL.HLP", build.c_str()), At("env"));
  // A folder named there that lacks the file is passed over.
  EXPECT_EQ(vt::DataFolderFindFor(program, "demo-bbs/bbs.txt", build.c_str()),
            At("prefix/share/vantrel"));
}

TEST(ProgramPath, IsThisTestsOwnFile) {
  const std::string path = vt::ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

}  // namespace
