// What the benchmarks count besides time: write() calls and CPU time.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// Calls f(name, folder) for each of this process's threads, from /proc/self/task.
template <class F>
void ForEachThread(F f) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    f(name, task.path());
  }
}

// CPU seconds run so far by each of this process's threads, summed by thread name.
inline std::map<std::string, double> CpuSecondsByThread() {
  std::map<std::string, double> byName;
  ForEachThread([&](const std::string& name, const std::filesystem::path& task) {
    double ns = 0;
    std::ifstream(task / "schedstat") >> ns;
    byName[name] += ns / 1e9;
  });
  return byName;
}

// Context switches (voluntary and not) so far of each of this process's threads, summed
// by thread name: how often each has been woken.
inline std::map<std::string, long> SwitchesByThread() {
  std::map<std::string, long> byName;
  ForEachThread([&](const std::string& name, const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    for (std::string key; status >> key;) {
      long n = 0;
      if (key.find("ctxt_switches:") != std::string::npos && status >> n) byName[name] += n;
    }
  });
  return byName;
}

}  // namespace bench
