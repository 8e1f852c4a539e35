// Printer devices: a device path (or file) to append to, or a command fed on its
// standard input, named by VANTREL_LPT1..3.
#include "platform/dos/DosPrinter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/dos/Dos.h"

namespace vt {
namespace {

std::mutex printersMutex;
// An entry lives from open to close and is what makes a descriptor a printer handle. Access it
// only under printersMutex.
std::map<int, pid_t> printers;  // handle -> command's process (0 for a device)

int StartCommand(const std::string& command) {
  int pipeFds[2];
  // O_CLOEXEC keeps the pipe's write end out of started programs; a command holding its own write
  // end would never see the end of its input.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    DosSetLastError(DosErrorFromErrno(errno));
    return -1;
  }
  // A command that stops reading must not end the program.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid < 0) {
    DosSetLastError(DosErrorFromErrno(errno));
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    // The command's chatter must not land on the full-screen display.
    int null = open("/dev/null", O_WRONLY);
    // The copy made by dup2 does not carry the close-on-exec flag, so standard input survives the
    // exec.
    dup2(pipeFds[0], 0);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // An ignored signal stays ignored across exec, so the defaults are put back for the command.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // _exit skips the parent's exit handlers and buffered output. The non-zero status makes
    // DosPrinterClose report a failure.
    _exit(127);
  }
  // With the read end closed here, writing to a command that has ended fails with EPIPE.
  close(pipeFds[0]);
  std::lock_guard lock(printersMutex);
  printers[pipeFds[1]] = pid;
  return pipeFds[1];
}

}  // namespace

int DosPrinterNumber(const char* path) {
  if (path == nullptr) return 0;
  // At most five characters are copied into eight zeroed bytes, so the text is terminated and the
  // fixed positions below can be read even for short names.
  char upper[8] = {};
  size_t length = strlen(path);
  if (length > 5) return 0;
  for (size_t i = 0; i < length; ++i) {
    upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(path[i])));
  }
  if (strcmp(upper, "PRN") == 0 || strcmp(upper, "PRN:") == 0) return 1;
  if (strncmp(upper, "LPT", 3) != 0 || upper[3] < '1' || upper[3] > '3') return 0;
  if (upper[4] != '\0' && strcmp(upper + 4, ":") != 0) return 0;
  return upper[3] - '0';
}

std::string DosPrinterTarget(int n) {
  char name[] = "VANTREL_LPT1";
  // Index 11 is the digit at the end, so n must be a single digit.
  name[11] = static_cast<char>('0' + n);
  const char* value = getenv(name);
  if (value == nullptr || *value == '\0') return "lpr";
  return value;
}

int DosPrinterOpen(int n) {
  std::string target = DosPrinterTarget(n);
  if (target[0] != '/') return StartCommand(target);
  int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    DosSetLastError(DosErrorFromErrno(errno));
    return -1;
  }
  std::lock_guard lock(printersMutex);
  printers[fd] = 0;
  return fd;
}

bool DosPrinterIsHandle(int handle) {
  std::lock_guard lock(printersMutex);
  return printers.count(handle) != 0;
}

int DosPrinterClose(int handle) {
  pid_t pid = 0;
  {
    std::lock_guard lock(printersMutex);
    auto it = printers.find(handle);
    if (it != printers.end()) {
      pid = it->second;
      // Removed before the close, since the number may be reused by another open as soon as it is
      // free.
      printers.erase(it);
    }
  }
  // Closing the pipe gives the command its end of input, so this must come before the wait. The
  // lock is already released, so a slow command does not hold up other printers.
  int result = close(handle);
  if (result != 0) DosSetLastError(DosErrorFromErrno(errno));
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      DosSetLastError({29, 11, 4, 2});  // "Write fault": the printer command failed
      return -1;
    }
  }
  return result == 0 ? 0 : -1;
}

}  // namespace vt
