#include "hostlink/HostTerminal.h"

#include "hostlink/HostMainMenu.h"

#if __has_include("terminal/TerminalWindow.h")
#include "terminal/TerminalWindow.h"
#define VANTREL_HAVE_TERMINAL 1
#endif

void HostOpenTerminal(int mode) {
#ifdef VANTREL_HAVE_TERMINAL
  // The terminal window starts its own polling when it first becomes active.
  TerminalWindowOpen(static_cast<TerminalMode>(mode));
#else
  (void)mode;
  HostNotAvailableNotice("The terminal window");
#endif
}
