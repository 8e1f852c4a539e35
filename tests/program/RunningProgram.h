// The built program on a pseudo-terminal of 100 x 30, started in the given folder.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

class RunningProgram {
 public:
  // `faults`: the misbehaviour of the built-in DEMO host ("key=value,..."); `trace`: a
  // trace file for the program.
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
  pid_t Pid() const { return pid_; }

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
