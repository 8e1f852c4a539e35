// Program-wide flags and screen metrics. All are set during start-up; other subsystems
// read them directly.
#pragma once

// No modem: set by "/LOCAL" or the main menu's local login.
extern bool LocalMode;
// "/TEXT" on the command line: use the text display.
extern bool ForceTextMode;
// The text after "/DIAL:", already upper case; nullptr when the option was not given.
extern const char* DialArgument;
// True while a terminal window exists: the host is then out of front-end mode and the
// terminal owns the line (the transfer engine reads it).
extern bool TerminalModeActive;
// Set by the host link to end the main loop after the current event.
extern bool ExitRequested;

// The display's size in character cells and its centre (integer halves). Every window
// is placed relative to the centre.
extern int ScreenColumns;
extern int ScreenRows;
extern int CentreColumn;
extern int CentreRow;

// Recomputes the metrics from the display's current size (start-up and after a resize).
void ScreenMetricsCompute();
