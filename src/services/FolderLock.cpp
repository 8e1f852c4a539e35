#include "services/FolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Kept open for the run: closing any descriptor of the file would drop the lock.
int lockFd = -1;

flock WholeFile(short type) {
  flock region{};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;
  return region;
}

}  // namespace

FolderLockResult FolderLockTake(pid_t* holder) {
  *holder = 0;
  if (lockFd >= 0) return FolderLockResult::Held;
  // A record lock rather than flock: the kernel then names the process that holds it.
  const int fd = open(kFolderLockFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return FolderLockResult::Unavailable;
  flock region = WholeFile(F_WRLCK);
  if (fcntl(fd, F_SETLK, &region) == 0) {
    lockFd = fd;
    return FolderLockResult::Held;
  }
  const int error = errno;
  FolderLockResult result = FolderLockResult::Unavailable;
  if (error == EACCES || error == EAGAIN) {
    result = FolderLockResult::HeldByOther;
    flock probe = WholeFile(F_WRLCK);
    if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) *holder = probe.l_pid;
  }
  close(fd);
  return result;
}
