// How the terminal window divides the screen: the host's rows, a status row of its own
// and the frame. No status or hint ever stands on a host row, and the host is told the
// rows it really has.
#pragma once

#include "platform/ui/Ui.h"

struct TerminalLayout {
  bool bordered = false;
  bool statusRow = false;  // the row below the host's
  int hostRows = 25;
  int width = 80;  // the window's size
  int height = 25;
};

// The frame takes two rows and columns, only once the host has its 25 rows and the
// status row; the status row is there when the screen has a row to spare, or when
// `statusWanted` gives it one of the host's rows.
TerminalLayout TerminalLayoutFor(const ui::ScreenMetrics& m, bool statusWanted);

// Whether the status row should take a host row where none is spare (not at first);
// Alt+S in the window changes it, and the program keeps it for the next window.
bool TerminalStatusWanted();
void TerminalSetStatusWanted(bool wanted);
