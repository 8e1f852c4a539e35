// The program on a pseudo-terminal, about the files of its folder: one copy per folder,
// and a damaged configuration file set aside rather than run on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "RunningProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Every entry of the folder with its size and time of last change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const std::string& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> entries;
  for (const auto& e : fs::directory_iterator(dir)) {
    entries[e.path().filename()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  }
  return entries;
}

constexpr const char kFullScreen[] = "\033[?1049h";

TEST(OneCopyPerFolder, SecondCopyRefusesAndTouchesNothing) {
  TempDir dir;
  RunningProgram first(dir.Path(), "/LOCAL");
  if (!first.Started()) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  ASSERT_TRUE(first.ReadUntil("Vantrel Version 1.0 BETA")) << first.Output();
  // Files a start-up would delete: left alone only if the second copy never starts up.
  TempDir::Write(dir.Path() + "/DIALQUE.$$$", std::string(100, '\0'));
  TempDir::Write(dir.Path() + "/VANTREL.CFG.a1B2c3", "half a save");
  const auto before = Snapshot(dir.Path());

  RunningProgram second(dir.Path(), "/LOCAL");
  const int code = second.AwaitExit();
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -1) << "the second copy did not end";
  const std::string said = "Vantrel is already running in " + dir.Path() + "/ (process id " +
                           std::to_string(first.Pid()) + ").";
  EXPECT_NE(second.Output().find(said), std::string::npos) << second.Output();
  EXPECT_EQ(second.Output().find(kFullScreen), std::string::npos) << "switched to full screen";
  EXPECT_EQ(Snapshot(dir.Path()), before);

  // The lock goes with its holder, however it ends.
  first.Signal(SIGKILL);
  EXPECT_EQ(first.AwaitExit(), 128 + SIGKILL);
  RunningProgram third(dir.Path(), "/LOCAL");
  ASSERT_TRUE(third.ReadUntil("Vantrel Version 1.0 BETA")) << third.Output();
  EXPECT_FALSE(fs::exists(dir.Path() + "/VANTREL.CFG.a1B2c3"));  // the killed save's rest
  third.Signal(SIGTERM);
  EXPECT_EQ(third.AwaitExit(), 0);
}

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
