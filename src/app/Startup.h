// Start-up, the opening windows, the main loop and shutdown.
#pragma once

#include <functional>
#include <string>

// Examines the arguments in order, each upper-cased first: "/LOCAL", "/DIAL:text",
// "/TEXT"; anything else is ignored without a message.
void CommandLineParse(int argc, char** argv);

// The opening window: the AboutWindow (slot 0) when there is a mouse, pressed by itself
// when "/DIAL:" was given; the NoMouseNotice (slot 14) otherwise.
void StartupOpenFirstWindow(bool hasMouse);
void AboutWindowOpen();
void NoMouseNoticeOpen();

// After the opening window, with the configuration in memory: opens the port, then
// resumes a connected session or initialises the modem and opens the main menu.
void StartupContinue();

// Opens the serial port with the configured settings.
void PortOpenConfigured();

// Runs the event loop until ExitRequested, no window left, or an exit request.
int MainLoopRun();

// Hangs up (SerialClose), deletes the session's work files (the hang-up ended any
// session), runs `release` (the memory handler, help, window manager, event manager and
// display, in that order) and deletes the work directory's "DIALQUE.$$$".
void ProgramShutdown(const std::function<void()>& release);

// True from the start of shutdown: windows destroyed then open nothing further.
bool ProgramEnding();
void ProgramEndingSet(bool ending);

// Where "VANTREL.HLP" is: the current directory, else the data folder (DataFolder.h;
// `buildData` is the build's own). Empty when it is in none of them.
std::string HelpFileFind(const char* buildData);

// Deletes "DIALQUE.$$$" from the work directory (the current one while it is empty).
void DialQueueDelete();

// Deletes what a copy killed during a save left in the current folder: the temporaries
// of the program's own files (its session file's included, which holds the password).
// Run only once the folder lock is held.
void StaleTemporariesRemove();
