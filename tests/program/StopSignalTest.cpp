// The program on a pseudo-terminal: a stop signal ends it as Quit does, with the
// terminal given back and the dial queue deleted.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

class RunningProgram {
 public:
  // `faults`: the misbehaviour of the built-in DEMO host ("key=value,...").
  RunningProgram(const std::string& dir, const char* argument, const char* faults = nullptr,
                 const char* trace = nullptr) {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("VANTREL_DEVICE");
      if (faults) setenv("VANTREL_HOSTSIM_FAULTS", faults, 1);
      if (trace) setenv("VANTREL_TRACE", trace, 1);
      execl(VANTREL_PROGRAM, "vantrel", argument, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~RunningProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads the screen output until `text` has appeared, for at most `millis` of real time.
  bool ReadUntil(const std::string& text, int millis = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) break;
    }
    return output_.find(text) != std::string::npos;
  }
  // Reads until the far side closes, then reaps the program; -1 if it did not end.
  int AwaitExit(int millis = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        while (ReadSome(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return -1;
      if (!ReadSome(static_cast<int>(std::min<long>(left.count(), 50)))) {
        pollfd none{-1, 0, 0};
        poll(&none, 0, 5);  // the pty reports hang-up before the child is reapable
      }
    }
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Takes the screen output for `millis` of real time.
  void ReadFor(int millis) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < end && ReadSome(millis)) {
    }
  }
  void Type(const std::string& keys) {
    [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
  }
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome(int millis) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, millis) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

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
  ASSERT_TRUE(program.ReadUntil("Orvalis Main Menu")) << program.Output();
  StopAndCheck(program, dir.Path(), SIGTERM);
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
