// What the door, door password and page windows share: the password window that the
// door window opens, and a window's controls giving way to a notice of the host's.
#pragma once

#include <functional>

namespace ui {
class Window;
}

// Deletes every control of the window.
void DoorRemoveControls(ui::Window* w);
// The controls give way to `text` centred on row 1 and "~Ok" at (okCol, okRow).
void DoorShowInstead(ui::Window* w, const char* text, int okCol, int okRow,
                     std::function<void()> ok);

// "Password needed to open door" (slot 79); its closing posts kDoorRefusedEvent or
// kDoorOpenedEvent to `door`.
void DoorPasswordWindowOpen(ui::Window* door);
