// The setup windows the "Configure System" menu opens, and their checks.
#pragma once

#include <cstdint>
#include <string>

#include "services/SettingsChecks.h"

namespace ui {
class InputLine;
}

// Open the window in its slot, or bring the open one to the front.
void PortWindowOpen();
void ModemWindowOpen();
void DirectoryWindowOpen();

// The usual base address for an interrupt line: 2 -> 0x2E8, 4 -> 0x2F8, 5 -> 0x3E8,
// any other -> 0x3F8.
uint16_t AlternateAddressFor(int irq);
// Hex digits only (upper case, as the field types them), value 1 .. 0xFFE.
bool AlternateAddressValid(const std::string& text);
// The hexadecimal value of the text, characters other than 0-9, A-F and a-f skipped.
uint16_t AlternateAddressValue(const std::string& text);

// Run when the user leaves a directory field: adds the trailing "/" (shown in the field)
// and accepts an existing directory; otherwise shows "Invalid Path!" and returns false
// so that the focus stays.
bool CheckPath(ui::InputLine* field);
