#include "platform/line/LineHostSize.h"

#include <algorithm>
#include <atomic>

namespace vt {

namespace {

std::atomic<int> hostRows{kLineDefaultHostRows};

}  // namespace

void LineSetHostRows(int rows) {
  hostRows.store(std::clamp(rows, 1, 255));
}

int LineHostRows() {
  return hostRows.load();
}

}  // namespace vt
