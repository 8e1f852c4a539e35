// The screen size the host is told (telnet NAWS): 80 columns and the rows the terminal
// window really shows. The terminal sets it; the line devices read it from any thread.
#pragma once

namespace vt {

constexpr int kLineDefaultHostRows = 25;

void LineSetHostRows(int rows);
int LineHostRows();

}  // namespace vt
