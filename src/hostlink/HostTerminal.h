// The host link's way into the terminal window: a door (after a door at login), the
// sysop chat, the user's terminal mode, or a login or resynchronisation given up.
#pragma once

#include "services/Kinds.h"

// Opens the terminal window (slot 52) in `mode` and posts its poll event to it.
void HostOpenTerminal(TerminalMode mode);

// True while the terminal window is open: the host is then out of front-end mode and the
// terminal owns the line.
bool HostTerminalIsOpen();
// Brings the open terminal window to the front.
void HostTerminalToFront();
