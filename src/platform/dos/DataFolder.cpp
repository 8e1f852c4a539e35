/*
 * Collects candidate folders in order of preference and returns the first in which the probe
 * exists as a regular file; an unset or empty source adds no candidate. Nothing is cached, so each
 * call reads the environment and the file system again.
 */
#include "platform/dos/DataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vt {

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The size test keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string ProgramPath() {
  std::vector<char> buffer(4096);
  // readlink writes no terminating zero, so the string is built from the returned length n.
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string DataFolderFindFor(const std::string& programPath, const std::string& probe,
                              const char* buildData) {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("VANTREL_DATA"); env && *env) dirs.push_back(env);
  const size_t slash = programPath.rfind('/');
  if (slash != std::string::npos) {
    // <prefix>/bin/vantrel: the prefix, without the "..", so that messages name it plainly.
    std::string prefix = programPath.substr(0, slash) + "/..";
    // realpath allocates its result, hence the free. When it fails, the form with ".." stays in
    // use and still leads to the same folder.
    if (char* real = realpath(prefix.c_str(), nullptr)) {
      prefix = real;
      std::free(real);
    }
    dirs.push_back(WithoutSlash(prefix) + "/share/vantrel");
  }
  if (buildData && *buildData) dirs.push_back(buildData);
  for (const std::string& dir : dirs) {
    const std::string d = WithoutSlash(dir);
    if (IsFile(d + "/" + probe)) return d;
  }
  return "";
}

std::string DataFolderFind(const std::string& probe, const char* buildData) {
  return DataFolderFindFor(ProgramPath(), probe, buildData);
}

}  // namespace vt
