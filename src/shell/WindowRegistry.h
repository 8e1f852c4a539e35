// One fixed slot per kind of window. The opener stores the window in its slot; the
// window's destructor empties its own slot; other code finds, closes or replaces a
// window through its slot. The registry never owns a window: the window manager does.
#pragma once

namespace ui {
class Window;
}

constexpr int WindowRegistrySize = 100;
extern ui::Window* WindowRegistry[WindowRegistrySize];

// Slots of the shell's own windows (every other subsystem names its own).
constexpr int SlotAbout = 0;
constexpr int SlotLogin = 1;
constexpr int SlotConfigure = 2;
constexpr int SlotModem = 3;
constexpr int SlotPort = 4;
constexpr int SlotDirectory = 5;
constexpr int SlotError = 6;
constexpr int SlotPhoneBook = 7;
constexpr int SlotMainMenu = 8;
constexpr int SlotResync = 9;
constexpr int SlotNoMouse = 14;
constexpr int SlotAlternatePort = 93;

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
