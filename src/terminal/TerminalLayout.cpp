#include "terminal/TerminalLayout.h"

#include <algorithm>

#include "terminal/ScreenWriter.h"

namespace {

bool statusWanted = false;

}  // namespace

TerminalLayout TerminalLayoutFor(const ui::ScreenMetrics& m, bool wanted) {
  TerminalLayout l;
  l.bordered = m.columns >= kScreenWriterColumns + 2 && m.rows >= kTerminalRows + 3;
  const int inner = m.rows - (l.bordered ? 2 : 0);
  l.statusRow = inner > kTerminalRows || (wanted && inner >= 2);
  l.hostRows = std::clamp(inner - (l.statusRow ? 1 : 0), 1, kTerminalRows);
  l.width = l.bordered ? m.columns : kScreenWriterColumns;
  l.height = l.hostRows + (l.statusRow ? 1 : 0) + (l.bordered ? 2 : 0);
  return l;
}

bool TerminalStatusWanted() {
  return statusWanted;
}

void TerminalSetStatusWanted(bool wanted) {
  statusWanted = wanted;
}
