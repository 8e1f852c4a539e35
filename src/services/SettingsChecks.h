// What the setup windows accept, shared with the check of a loaded "VANTREL.CFG": a file
// holding settings no window would let the user enter counts as damaged.
#pragma once

#include <cstdint>
#include <string>

struct Configuration;

// The speeds the port window offers, in its order.
constexpr uint32_t kPortSpeeds[9] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
bool PortSpeedValid(uint32_t speed);
// Port numbers 1-4 are COM 1 to COM 4, 5 is "Other".
bool PortNumberValid(uint16_t number);
// A base address the alternate port window takes: 1 .. 0xFFE.
bool PortAddressValid(uint32_t base);
// An interrupt line the alternate port window takes: 0 .. 15.
bool PortIrqValid(uint32_t irq);

// A directory field as the directory window leaves it: adds the trailing "/" and tells
// whether the text names an existing directory.
bool CheckPathText(std::string* text);

// True when every setting a setup window checks is one it would accept; otherwise
// *what names the first that is not.
bool ConfigurationValid(const Configuration& c, std::string* what);
