// DOS extended error codes derived from errno.
#include <cerrno>

#include "platform/dos/Dos.h"

namespace vt {
namespace {

// DOS error classes and loci used below.
constexpr int kClassResource = 1, kClassTemporary = 2, kClassAuthorization = 3, kClassHardware = 5,
              kClassApplication = 7, kClassNotFound = 8, kClassLocked = 10, kClassMedia = 11,
              kClassExists = 12, kClassUnknown = 13;
constexpr int kLocusUnknown = 1, kLocusBlock = 2, kLocusMemory = 5;

// One per thread, so a failure in one thread cannot overwrite the error another is about to read.
thread_local DosError lastError;

}  // namespace

// Each row lists code, class, action and locus in the field order of DosError. An errno of 0 gives
// all zeros.
DosError DosErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return {0, 0, 0, 0};
    case ENOENT:
      return {2, kClassNotFound, 3, kLocusBlock};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return {3, kClassNotFound, 3, kLocusBlock};
    case EMFILE:
    case ENFILE:
      return {4, kClassResource, 4, kLocusUnknown};
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
      return {5, kClassAuthorization, 3, kLocusBlock};
    case EBADF:
      return {6, kClassApplication, 4, kLocusUnknown};
    case ENOMEM:
      return {8, kClassResource, 4, kLocusMemory};
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
      return {1, kClassApplication, 4, kLocusUnknown};
    case EXDEV:
      return {17, kClassUnknown, 3, kLocusBlock};
    case EROFS:
      return {19, kClassMedia, 7, kLocusBlock};
    case ENXIO:
    case ENODEV:
      return {21, kClassHardware, 7, kLocusBlock};
    case ESPIPE:
      return {25, kClassMedia, 4, kLocusBlock};
    case EPIPE:
      return {29, kClassMedia, 4, kLocusBlock};
    case EIO:
      return {31, kClassHardware, 7, kLocusBlock};
    case EBUSY:
    case ETXTBSY:
      return {32, kClassLocked, 2, kLocusBlock};
    // On Linux this is the same value as EWOULDBLOCK, so a refused flock passed through here would
    // come out as 33. Locked() therefore sets 32 for that case itself.
    case EAGAIN:  // a conflicting record lock, or a device that is not ready yet
    case EDEADLK:
      return {33, kClassLocked, 2, kLocusBlock};
    case ENOLCK:
      return {36, kClassResource, 4, kLocusUnknown};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {39, kClassResource, 3, kLocusBlock};
    case EEXIST:
      return {80, kClassExists, 3, kLocusBlock};
    // Code 31 is shared with EIO and the default; only the class and the action (1, retry at once)
    // tell an interrupted call apart.
    case EINTR:
      return {31, kClassTemporary, 1, kLocusUnknown};
    default:
      return {31, kClassUnknown, 4, kLocusUnknown};
  }
}

// The reference is to the calling thread's live record, which its next failure overwrites; copy it
// to keep it. The calls do not clear it on success, so it has meaning only right after a failure.
const DosError& DosLastError() {
  return lastError;
}
void DosSetLastError(const DosError& error) {
  lastError = error;
}

}  // namespace vt
