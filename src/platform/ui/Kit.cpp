/*
 * Keeps the program-wide pointers to display, event manager and window manager, and runs the main
 * loop over them. The reference accessors assert that their object is installed, while the
 * shorthands do nothing without it.
 */
#include "platform/ui/Kit.h"

#include <cassert>

namespace ui {
namespace {

struct KitState {
  Display* display = nullptr;
  EventManager* events = nullptr;
  WindowManager* windows = nullptr;
};

KitState& State() {
  static KitState state;
  return state;
}

}  // namespace

void KitInstall(Display* display, EventManager* events, WindowManager* windows) {
  State() = {display, events, windows};
}

void KitUninstall() {
  State() = {};
}

bool KitInstalled() {
  return State().windows != nullptr;
}

Display& Screen() {
  assert(State().display);
  return *State().display;
}

EventManager& Events() {
  assert(State().events);
  return *State().events;
}

WindowManager& Windows() {
  assert(State().windows);
  return *State().windows;
}

// Falls back to the display while there is no window manager, and to default metrics without
// either.
ScreenMetrics Metrics() {
  if (State().windows) return State().windows->Metrics();
  if (State().display) return State().display->Metrics();
  return {};
}

void SetBusy(bool busy) {
  if (State().windows) State().windows->SetBusy(busy);
}

void Refresh() {
  if (State().windows) State().windows->Refresh();
}

void Beep() {
  if (State().display) State().display->Beep();
}

int RunMainLoop(const std::function<bool()>& stop, const std::function<void()>& afterEvent) {
  WindowManager& wm = Windows();
  // Checked before the first wait, so the loop does not wait for an event with no window to
  // receive it.
  if (wm.Count() == 0) return kNoWindows;
  wm.Refresh();
  for (;;) {
    Event ev;
    Events().Next(ev);
    int rc = wm.Dispatch(ev);
    // Runs before the result is tested, so it also follows the last dispatch.
    if (afterEvent) afterEvent();
    if (rc == kNoWindows || rc == kExitRequest) return rc;
    if (stop && stop()) return rc;
  }
}

}  // namespace ui
