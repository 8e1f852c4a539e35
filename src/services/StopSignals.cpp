/*
 * SIGTERM and SIGHUP become an ordinary exit event here. The handler just writes one byte to a
 * pipe; the event manager's watch on the read end then drains it, sets the stop flags and posts
 * the exit event ahead of what is queued.
 */
#include "services/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ui/Event.h"
#include "platform/ui/EventManager.h"
#include "services/Globals.h"

namespace {

int stopPipe[2] = {-1, -1};
bool received = false;

// Only async-signal-safe work here: one byte into the pipe wakes the event wait.
void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(stopPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool StopSignalsReceived() {
  return received;
}

bool StopSignalsInstall(ui::EventManager& events) {
  // O_NONBLOCK lets the drain loop end once the pipe is empty and keeps the handler from blocking
  // on a full one.
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  events.WatchFd(stopPipe[0], [&events] {
    char drain[16];
    while (read(stopPipe[0], drain, sizeof drain) > 0) {
    }
    ExitRequested = true;
    received = true;
    events.Post(ui::ExitEvent, nullptr, ui::QueueEnd::Head);
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGHUP, &action, nullptr) == 0;
}
