// Program-wide flags, screen metrics and the window registry.
#include "services/Globals.h"

#include "platform/ui/Kit.h"
#include "services/WindowRegistry.h"

bool LocalMode = false;
bool ForceTextMode = false;
const char* DialArgument = nullptr;
bool ExitRequested = false;
bool TerminalModeActive = false;

// These values stand until ScreenMetricsCompute runs with the kit installed.
int ScreenColumns = 80;
int ScreenRows = 25;
int CentreColumn = 40;
int CentreRow = 12;

// The slots only refer to windows; the window manager owns them.
ui::Window* WindowRegistry[WindowRegistrySize];

void ScreenMetricsCompute() {
  if (!ui::KitInstalled()) return;
  ui::ScreenMetrics m = ui::Metrics();
  ScreenColumns = m.columns;
  ScreenRows = m.rows;
  CentreColumn = ScreenColumns / 2;
  // Halves round down: 25 rows give centre row 12.
  CentreRow = ScreenRows / 2;
}

void WindowRegistryClear() {
  for (auto& slot : WindowRegistry) slot = nullptr;
}

void WindowRegistryClose(int slot) {
  if (slot < 0 || slot >= WindowRegistrySize) return;
  ui::Window* w = WindowRegistry[slot];
  if (w != nullptr && ui::KitInstalled()) ui::Windows().Close(w);  // which empties the slot
}

void WindowRegistryCloseAll() {
  for (int slot = 0; slot < WindowRegistrySize; ++slot) WindowRegistryClose(slot);
}

bool WindowRegistryMakeRoom(int slot, SlotTaken ifTaken) {
  // A number outside the registry or an empty slot has nothing in the way, so the caller may open
  // its window.
  if (slot < 0 || slot >= WindowRegistrySize || WindowRegistry[slot] == nullptr) return true;
  switch (ifTaken) {
    case SlotTaken::Refuse:
      return false;
    // False tells the caller not to open a second window; the existing one comes forward instead.
    case SlotTaken::BringForward:
      ui::Windows().BringToFront(WindowRegistry[slot]);
      return false;
    case SlotTaken::Replace:
      WindowRegistryClose(slot);
      return true;
    // The older window stays open but loses its slot when WindowRegistryAdd stores the newer one.
    case SlotTaken::Stack:
      return true;
  }
  return false;
}

ui::Window* WindowRegistryAdd(int slot, std::unique_ptr<ui::Window> window) {
  ui::Window* w = window.get();
  const bool registered = slot >= 0 && slot < WindowRegistrySize;
  // A window with a slot number outside the registry is still shown, just not recorded.
  if (registered) {
    // Only while the slot still holds this window: a stacked newer one keeps it.
    w->WhenDestroyed([slot, w] {
      if (WindowRegistry[slot] == w) WindowRegistry[slot] = nullptr;
    });
  }
  ui::Windows().Add(std::move(window));
  if (registered) WindowRegistry[slot] = w;
  return w;
}
