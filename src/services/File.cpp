// The buffered file layer: opens with their modes, buffered reads and writes, seeks,
// flushes and closes, each failure going through the retry decision.
#include "services/File.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "platform/dos/Dos.h"
#include "services/FileRetry.h"

namespace {

// AllocateBuffer starts at the larger size and halves down to the smaller. Positions and fills
// within a buffer are held in 16 bits, so a larger size must still fit them.
constexpr uint16_t kBufferSize = 2048;
constexpr uint16_t kSmallestBuffer = 64;

// The path each open handle was opened with, so that a report can name it.
std::map<int, std::string>& Names() {
  static std::map<int, std::string> names;
  return names;
}

std::string NameOf(int handle) {
  auto it = Names().find(handle);
  return it == Names().end() ? std::string() : it->second;
}

// Copies the error of the DOS call that just failed into FileLastError. Call it before another DOS
// call can replace that error, and before the retry decision.
void TakeDosError() {
  const vt::DosError& e = vt::DosLastError();
  FileLastError = {e.code, e.errorClass, e.action, e.locus};
}

// Reports conditions this layer finds itself, with no DOS error behind them: 39 for a write that
// took too few bytes, 40 for a read that came up short, 41 for no buffer.
void SetLayerError(int code) {
  FileLastError = {code, 1, 3, 1};
}

// Works on an open mode and on a record's flags alike, because FileOpen stores the access bits in
// the flags.
int Access(int mode) {
  return mode & FileModeAccessMask;
}
bool Writes(int mode) {
  return Access(mode) != FileModeRead;
}

// One open attempt after another until it works or the retry decision gives up.
template <typename Attempt>
int OpenRetried(const char* path, Attempt attempt) {
  int tries = 0;
  for (;;) {
    int fd = attempt();
    if (fd >= 0) return fd;
    TakeDosError();
    if (!FileRetryDecision("Opening", path, &tries)) return -1;
  }
}

// The handle from creation is closed and the file opened again, since only DosOpen takes the
// access and share bits the caller asked for.
int CreateThenOpen(const char* path, int mode) {
  int fd = vt::DosCreate(path, (mode & FileModeOwnerOnly) != 0);
  if (fd < 0) return -1;
  vt::DosClose(fd);
  return vt::DosOpen(path, Access(mode), mode & FileShareMask);
}

// The offset just after the last byte that is not Ctrl-Z, searching back 256 at a time.
int64_t LogicalEnd(int fd) {
  int64_t at = vt::DosSeek(fd, 0, 2);
  uint8_t block[256];
  while (at > 0) {
    int64_t start = std::max<int64_t>(0, at - 256);
    if (vt::DosSeek(fd, start, 0) < 0) return at;
    ssize_t got = vt::DosRead(fd, block, static_cast<size_t>(at - start));
    if (got != at - start) return at;
    for (ssize_t i = got; i > 0; --i) {
      if (block[i - 1] != 0x1A) return start + i;
    }
    at = start;
  }
  return 0;
}

// What mkstemp puts in place of the pattern's X's.
constexpr const char kReplacementSuffix[] = ".XXXXXX";

// Matches the target, a dot and exactly six letters or digits. "VANTREL.CFG.aB3xZ9" belongs to
// "VANTREL.CFG"; "VANTREL.CFG.damaged" does not, as its tail has seven characters, so a kept
// damaged file is not swept away.
bool IsReplacementOf(const std::string& name, const std::string& target) {
  const size_t tail = sizeof kReplacementSuffix - 2;  // the six X's
  if (name.size() != target.size() + 1 + tail || name.compare(0, target.size(), target) != 0 ||
      name[target.size()] != '.') {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(target.size() + 1), name.end(),
                     [](char c) { return isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A temporary beside the target, so that the rename stays on one file system.
int OpenReplacement(const char* path, int mode, std::string* temporary) {
  std::string pattern = std::string(path) + kReplacementSuffix;
  std::string buffer = pattern;
  int fd = mkstemp(buffer.data());
  if (fd < 0) {
    // mkstemp reports through errno, so the error is translated and stored where TakeDosError will
    // look for it.
    vt::DosSetLastError(vt::DosErrorFromErrno(errno));
    return -1;
  }
  // mkstemp creates the file for its owner only. The rename carries these permissions over to the
  // target, so they are set here.
  fchmod(fd, (mode & FileModeOwnerOnly) ? 0600 : 0644);
  *temporary = buffer;
  return fd;
}

// The record after its handle is gone, ready for another FileOpen.
void ClearRecord(BufferedFile* file) {
  file->buffer.reset();
  file->handle = -1;
  file->position = file->fill = 0;
  file->flags = 0;
  file->temporaryPath.clear();
  file->replaceTarget.clear();
}

// The nothrow form yields null when memory is short, so the next smaller size can be tried: 2048,
// 1024 and so on down to 64.
bool AllocateBuffer(BufferedFile* file) {
  for (uint16_t size = kBufferSize; size >= kSmallestBuffer; size /= 2) {
    file->buffer.reset(new (std::nothrow) uint8_t[size]);
    if (file->buffer) {
      file->bufferSize = size;
      return true;
    }
  }
  return false;
}

// Writes the pending bytes; the handle then stands at the buffer's new start.
int WriteOut(BufferedFile* file) {
  if (!(file->flags & FileFlagDirty)) return 0;
  uint16_t done = 0;
  int tries = 0;
  while (done < file->position) {
    ssize_t put = vt::DosWrite(file->handle, file->buffer.get() + done, file->position - done);
    if (put > 0) done = static_cast<uint16_t>(done + put);
    if (done == file->position) break;
    if (put >= 0) {
      SetLayerError(39);
    } else {
      TakeDosError();
    }
    if (!FileRetryDecision("Writing", NameOf(file->handle), &tries)) return -1;
  }
  // bufferOffset is the file offset of the buffer's first byte, so it advances by what was
  // written. The other functions compute the logical position as bufferOffset + position.
  file->bufferOffset += file->position;
  file->position = 0;
  file->fill = 0;
  file->flags &= static_cast<uint8_t>(~FileFlagDirty);
  return 0;
}

// Before writing into a buffer that holds read-ahead: give the read-ahead back.
void DropReadAhead(BufferedFile* file) {
  if (file->fill == 0 || (file->flags & FileFlagDirty)) return;
  int64_t logical = file->bufferOffset + file->position;
  vt::DosSeek(file->handle, logical, 0);
  file->bufferOffset = logical;
  file->position = 0;
  file->fill = 0;
}

// Expects the buffer to be used up and not dirty, which FileRead ensures; the next block then
// begins at bufferOffset + fill, where the handle already stands.
int Refill(BufferedFile* file) {
  file->bufferOffset += file->fill;
  file->position = 0;
  file->fill = 0;
  int tries = 0;
  ssize_t got;
  for (;;) {
    got = vt::DosRead(file->handle, file->buffer.get(), file->bufferSize);
    if (got >= 0) break;
    TakeDosError();
    if (!FileRetryDecision("Reading", NameOf(file->handle), &tries)) return -1;
  }
  // Fewer bytes than asked count as the end of the file. This is not a failure, and the bytes are
  // still delivered; the flag lets a caller such as ConfigLoad tell the end from a read error.
  if (got < file->bufferSize) {
    SetLayerError(40);
    file->flags |= FileFlagEof;
  }
  file->fill = static_cast<uint16_t>(got);
  return static_cast<int>(got);
}

}  // namespace

// The mode bits are tested in a fixed order and the first match decides, so FileModeReplace wins
// over the FileModeCreate that ConfigSave passes with it. The record is not changed until a handle
// has been obtained.
int FileOpen(const char* path, int mode, BufferedFile* file) {
  int fd = -1;
  const int share = mode & FileShareMask;
  int access = Access(mode);
  std::string name = path != nullptr ? path : "";
  std::string temporary;
  if (mode & FileModeDuplicate) {
    // The record must already be open here: it supplies the handle to duplicate and holds the new
    // one afterwards.
    name = NameOf(file->handle);
    const int original = file->handle;
    fd = OpenRetried(name.c_str(), [&] { return vt::DosDuplicate(original); });
  } else if (path == nullptr || *path == '\0') {
    vt::DosSetLastError(vt::DosErrorFromErrno(ENOENT));
    TakeDosError();
    int tries = 0;
    // The decision's answer is ignored, because trying an empty path again cannot succeed.
    FileRetryDecision("Opening", name, &tries);
    return -1;
  } else if (mode & FileModeCreateNew) {
    fd = OpenRetried(path, [&] { return vt::DosCreateNew(path, (mode & FileModeOwnerOnly) != 0); });
  } else if (mode & FileModeReplace) {
    fd = OpenRetried(path, [&] { return OpenReplacement(path, mode, &temporary); });
  } else if (mode & FileModeAppend) {
    // Read access too: the search for the logical end reads the file's tail.
    access = FileModeReadWrite;
    fd = OpenRetried(path, [&] {
      int h = vt::DosOpen(path, access, share);
      if (h < 0 && vt::DosLastError().code == 2) {
        h = CreateThenOpen(path, (mode & ~FileModeAccessMask) | access);
      }
      return h;
    });
  } else if (mode & FileModeCreate) {
    fd = OpenRetried(path, [&] { return CreateThenOpen(path, mode); });
  } else {
    // A write to a missing file creates it; every other failure goes round the retries.
    fd = OpenRetried(path, [&] {
      int h = vt::DosOpen(path, access, share);
      // Besides the error code, the file's absence is checked, so that creation is not tried on a
      // file that is there.
      if (h < 0 && Writes(mode) && vt::DosLastError().code == 2 && !vt::DosFileExists(path)) {
        h = CreateThenOpen(path, mode);
      }
      return h;
    });
  }
  if (fd < 0) return -1;
  // For a replacement the handle belongs to the temporary file, but the target's name is stored,
  // so that reports name the file the caller knows.
  Names()[fd] = name;
  file->handle = fd;
  file->position = 0;
  file->fill = 0;
  file->flags = static_cast<uint8_t>(access);
  file->replaceTarget = temporary.empty() ? std::string() : name;
  file->temporaryPath = temporary;
  // Appending starts at the logical end, so new data overwrites trailing Ctrl-Z bytes instead of
  // following them. The seek below is needed because LogicalEnd has moved the handle.
  file->bufferOffset = (mode & FileModeAppend) ? LogicalEnd(fd) : vt::DosSeek(fd, 0, 1);
  if (file->bufferOffset < 0) file->bufferOffset = 0;
  vt::DosSeek(fd, file->bufferOffset, 0);
  if (!AllocateBuffer(file)) {
    SetLayerError(41);
    int tries = 0;
    FileRetryDecision("Opening", name, &tries);
    // Also deletes the temporary file of a replacement, leaving the target as it was.
    FileAbandon(file);
    return -1;
  }
  return 0;
}

// Returns fewer than n bytes at the end of the file, and -1 when n is above 0 and nothing could be
// copied. An empty file therefore gives -1 as well, with FileFlagEof set.
int FileRead(void* destination, int n, BufferedFile* file) {
  if (file->handle < 0 || !file->buffer || n < 0) return -1;
  // One buffer serves both directions, so pending bytes must be written out before it can be
  // refilled.
  if ((file->flags & FileFlagDirty) && WriteOut(file) != 0) return -1;
  auto* out = static_cast<uint8_t*>(destination);
  int copied = 0;
  while (copied < n) {
    if (file->position < file->fill) {
      int take = std::min(n - copied, file->fill - file->position);
      memcpy(out + copied, file->buffer.get() + file->position, static_cast<size_t>(take));
      file->position = static_cast<uint16_t>(file->position + take);
      copied += take;
      continue;
    }
    int got = Refill(file);
    if (got <= 0) break;
  }
  return copied > 0 || n == 0 ? copied : -1;
}

// Returns 0 for success, not a count. Bytes may still wait in the buffer, so a full disk may only
// show at a later write, flush or close; callers must check those results too.
int FileWrite(const void* source, int n, BufferedFile* file) {
  if (file->handle < 0 || !file->buffer || n < 0) return -1;
  if (Access(file->flags) == FileModeRead) {
    FileLastError = {5, 3, 3, 2};  // written to a file opened for reading only
    int tries = 0;
    FileRetryDecision("Writing", NameOf(file->handle), &tries);
    return -1;
  }
  DropReadAhead(file);
  const auto* in = static_cast<const uint8_t*>(source);
  int done = 0;
  while (done < n) {
    int take = std::min(n - done, file->bufferSize - file->position);
    memcpy(file->buffer.get() + file->position, in + done, static_cast<size_t>(take));
    file->position = static_cast<uint16_t>(file->position + take);
    file->flags |= FileFlagDirty;
    done += take;
    // Writing 5000 bytes into an empty buffer of 2048 writes it out twice and leaves 904 bytes
    // pending.
    if (file->position == file->bufferSize && WriteOut(file) != 0) return -1;
  }
  return 0;
}

int64_t FileSeek(int64_t offset, int origin, BufferedFile* file) {
  if (file->handle < 0) return -1;
  if (WriteOut(file) != 0) return -1;
  const int64_t logical = file->bufferOffset + file->position;
  int64_t target = -1;
  if (origin == FileSeekStart) target = offset;
  if (origin == FileSeekCurrent) target = logical + offset;
  // A target inside the read-ahead only moves the position: with bufferOffset 2048 and fill 2048,
  // target 3000 becomes position 952. Written data never takes this path, since WriteOut has set
  // fill to 0.
  if (target >= 0 && file->fill > 0 && target >= file->bufferOffset &&
      target <= file->bufferOffset + file->fill) {
    file->position = static_cast<uint16_t>(target - file->bufferOffset);
    return target;
  }
  int64_t at = origin == FileSeekEnd ? vt::DosSeek(file->handle, offset, 2)
                                     : (target < 0 ? -1 : vt::DosSeek(file->handle, target, 0));
  if (at < 0) {
    // A negative target or an unknown origin never reached DosSeek, so there is no DOS error yet
    // and one is stored for TakeDosError.
    if (target < 0 && origin != FileSeekEnd) vt::DosSetLastError(vt::DosErrorFromErrno(EINVAL));
    TakeDosError();
    // Puts the handle back behind the read-ahead, where Refill expects it.
    vt::DosSeek(file->handle, file->bufferOffset + file->fill, 0);
    return -1;
  }
  file->bufferOffset = at;
  file->position = 0;
  file->fill = 0;
  file->flags &= static_cast<uint8_t>(~FileFlagEof);
  return at;
}

int FileFlush(BufferedFile* file) {
  if (file->handle < 0) return -1;
  int result = 0;
  if (Writes(file->flags) && (file->flags & FileFlagDirty)) {
    result = WriteOut(file);
    // WriteOut only hands the bytes to the system, so the commit must follow it. With nothing
    // pending, neither is done.
    if (result == 0 && vt::DosCommit(file->handle) != 0) {
      TakeDosError();
      result = -1;
    }
  }
  file->flags &= static_cast<uint8_t>(~(FileFlagDirty | FileFlagEof));
  return result;
}

// A replacement is committed and closed before the rename, so the target's name never points to
// half-written contents. On failure the temporary file is deleted and the old target stays. The
// handle is given up and the record cleared even when the result is -1.
int FileClose(BufferedFile* file) {
  if (file->handle < 0) return -1;
  int result = WriteOut(file);
  if (!file->temporaryPath.empty()) {
    if (result == 0 && vt::DosCommit(file->handle) != 0) {
      TakeDosError();
      result = -1;
    }
    std::string temporary = file->temporaryPath;
    std::string target = file->replaceTarget;
    // Erased before the close, because the system may give the same handle number to the next
    // open.
    Names().erase(file->handle);
    vt::DosClose(file->handle);
    if (result == 0 && vt::DosRename(temporary.c_str(), target.c_str()) != 0) {
      TakeDosError();
      int tries = 0;
      FileRetryDecision("Writing", target, &tries);
      result = -1;
    }
    if (result != 0) vt::DosDelete(temporary.c_str());
  } else {
    Names().erase(file->handle);
    if (vt::DosClose(file->handle) != 0 && result == 0) {
      TakeDosError();
      result = -1;
    }
  }
  ClearRecord(file);
  return result;
}

// Pending bytes are dropped without being written. A replacement leaves its target untouched, but
// for other modes whatever WriteOut has already sent stays in the file.
void FileAbandon(BufferedFile* file) {
  if (file->handle < 0) return;
  Names().erase(file->handle);
  vt::DosClose(file->handle);
  if (!file->temporaryPath.empty()) vt::DosDelete(file->temporaryPath.c_str());
  ClearRecord(file);
}

bool FileExists(const char* path) {
  return vt::DosFileExists(path);
}

bool FileDelete(const char* path) {
  // A missing file counts as deleted, so callers need not check first.
  if (!vt::DosFileExists(path)) return true;
  return vt::DosDelete(path) == 0;
}

// Looks only in the current directory, so targets must be plain names there. The result counts the
// files really removed.
int FileRemoveStaleReplacements(const std::vector<std::string>& targets) {
  DIR* folder = opendir(".");
  if (folder == nullptr) return 0;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (std::none_of(targets.begin(), targets.end(),
                     [&name](const std::string& t) { return IsReplacementOf(name, t); })) {
      continue;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a matching name is left alone, as are
    // directories and files of other users.
    if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
      stale.push_back(name);
    }
  }
  closedir(folder);
  int removed = 0;
  // Deletion waits until the folder has been read to its end, so that the listing does not change
  // during the scan.
  for (const std::string& name : stale) {
    if (unlink(name.c_str()) == 0) ++removed;
  }
  return removed;
}
