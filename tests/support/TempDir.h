// A fresh directory for one test, made current while the test runs.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vantrel-test-XXXXXX";
    path_ = mkdtemp(pattern);
    char here[PATH_MAX];
    old_ = getcwd(here, sizeof here) ? here : "/";
    chdir(path_.c_str());
  }
  ~TempDir() {
    chdir(old_.c_str());
    std::filesystem::remove_all(path_);
  }
  const std::string& Path() const { return path_; }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
  std::string old_;
};
