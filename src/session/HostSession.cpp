/*
 * Holds the one session state the host windows share and moves its stored front part to and from
 * disk as raw bytes. Writing goes through a temporary file and a rename, reading through a local
 * buffer, so a failure leaves the previous file or state in place.
 */
#include "session/HostSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "services/Dialogs.h"
#include "services/File.h"

HostSessionState HostSession;

bool HostSessionWriteInfo() {
  const char* tmp = kSessionInfoTemporary;
  ::unlink(tmp);
  // With O_EXCL the file is always a new one, so the owner-only mode applies to it.
  const int fd = ::open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&HostSession);
  size_t done = 0;
  while (done < kSessionInfoSize) {
    // A write may take fewer bytes than asked; the loop goes on from there.
    const ssize_t n = ::write(fd, bytes + done, kSessionInfoSize - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename replaces the old file.
  const bool ok = done == kSessionInfoSize && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(tmp, kSessionInfoFile) != 0) {
    ::unlink(tmp);
    return false;
  }
  return true;
}

bool HostSessionReadInfo() {
  BufferedFile file;
  if (FileOpen(kSessionInfoFile, FileModeRead | FileShareDenyNone, &file) != 0) {
    ShowFileError(ErrorKindOpen, kSessionInfoFile);
    return false;
  }
  uint8_t buffer[kSessionInfoSize];
  const int got = FileRead(buffer, sizeof buffer, &file);
  FileClose(&file);
  if (got != static_cast<int>(sizeof buffer)) return false;
  std::memcpy(&HostSession, buffer, sizeof buffer);
  // Stored strings are trusted only as far as their fields reach.
  HostSession.firstName[sizeof HostSession.firstName - 1] = 0;
  HostSession.lastName[sizeof HostSession.lastName - 1] = 0;
  HostSession.password[sizeof HostSession.password - 1] = 0;
  HostSession.bbsName[sizeof HostSession.bbsName - 1] = 0;
  return true;
}

// Leaves the stored record, the last chat request and the current conference alone.
void HostSessionClearFlags() {
  HostSession.captureRunning = false;
  HostSession.mainMenuSaw594 = false;
  HostSession.carrierNoticeOpen = false;
  HostSession.hangingUp = false;
  HostSession.carrierLostSeen = false;
  HostSession.chatDenied = false;
  HostSession.chatUnavailable = false;
}
