/*
 * Reads small files whole into memory, up to a limit, and replaces them whole. The two readers
 * give the same three outcomes by different routes: one makes plain system calls, the other goes
 * through the file layer, as the replacement does. A reason is written to `why`, when given, on
 * failure only; a missing file leaves it untouched.
 */
#include "phonebook/DataFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/File.h"

namespace {

std::string Reason(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

// The layer has already shown its report; the caller only learns what failed.
std::string LayerReason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + FileErrorText(FileLastError.code);
}

}  // namespace

DataFileRead DataFileReadAll(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                             std::string* why) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return DataFileRead::Missing;
    if (why) *why = Reason("Cannot open", path, errno);
    return DataFileRead::Failed;
  }
  // Sized to the full limit for reading, then cut to what arrived. A file longer than `limit`
  // comes back cut at it, and still as Ok.
  bytes.resize(limit);
  size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0) {
      // A signal interrupted the call before it read anything, so it is tried again.
      if (errno == EINTR) continue;
      // The reason is taken before the close, which may change errno.
      if (why) *why = Reason("Cannot read", path, errno);
      ::close(fd);
      bytes.resize(got);
      return DataFileRead::Failed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return DataFileRead::Ok;
}

DataFileRead DataFileLoad(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                          std::string* why) {
  bytes.clear();
  if (!FileExists(path.c_str())) return DataFileRead::Missing;
  BufferedFile file;
  if (FileOpen(path.c_str(), FileModeRead | FileShareDenyWrite, &file) != 0) {
    if (why) *why = LayerReason("Cannot open", path);
    return DataFileRead::Failed;
  }
  bytes.resize(limit);
  // FileRead refills its buffer until it has `limit` bytes or the file ends.
  int n = FileRead(bytes.data(), static_cast<int>(limit), &file);
  size_t got = n > 0 ? static_cast<size_t>(n) : 0;
  // FileRead gives -1 both at the end and after giving up; only the end sets the flag.
  bool failed = got < limit && !(file.flags & FileFlagEof);
  if (failed && why) *why = LayerReason("Cannot read", path);
  FileClose(&file);
  bytes.resize(got);
  return failed ? DataFileRead::Failed : DataFileRead::Ok;
}

bool DataFileReplace(const std::string& path, const void* data, size_t size, bool ownerOnly,
                     std::string* why) {
  BufferedFile file;
  // LayerReason reads this global; clearing it keeps an earlier failure's code out of this call's
  // reason.
  FileLastError = {};
  int mode = FileModeWrite | FileModeCreate | FileModeReplace | FileShareDenyAll;
  if (ownerOnly) mode |= FileModeOwnerOnly;
  if (FileOpen(path.c_str(), mode, &file) != 0) {
    if (why) *why = LayerReason("Cannot create", path);
    return false;
  }
  if (FileWrite(data, static_cast<int>(size), &file) != 0) {
    FileAbandon(&file);
    if (why) *why = LayerReason("Cannot write", path);
    return false;
  }
  // The replacement counts only once the close succeeds, so its result is checked like that of the
  // write.
  if (FileClose(&file) != 0) {
    if (why) *why = LayerReason("Cannot write", path);
    return false;
  }
  return true;
}
