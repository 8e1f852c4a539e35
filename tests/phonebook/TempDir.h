// A fresh current directory for each test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The current directory belongs to the whole process, so two of these tests cannot run at once in
// threads of one process.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vantrel-pb-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    std::filesystem::create_directory("work");
  }
  void TearDown() override {
    // Step out before deleting; otherwise the next SetUp would ask for a current directory that no
    // longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    // A file that cannot be opened reads as empty, without an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path old_;
  std::filesystem::path dir_;
};
