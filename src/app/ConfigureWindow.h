// The "Configure System" window (slot 2) and its setup windows.
#pragma once

// Builds the window (loading "VANTREL.CFG" or the defaults), stores it in slot 2 and
// shows it. Closing it opens the main menu; " ~Abort and Quit " closes every window.
void ConfigureWindowOpen();
