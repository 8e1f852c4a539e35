// One fixed slot per kind of window. The opener stores the window in its slot; the
// window's destructor empties its own slot; other code finds, closes or replaces a
// window through its slot. The registry never owns a window: the window manager does.
#pragma once

#include "services/WindowSlots.h"

namespace ui {
class Window;
}

extern ui::Window* WindowRegistry[WindowRegistrySize];

// Empties every slot (start-up).
void WindowRegistryClear();
// Asks the window in `slot` (if any) to close; it empties its slot when destroyed.
void WindowRegistryClose(int slot);
// Removes and destroys every registered window at once (the configuration's
// " ~Abort and Quit ", the host link's return to the main menu). Each window's own
// destruction logic runs; windows they open in turn are not destroyed.
void WindowRegistryCloseAll();
// Empties `slot` only if it still holds `window` (for window destructors).
void WindowRegistryRelease(int slot, const ui::Window* window);
