// The allocation-failure handler: the "Out of Memory" window, one key, exit code 0.
#pragma once

#include <functional>

// Builds the window (not shown yet) and reserves 2000 bytes; when the reserve was
// obtained, installs the handler and returns true. `release` gives the display back
// (restoring the terminal) before the program ends.
bool OutOfMemoryHandlerInstall(std::function<void()> release);
void OutOfMemoryHandlerRelease();
