// A fresh directory for one test, made current while the test runs and removed
// afterwards; TempDirTest is the same as a fixture, with a "work" folder inside.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The constructor records the old current directory before it enters the new one, and the
// destructor goes back there before it deletes the tree. While the object lives, relative names
// given to the file helpers land inside the temporary directory.
class TempDir {
 public:
  TempDir() {
    old_ = std::filesystem::current_path();
    char pattern[] = "/tmp/vantrel-test-XXXXXX";
    // mkdtemp replaces the X's in place, hence a writable array. On failure path_ stays empty,
    // which tells the destructor there is nothing to remove.
    if (mkdtemp(pattern) == nullptr) {
      ADD_FAILURE() << "no temporary directory";
      return;
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  static std::vector<uint8_t> ReadBytes(const std::string& name) {
    const std::string bytes = Read(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

 private:
  std::string path_;
  std::filesystem::path old_;
};

class TempDirTest : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so this relative "work" is created in the temporary
  // directory.
  void SetUp() override { std::filesystem::create_directory("work"); }
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    return TempDir::ReadBytes(path);
  }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    TempDir::WriteBytes(path, bytes);
  }

  TempDir tempDir_;
  // Initialised from tempDir_, so it must stay declared after it.
  const std::filesystem::path dir_{tempDir_.Path()};
};
