// The printer devices behind DosOpen("LPT1:"); internal to the DOS layer.
#pragma once

namespace vt {

// A write handle for printer n (1-3), or -1 with the error set.
int DosPrinterOpen(int n);
bool DosPrinterIsHandle(int handle);
// Closes the handle and, for a command, waits for it; -1 when the command failed.
int DosPrinterClose(int handle);

}  // namespace vt
