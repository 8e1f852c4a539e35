// One fixed slot per kind of window. WindowRegistryOpen stores a new window in its slot
// and the slot empties itself when that window is destroyed, however it goes; other code
// finds, closes or replaces a window through its slot. The registry never owns a window:
// the window manager does.
#pragma once

#include <memory>
#include <utility>

#include "services/WindowSlots.h"

namespace ui {
class Window;
}

extern ui::Window* WindowRegistry[WindowRegistrySize];

// What opening into a slot that already holds a window does.
enum class SlotTaken {
  Refuse,        // nothing opens; the open window stays where it is
  BringForward,  // nothing opens; the open window comes to the front
  Replace,       // the open window closes and the new one takes the slot
  Stack,         // the new one takes the slot; the old one stays open, unregistered
};

// Empties every slot (start-up).
void WindowRegistryClear();
// Asks the window in `slot` (if any) to close; it empties its slot when destroyed.
void WindowRegistryClose(int slot);
// Removes and destroys every registered window at once (the configuration's
// " ~Abort and Quit ", the host link's return to the main menu). Each window's own
// destruction logic runs; windows they open in turn are not destroyed.
void WindowRegistryCloseAll();

// Whether a new window may open into `slot`, doing what `ifTaken` asks of an open one.
bool WindowRegistryMakeRoom(int slot, SlotTaken ifTaken);
// Adds the window to the window manager and stores it in `slot`, which it empties again
// when destroyed. A negative slot opens the window unregistered.
ui::Window* WindowRegistryAdd(int slot, std::unique_ptr<ui::Window> window);

// Opens a T made from `args` into `slot`; nullptr when `ifTaken` kept it from opening.
// The window is only made once the slot has room.
template <class T, class... Args>
T* WindowRegistryOpen(int slot, SlotTaken ifTaken, Args&&... args) {
  if (!WindowRegistryMakeRoom(slot, ifTaken)) return nullptr;
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  WindowRegistryAdd(slot, std::move(owned));
  return raw;
}
