#include "hostlink/HostTerminal.h"

#include "platform/ui/Kit.h"
#include "platform/ui/WindowManager.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"

void HostOpenTerminal(TerminalMode mode) {
  // The terminal window starts its own polling when it first becomes active.
  Openers.terminalOpen(mode);
}

bool HostTerminalIsOpen() {
  return TerminalModeActive;
}

void HostTerminalToFront() {
  ui::Window* terminal = WindowRegistry[kTerminalSlot];
  if (terminal && ui::Windows().Contains(terminal)) ui::Windows().BringToFront(terminal);
}
