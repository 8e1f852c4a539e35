// Doors and the sysop page: the windows that prepare the two host functions that end
// in the terminal window ("Open a Door" with its password window, "Page Sysop").
//
// Bounds: each window asks a silent host to repeat its prompt every 5 s; after a minute
// without a byte it stops and offers to hang up (" ~Wait " waits anew). The page's own
// countdown ends it after 30 s at the latest.
#pragma once

#include <string>

// "Open a Door" (slot 68): types "OPEN" and waits for the host's main prompt.
void DoorWindowOpen();
// "Page Sysop" (slot 69): types "O" and counts the page down.
void PageSysopOpen();

// A word picked in the host's door menu, checked as a typed name would be: at most ten
// letters, digits or "-_$", no blank. Upper case when it passes; empty when it does not.
std::string DoorNameFromPick(const std::string& word);
