// Which line device serves the configured port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/LineDevice.h"

namespace vt {

// Makes the next LineOpenForPort return this device (tests, the program's own hooks);
// nullptr goes back to the configured choice.
void LineUseDevice(std::shared_ptr<LineDevice> device);

// The device override if one is set; otherwise what VANTREL_DEVICE names: unset or
// "modem" is the virtual modem, anything else a tty path. nullptr with a one-line reason
// in *why when the device cannot be opened (missing, busy, not a tty).
std::shared_ptr<LineDevice> LineOpenForPort(uint16_t base, std::string* why);

}  // namespace vt
