// The two ends of a transfer run: a far and a near folder, each holding the same random
// file big.bin, with downloads going to the near one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "services/Configuration.h"
#include "support/TempDir.h"

struct BenchFiles {
  explicit BenchFiles(size_t bytes)
      : far(dir.Path() + "/far"), near(dir.Path() + "/near"), data(bytes, '\0') {
    std::filesystem::create_directories(far);
    std::filesystem::create_directories(near);
    uint64_t x = 88172645463325252ull;
    for (char& c : data) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<char>(x);
    }
    std::ofstream(far + "/big.bin", std::ios::binary) << data;
    std::ofstream(near + "/big.bin", std::ios::binary) << data;
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", near.c_str());
  }

  TempDir dir;
  std::string far, near, data;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
