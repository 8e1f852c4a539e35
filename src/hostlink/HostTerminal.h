// The host link's way into the terminal window: mode 0 after a door at login, 1 the
// sysop chat, 2 the user's terminal mode, 3 a login or resynchronisation given up.
#pragma once

// Opens the terminal window (slot 52) in `mode` and posts its poll event to it.
void HostOpenTerminal(int mode);

// True while the terminal window is open: the host is then out of front-end mode and the
// terminal owns the line.
bool HostTerminalIsOpen();
// Brings the open terminal window to the front.
void HostTerminalToFront();
