// The capture window of a host listing for other folders (through the openers): the
// window base of session/HostCaptureWindow.h, with the "Sorry!" notice for a refusal; at
// the listing's end prompt it closes and opens the viewer with the byte total.
#pragma once

#include "services/HostNotice.h"
#include "session/HostCaptureEngine.h"

namespace ui {
class Window;
}

// Opens the capture window (in spec.slot, kCaptureSlotDefault when negative) and starts
// it. nullptr when the slot is busy.
ui::Window* HostCapture(const CaptureSpec& spec);
