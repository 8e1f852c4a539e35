// Handles, opens with sharing modes as advisory locks, reads, writes and the rest.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/Dos.h"
#include "platform/dos/DosPrinter.h"

namespace vt {
namespace {

// Reads errno, so it must run before any other call that could change it. The callers here ignore
// the result and return their own failure value.
bool Fail() {
  DosSetLastError(DosErrorFromErrno(errno));
  return false;
}

// Deny-all and deny-read keep everyone else out; the other modes only keep out those.
int LockFor(int sharing) {
  switch (sharing & 0x70) {
    case 0x10:
    case 0x30:
      return LOCK_EX;
    default:
      return LOCK_SH;
  }
}

int OpenFlags(int access) {
  // Only the low two bits count; 0 and 3 both open for reading.
  switch (access & 3) {
    case 1:
      return O_WRONLY;
    case 2:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

// Takes over fd: the caller gets it back locked, or it is closed and -1 returned. LOCK_NB makes a
// conflict fail at once instead of blocking the program.
int Locked(int fd, int sharing) {
  if (flock(fd, LockFor(sharing) | LOCK_NB) == 0) return fd;
  // Saved first, because close may change errno.
  int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) {
    DosSetLastError({32, 10, 2, 2});  // sharing violation: retry after a pause
  } else {
    DosSetLastError(DosErrorFromErrno(error));
  }
  return -1;
}

int CreateWith(const char* path, int extra, bool ownerOnly) {
  // The mode applies only when the file is created, and the umask can still narrow it; an existing
  // file keeps its permissions.
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | extra, ownerOnly ? 0600 : 0644);
  if (fd < 0) {
    Fail();
    return -1;
  }
  return Locked(fd, 0x40);
}

}  // namespace

int DosOpen(const char* path, int access, int sharing) {
  if (int n = DosPrinterNumber(path)) return DosPrinterOpen(n);
  int fd;
  do {
    fd = open(path, OpenFlags(access) | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Fail();
    return -1;
  }
  struct stat st {};
  // POSIX lets a directory be opened for reading, so that case is turned into error 5 here.
  // Opening one for writing already fails with EISDIR, which maps to the same code.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    DosSetLastError(DosErrorFromErrno(EACCES));
    return -1;
  }
  return Locked(fd, sharing);
}

int DosCreate(const char* path, bool ownerOnly) {
  if (int n = DosPrinterNumber(path)) return DosPrinterOpen(n);
  return CreateWith(path, O_TRUNC, ownerOnly);
}

int DosCreateNew(const char* path, bool ownerOnly) {
  return CreateWith(path, O_EXCL, ownerOnly);
}

// May return fewer bytes than asked for, as a pipe or terminal often does; 0 means end of file.
ssize_t DosRead(int handle, void* destination, size_t n) {
  ssize_t got;
  do {
    got = read(handle, destination, n);
  } while (got < 0 && errno == EINTR);
  if (got < 0) Fail();
  return got;
}

// Repeats until all n bytes are out, since one write may take only part. If 60 of 100 bytes go out
// and the disk then fills, the result is 60 with error 39 set; -1 comes back only when nothing was
// written. Callers must compare the result with n.
ssize_t DosWrite(int handle, const void* source, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  size_t done = 0;
  while (done < n) {
    ssize_t put = write(handle, bytes + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      Fail();
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

int64_t DosSeek(int handle, int64_t offset, int origin) {
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t at = lseek(handle, static_cast<off_t>(offset), whence);
  if (at < 0) {
    Fail();
    return -1;
  }
  return at;
}

int DosClose(int handle) {
  // A printer handle may have a process behind it that must be waited for, so it cannot just be
  // closed.
  if (DosPrinterIsHandle(handle)) return DosPrinterClose(handle);
  if (close(handle) != 0) {
    Fail();
    return -1;
  }
  return 0;
}

int DosCommit(int handle) {
  if (fsync(handle) == 0) return 0;
  // Pipes and terminals cannot be committed; there is nothing to lose.
  if (errno == EINVAL || errno == EROFS) return 0;
  Fail();
  return -1;
}

int DosDuplicate(int handle) {
  // The copy shares the file position and the flock with the original; the lock lasts until both
  // are closed.
  int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) Fail();
  return fd;
}

int DosDelete(const char* path) {
  if (unlink(path) == 0) return 0;
  Fail();
  return -1;
}

int DosRename(const char* from, const char* to) {
  if (rename(from, to) == 0) return 0;
  Fail();
  return -1;
}

// Devices and pipes count as files too. stat follows links, so a dangling link counts as absent.
// The last error is left alone.
bool DosFileExists(const char* path) {
  struct stat st {};
  return path != nullptr && *path != '\0' && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DosIsDirectory(const char* path) {
  struct stat st {};
  return path != nullptr && *path != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DosCurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) {
    Fail();
    // Even on failure the result can be put in front of a file name.
    return "./";
  }
  std::string dir = buffer;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

int DosChangeDirectory(const char* path) {
  if (chdir(path) == 0) return 0;
  Fail();
  return -1;
}

}  // namespace vt
