#include "hostlink/HostTerminal.h"

#include "hostlink/HostMainMenu.h"
#include "platform/ui/Kit.h"
#include "platform/ui/WindowManager.h"
#include "shell/WindowRegistry.h"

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

bool HostTerminalIsOpen() {
#ifdef VANTREL_HAVE_TERMINAL
  return TerminalModeActive;
#else
  return false;
#endif
}

void HostTerminalToFront() {
#ifdef VANTREL_HAVE_TERMINAL
  ui::Window* terminal = WindowRegistry[kTerminalSlot];
  if (terminal && ui::Windows().Contains(terminal)) ui::Windows().BringToFront(terminal);
#endif
}
