// Find first / find next over a directory with DOS-style patterns matched without regard
// to case, since the DOS names the program uses are upper case and Linux names need not be.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/dos/Dos.h"

namespace vt {
namespace {

// Matches greedily with one step of memory. A "*" first stands for nothing; on a mismatch it takes
// one more character and matching restarts behind it. For "*.ICO" and "a.b.ico", the first dot
// matches but "I" fails on "b", so the star grows until it covers "a.b". Only the latest star
// needs remembering.
bool Glob(const char* p, const char* s) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s != '\0') {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' ||
               tolower(static_cast<unsigned char>(*p)) == tolower(static_cast<unsigned char>(*s))) {
      ++p;
      ++s;
    } else if (star != nullptr) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// Fills in everything but the name, which must already be set because the hidden attribute is
// taken from its leading dot. Returns false when the entry cannot be looked up.
bool Stat(const std::string& path, DosFindData* data) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  data->attributes = 0;
  if (S_ISDIR(st.st_mode)) data->attributes |= DosAttrDirectory;
  if (S_ISREG(st.st_mode)) data->attributes |= DosAttrArchive;
  if (access(path.c_str(), W_OK) != 0) data->attributes |= DosAttrReadOnly;
  if (!data->name.empty() && data->name[0] == '.') data->attributes |= DosAttrHidden;
  data->size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  data->modified = static_cast<int64_t>(st.st_mtime);
  return true;
}

}  // namespace

bool DosMatchPattern(const char* pattern, const char* name) {
  if (pattern == nullptr || *pattern == '\0' || strcmp(pattern, "*.*") == 0) return true;
  std::string p = pattern;
  const bool hasDot = strchr(name, '.') != nullptr;
  // "NAME." asks for names without an extension.
  if (p.back() == '.') {
    p.pop_back();
    // "README." matches "readme" but not "readme.txt".
    return !hasDot && Glob(p.c_str(), name);
  }
  if (Glob(p.c_str(), name)) return true;
  // "NAME.*" also matches a name that has no extension at all.
  if (!hasDot && p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0) {
    // For "README.*" and "readme", the full pattern fails for want of a dot, so "README" alone is
    // tried.
    p.resize(p.size() - 2);
    return Glob(p.c_str(), name);
  }
  return false;
}

int DosFindFirst(const char* pathPattern, uint8_t attributes, DosFindData* data) {
  std::string all = pathPattern != nullptr ? pathPattern : "";
  size_t slash = all.rfind('/');
  std::string pattern = slash == std::string::npos ? all : all.substr(slash + 1);
  data->directory = slash == std::string::npos ? "" : all.substr(0, slash + 1);
  data->wanted = attributes;
  data->pending.clear();
  data->next = 0;
  DIR* dir = opendir(data->directory.empty() ? "." : data->directory.c_str());
  if (dir == nullptr) {
    DosSetLastError(DosErrorFromErrno(errno));
    // A missing directory is reported as 3 (path not found) in place of the 2 that ENOENT maps to.
    if (errno == ENOENT) DosSetLastError({3, 8, 3, 2});
    return -1;
  }
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if (DosMatchPattern(pattern.c_str(), entry->d_name)) data->pending.push_back(entry->d_name);
  }
  closedir(dir);
  // readdir gives no fixed order. The sort is by byte value, so upper-case names come before
  // lower-case ones.
  std::sort(data->pending.begin(), data->pending.end());
  return DosFindNext(data);
}

int DosFindNext(DosFindData* data) {
  while (data->next < data->pending.size()) {
    data->name = data->pending[data->next++];
    // The names were gathered by DosFindFirst, but attributes are read only now; an entry deleted
    // in between is skipped.
    if (!Stat(data->directory + data->name, data)) continue;
    // The wanted bits only add entries: asking for directories still returns plain files.
    if ((data->attributes & DosAttrDirectory) && !(data->wanted & DosAttrDirectory)) continue;
    if ((data->attributes & DosAttrHidden) && !(data->wanted & DosAttrHidden)) continue;
    return 0;
  }
  data->name.clear();
  DosSetLastError({18, 8, 3, 2});
  return -1;
}

// No directory handle is open between calls, so dropping the names is enough.
void DosFindClose(DosFindData* data) {
  data->pending.clear();
  data->next = 0;
}

}  // namespace vt
