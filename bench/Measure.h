// What the benchmarks count besides time: write() calls and CPU time.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// write() calls this process has made so far (all threads), from /proc/self/io.
inline long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return 0;
}

// CPU seconds (user and system) of RUSAGE_THREAD or RUSAGE_SELF.
inline double CpuSeconds(int who) {
  rusage ru{};
  getrusage(who, &ru);
  auto sec = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

// CPU seconds run so far by this process's threads, leaving out those named `skip`
// (a bench's own helpers), from /proc/self/task/*/schedstat.
inline double CpuSecondsExcept(const std::string& skip) {
  double total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == skip) continue;
    double ns = 0;
    std::ifstream(task.path() / "schedstat") >> ns;
    total += ns / 1e9;
  }
  return total;
}

}  // namespace bench
