// The login: watches the host's first questions, switches it to front-end mode, types
// the name and password and acts on the outcome; on success it stores "INFO.$$$",
// turns the login messages into "NEWS.$$$" and opens the host main menu.
#pragma once

#include "services/ProgramEvents.h"

// Opens the login window (registry slot 1). Host mode: the phone book posts
// kLoginStartEvent to it after opening. Local mode: the " ~Login "/" ~Exit " window.
void LoginWindowOpen(bool localMode);

// The "System News" capture that the host main menu's " ~Read news " starts (slot 19);
// it types "NEWS" and opens the news viewer with the size when done.
void NewsCaptureOpen();

// Size in bytes of "NEWS.$$$" as last written by the login news or the news capture.
extern long NewsSize;
