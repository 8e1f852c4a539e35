// What the speed runs share: CPU time, the report line, and lrzsz against itself (a
// sender and a receiver joined by a socket pair) as the row to compare with.
#pragma once

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

inline double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline void Report(const char* what, size_t bytes, double seconds, double cpu, bool whole) {
  const double mib = static_cast<double>(bytes) / (1 << 20);
  std::printf("%-44s %8.2f MB/s %8.4f CPU s/MiB  %s\n", what, bytes / seconds / 1e6, cpu / mib,
              whole ? "identical" : "DIFFERENT");
  std::fflush(stdout);
}

// Runs `sender` (argv, in `from`) and `receiver` (argv, in `to`) on the two ends of a
// socket pair until both end; the wall and CPU seconds of both.
inline void RunLrzszPair(const char* const* sender, const std::string& from,
                         const char* const* receiver, const std::string& to, double* seconds,
                         double* cpu) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pids[2];
  for (int side = 0; side < 2; ++side) {
    pids[side] = fork();
    if (pids[side] != 0) continue;
    if (chdir((side == 0 ? from : to).c_str()) != 0) _exit(126);
    dup2(sv[side], 0);
    dup2(sv[side], 1);
    close(sv[1 - side]);
    const char* const* argv = side == 0 ? sender : receiver;
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  close(sv[0]);
  close(sv[1]);
  waitpid(pids[0], nullptr, 0);
  waitpid(pids[1], nullptr, 0);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  *cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
}
