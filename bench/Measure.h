// What the benchmarks count besides time: write() calls and CPU time.
#pragma once

#include <sys/resource.h>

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

}  // namespace bench
