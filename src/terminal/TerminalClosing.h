// What follows when the terminal window closes with the carrier still up: a hang-up after
// a login terminal; otherwise the host is brought back to its front-end prompt and the
// main prompt awaited.
#pragma once

#include "terminal/TerminalWindow.h"

void TerminalCloseToHost(TerminalMode mode);

// Sends CRs until the host shows a "?" prompt, then the front-end request and "M".
void TerminalRestoreFrontEnd();
