/*
 * Keeps marked names in a sorted vector, where a binary search finds each place; the returned line
 * lives in `said` until the next mark.
 */
#include "services/DownloadMarks.h"

#include <algorithm>

namespace {

std::vector<std::string> marked;
std::string said;

}  // namespace

const char* DownloadMarkFile(const char* name) {
  const std::string n(name);
  auto at = std::lower_bound(marked.begin(), marked.end(), n);
  if (at == marked.end() || *at != n) marked.insert(at, n);
  said = n + " marked for download.";
  return said.c_str();
}

const std::vector<std::string>& DownloadMarked() {
  return marked;
}

void DownloadMarksClear() {
  marked.clear();
}
