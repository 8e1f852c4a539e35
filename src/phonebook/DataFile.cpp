#include "phonebook/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string Reason(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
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
  bytes.resize(limit);
  size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0) {
      if (errno == EINTR) continue;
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

bool DataFileReplace(const std::string& path, const void* data, size_t size, bool ownerOnly,
                     std::string* why) {
  std::string temp = path + ".XXXXXX";
  // mkstemp creates the file 0600 and never follows an existing name.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    if (why) *why = Reason("Cannot create", path, errno);
    return false;
  }
  if (!ownerOnly) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (why) *why = Reason("Cannot write", path, err);
  }
  return ok;
}
