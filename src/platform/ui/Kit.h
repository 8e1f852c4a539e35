// The program-wide kit: one display, one event manager, one window manager (and the help
// system), installed once at start-up so that windows and controls reach them. The kit
// does not own them; whoever created them releases them after KitUninstall.
#pragma once

#include <functional>

#include "platform/ui/EventManager.h"
#include "platform/ui/WindowManager.h"

namespace ui {

void KitInstall(Display* display, EventManager* events, WindowManager* windows);
void KitUninstall();
bool KitInstalled();

Display& Screen();
EventManager& Events();
WindowManager& Windows();
ScreenMetrics Metrics();

// Shorthands for the installed window manager.
void SetBusy(bool busy);
void Refresh();
// Sounds the display's bell, when a kit is installed.
void Beep();

// The main loop: takes the next event (waiting for it) and dispatches it until
// `stop()` is true after an event, or the result is kNoWindows or kExitRequest, which it
// returns. `afterEvent` (optional) runs after each dispatch.
int RunMainLoop(const std::function<bool()>& stop, const std::function<void()>& afterEvent = {});

}  // namespace ui
