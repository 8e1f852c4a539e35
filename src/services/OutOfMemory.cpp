/*
 * Prepares a window and a 2000-byte reserve ahead of time, and makes a failing operator new call a
 * handler that shows the window, waits for input, runs the release hook and ends the program.
 */
#include "services/OutOfMemory.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "services/Globals.h"

namespace {

struct Handler {
  std::unique_ptr<ui::Window> window;
  void* reserve = nullptr;
  std::function<void()> release;
};
Handler* handler = nullptr;

void OnAllocationFailure() {
  // Give the reserve back first: showing the window needs a little memory.
  free(handler->reserve);
  handler->reserve = nullptr;
  // With no handler set, a further failed allocation throws instead of entering this function
  // again.
  std::set_new_handler(nullptr);
  if (ui::KitInstalled() && handler->window) {
    ui::Windows().Add(std::move(handler->window));
    ui::Windows().Refresh();
  }
  char c;
  while (read(0, &c, 1) < 0) {
  }
  // Must come before _exit, which runs no destructors or exit functions.
  if (handler->release) handler->release();
  _exit(0);
}

}  // namespace

bool OutOfMemoryHandlerInstall(std::function<void()> release) {
  handler = new Handler;
  handler->release = std::move(release);
  handler->window =
      std::make_unique<ui::Window>((ScreenColumns - 50) / 2, (ScreenRows - 8) / 2, 50, 8,
                                   "Out of Memory", ui::kBorder | ui::kSystemButton);
  handler->window->Add<ui::StaticText>(0, 1, 48, "The system is out of memory.", ui::Align::Centre);
  handler->window->Add<ui::StaticText>(0, 2, 48, "Press return to exit to DOS.", ui::Align::Centre);
  // malloc returns null on failure, where new would throw.
  handler->reserve = malloc(2000);
  if (handler->reserve == nullptr) return false;
  std::set_new_handler(&OnAllocationFailure);
  return true;
}

void OutOfMemoryHandlerRelease() {
  if (handler == nullptr) return;
  std::set_new_handler(nullptr);
  free(handler->reserve);
  delete handler;
  handler = nullptr;
}
