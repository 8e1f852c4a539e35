/*
 * Writes time-stamped lines about line traffic, control and status changes and free-form notes to
 * one file, and writes nothing while no file is open. Line events become byte rows or notes, and
 * both end in WriteLine, which adds the stamp. One mutex guards the file pointer and the
 * environment flag: the functions that touch them take it, except WriteLine, which relies on its
 * caller holding it.
 */
#include "serial/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/line/LineDialAgent.h"

namespace {

std::mutex traceMutex;
FILE* traceFile = nullptr;
bool environmentChecked = false;

std::string Stamp() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  localtime_r(&tv.tv_sec, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  return text;
}

void WriteLine(const std::string& line) {
  // traceMutex held.
  if (!traceFile) return;
  std::string out = Stamp() + line + "\n";
  std::fwrite(out.data(), 1, out.size(), traceFile);
  // Flushed after each line, so what was traced up to a crash has already left the program's
  // buffer.
  std::fflush(traceFile);
}

}  // namespace

void TraceOpenFromEnvironment() {
  {
    std::lock_guard lock(traceMutex);
    if (environmentChecked) return;
    // Set before the open is tried, so an unset variable or a failed open is not tried again. The
    // lock ends with this block because TraceOpen takes the same mutex, which is not recursive.
    environmentChecked = true;
  }
  const char* path = std::getenv("VANTREL_TRACE");
  if (path && *path) TraceOpen(path);
}

bool TraceOpen(const char* path) {
  std::lock_guard lock(traceMutex);
  if (traceFile) std::fclose(traceFile);
  traceFile = nullptr;
  // The trace holds what was typed on the line: owner-only, like the other private
  // files, also when it was there before; never through a link someone else may have
  // planted, and only ever a plain file (O_NONBLOCK: a FIFO must not hang the open).
  int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // The file is emptied here and not by O_TRUNC in the open, so one that fails the type or mode
  // check keeps its contents.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fchmod(fd, 0600) != 0 ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  traceFile = fdopen(fd, "w");
  if (!traceFile) {
    close(fd);
    return false;
  }
  WriteLine("trace started");
  // The line devices' own account of each network call: kind, steps, why it ended.
  vt::LineDialSetNoteSink([](const std::string& note) { TraceNote("line: " + note); });
  return true;
}

void TraceClose() {
  std::lock_guard lock(traceMutex);
  if (traceFile) std::fclose(traceFile);
  traceFile = nullptr;
}

bool TraceEnabled() {
  std::lock_guard lock(traceMutex);
  return traceFile != nullptr;
}

std::string TraceFormatBytes(char direction, const uint8_t* bytes, size_t n, bool secret) {
  std::string hex, text;
  for (size_t i = 0; i < n; ++i) {
    char cell[4];
    if (secret) {
      std::snprintf(cell, sizeof cell, "** ");
      text += '*';
    } else {
      std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
      text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '.';
    }
    hex += cell;
  }
  // Pads a short row to the 48 columns of 16 cells so that the text column lines up: 3 bytes give
  // 9 characters and 39 spaces. Beyond 16 bytes the hex would be cut here while the text would
  // not; TraceBytes passes at most 16.
  hex.resize(16 * 3, ' ');
  return std::string(1, direction) + " " + hex + " " + text;
}

void TraceBytes(char direction, const uint8_t* bytes, size_t n, bool secret) {
  std::lock_guard lock(traceMutex);
  if (!traceFile) return;
  for (size_t i = 0; i < n; i += 16) {
    size_t k = n - i < 16 ? n - i : 16;
    WriteLine(TraceFormatBytes(direction, bytes + i, k, secret));
  }
}

void TraceNote(const std::string& text) {
  std::lock_guard lock(traceMutex);
  WriteLine(text);
}

void TraceLineEvent(const vt::PcLineEvent& event) {
  switch (event.kind) {
    case vt::PcLineEvent::Received:
      TraceBytes('<', event.bytes, event.n, false);
      break;
    case vt::PcLineEvent::Break:
      TraceNote("break received");
      break;
    case vt::PcLineEvent::Control:
      TraceNote(std::string("DTR ") + (event.dtr ? "on" : "off") + ", RTS " +
                (event.rts ? "on" : "off"));
      break;
    case vt::PcLineEvent::Status:
      TraceNote(std::string("DCD ") + (event.status.dcd ? "on" : "off") + ", CTS " +
                (event.status.cts ? "on" : "off"));
      break;
  }
}
