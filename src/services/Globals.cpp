// Program-wide flags, screen metrics and the window registry.
#include "services/Globals.h"

#include "platform/ui/Kit.h"
#include "services/WindowRegistry.h"

bool LocalMode = false;
bool ForceTextMode = false;
const char* DialArgument = nullptr;
bool ExitRequested = false;
bool TerminalModeActive = false;
char PromptScratch[80];

int ScreenColumns = 80;
int ScreenRows = 25;
int CentreColumn = 40;
int CentreRow = 12;

ui::Window* WindowRegistry[WindowRegistrySize];

void ScreenMetricsCompute() {
  if (!ui::KitInstalled()) return;
  ui::ScreenMetrics m = ui::Metrics();
  ScreenColumns = m.columns;
  ScreenRows = m.rows;
  CentreColumn = ScreenColumns / 2;
  CentreRow = ScreenRows / 2;
}

void WindowRegistryClear() {
  for (auto& slot : WindowRegistry) slot = nullptr;
}

void WindowRegistryClose(int slot) {
  if (slot < 0 || slot >= WindowRegistrySize) return;
  ui::Window* w = WindowRegistry[slot];
  if (w == nullptr) return;
  if (ui::KitInstalled() && ui::Windows().Contains(w)) {
    ui::Windows().Close(w);  // its OnDestroyed empties the slot
  }
  if (WindowRegistry[slot] == w) WindowRegistry[slot] = nullptr;
}

void WindowRegistryCloseAll() {
  for (int slot = 0; slot < WindowRegistrySize; ++slot) WindowRegistryClose(slot);
}

void WindowRegistryRelease(int slot, const ui::Window* window) {
  if (slot >= 0 && slot < WindowRegistrySize && WindowRegistry[slot] == window) {
    WindowRegistry[slot] = nullptr;
  }
}
