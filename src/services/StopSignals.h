// SIGTERM and SIGHUP (a closed terminal window, a system shutdown) end the program the
// way Quit does: the line is hung up, the dial queue deleted and the terminal restored.
#pragma once

namespace ui {
class EventManager;
}

// Installs the handlers; the stop request reaches the main loop as an exit event.
// Returns false when the signals could not be caught (the defaults stay).
bool StopSignalsInstall(ui::EventManager& events);
// True once a stop signal has reached the program (the waits under way then end).
bool StopSignalsReceived();
