// The program on a pseudo-terminal, about the files of its folder: a damaged
// configuration file is set aside rather than run on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunningProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Damage {
  const char* name;
  // The file's bytes, given the demo folder's sound configuration.
  std::string (*bytes)(const std::string& sound);
};

void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

class DamagedConfiguration : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedConfiguration, OpensConfigureWithTheNoticeAndKeepsTheFile) {
  TempDir dir;
  const std::string make =
      std::string("'") + VANTREL_MAKE_DEMO + "' '" + dir.Path() + "' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string cfg = dir.Path() + "/VANTREL.CFG";
  const std::string damaged = GetParam().bytes(TempDir::Read(cfg));
  TempDir::Write(cfg, damaged);

  RunningProgram program(dir.Path(), nullptr);
  if (!program.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  ASSERT_TRUE(program.ReadUntil("Vantrel Version 1.0 BETA")) << program.Output();
  program.Type("\r");
  ASSERT_TRUE(program.ReadUntil("Damaged Settings")) << program.Output();
  EXPECT_TRUE(program.ReadUntil("VANTREL.CFG is damaged")) << program.Output();
  EXPECT_TRUE(program.ReadUntil("Configure System")) << program.Output();
  EXPECT_FALSE(fs::exists(cfg));
  EXPECT_EQ(TempDir::Read(cfg + ".damaged"), damaged);
  EXPECT_EQ(program.Output().find("Error initializing modem!"), std::string::npos);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.AwaitExit(), 0);
  EXPECT_FALSE(fs::exists(cfg)) << "written without the user's save";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedConfiguration,
    ::testing::Values(Damage{"Empty", [](const std::string&) { return std::string(); }},
                      Damage{"Garbage",
                             [](const std::string&) { return std::string(902, '\xA7'); }},
                      Damage{"CutShort", [](const std::string& s) { return s.substr(0, 500); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
