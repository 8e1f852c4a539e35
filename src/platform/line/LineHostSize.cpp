#include "platform/line/LineHostSize.h"

#include <algorithm>

#include "platform/line/LineDialAgent.h"

namespace vt {

// The rows go through the window size of the dial agent, whose watchers tell the host
// of each change (telnet NAWS again, the SSH PTY, rlogin's window size).
void LineSetHostRows(int rows) {
  int columns, old;
  LineWindowSize(&columns, &old);
  LineSetWindowSize(columns, std::clamp(rows, 1, 255));
}

int LineHostRows() {
  int columns, rows;
  LineWindowSize(&columns, &rows);
  return rows;
}

}  // namespace vt
