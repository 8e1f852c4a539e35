// The files of the seam on the disk. A received file is written to a temporary beside its
// target (".vantrel-part-PID-NAME", created exclusively, owner-only, never through a
// link) and takes its name by a rename that refuses an existing entry, so the folder only
// ever shows complete files under their names.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "transfer/TransferIoSerial.h"
#include "transfer/TransferProtocol.h"

namespace {

constexpr char kTemporaryPrefix[] = ".vantrel-part-";

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Gives `from` the name `to`; without `replace`, only when `to` does not exist.
bool RenameTo(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link also refuses an existing name.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

class DiskSink final : public TransferSink {
 public:
  DiskSink(int fd, std::string temporary, std::string target)
      : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~DiskSink() override { SinkDiscard(); }

  bool SinkWrite(const uint8_t* bytes, size_t size) override {
    if (fd_ < 0 || !WriteAll(fd_, bytes, size)) return false;
    size_ += static_cast<int64_t>(size);
    return true;
  }
  int64_t SinkSize() const override { return size_; }
  bool SinkTruncate(int64_t size) override {
    if (fd_ < 0 || ftruncate(fd_, size) != 0 || lseek(fd_, size, SEEK_SET) < 0) return false;
    size_ = size;
    return true;
  }
  void SinkSetTime(int64_t unixSeconds) override { time_ = unixSeconds; }
  bool SinkCommit(bool replace) override {
    if (fd_ < 0) return false;
    if (time_ > 0) {
      const timespec times[2] = {{time_, 0}, {time_, 0}};
      futimens(fd_, times);
    }
    // Owner-only while partial; whole, the file takes the modes any new file would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    const bool synced = fsync(fd_) == 0;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || !RenameTo(temporary_, target_, replace)) {
      unlink(temporary_.c_str());
      return false;
    }
    committed_ = true;
    return true;
  }
  void SinkDiscard() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!committed_ && !discarded_) unlink(temporary_.c_str());
    discarded_ = true;
  }
  const std::string& SinkPath() const override { return target_; }

 private:
  int fd_;
  std::string temporary_;
  std::string target_;
  int64_t size_ = 0;
  int64_t time_ = 0;
  bool committed_ = false;
  bool discarded_ = false;
};

class DiskSource final : public TransferSource {
 public:
  DiskSource(int fd, int64_t size, int64_t time) : fd_(fd), size_(size), time_(time) {}
  ~DiskSource() override { close(fd_); }
  int SourceRead(uint8_t* bytes, size_t size) override {
    for (;;) {
      const ssize_t n = read(fd_, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<int>(n);
    }
  }
  bool SourceSeek(int64_t offset) override { return lseek(fd_, offset, SEEK_SET) == offset; }
  int64_t SourceSize() const override { return size_; }
  int64_t SourceTime() const override { return time_; }

 private:
  int fd_;
  int64_t size_;
  int64_t time_;
};

class DiskFiles final : public TransferFiles {
 public:
  std::unique_ptr<TransferSink> FilesCreate(const std::string& folder, const std::string& name,
                                            TransferOpenResult* result) override {
    return Create(folder, name, false, result);
  }
  std::unique_ptr<TransferSink> FilesCreateReplacing(const std::string& folder,
                                                     const std::string& name,
                                                     TransferOpenResult* result) override {
    return Create(folder, name, true, result);
  }

  std::unique_ptr<TransferSink> Create(const std::string& folder, const std::string& name,
                                       bool replacing, TransferOpenResult* result) {
    if (!TransferNameValid(name)) {
      *result = TransferOpenResult::InvalidName;
      return nullptr;
    }
    const std::string target = Joined(folder, name);
    struct stat st {};
    // Never over a link, a folder or a device, whatever the user chose.
    if (lstat(target.c_str(), &st) == 0 && (!replacing || !S_ISREG(st.st_mode))) {
      *result = TransferOpenResult::Exists;
      return nullptr;
    }
    const std::string temporary = Joined(folder, TransferTemporaryName(name, getpid()));
    // A temporary of ours left by an earlier try of this run goes first.
    unlink(temporary.c_str());
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      *result = TransferOpenResult::Failed;
      return nullptr;
    }
    *result = TransferOpenResult::Opened;
    return std::make_unique<DiskSink>(fd, temporary, target);
  }

  std::unique_ptr<TransferSource> FilesOpen(const std::string& path) override {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::make_unique<DiskSource>(fd, st.st_size, st.st_mtime);
  }
};

}  // namespace

TransferFiles& TransferDiskFiles() {
  static DiskFiles files;
  return files;
}

std::string TransferTemporaryName(const std::string& name, long pid) {
  return kTemporaryPrefix + std::to_string(pid) + "-" + name;
}

int TransferStaleRemove(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> stale;
  const size_t prefix = std::strlen(kTemporaryPrefix);
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name + prefix, &end, 10);
    if (end == name + prefix || *end != '-') continue;
    // A receive still running in another copy of the program keeps its temporary.
    if (pid > 0 && pid != getpid() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) {
      continue;
    }
    stale.push_back(Joined(folder, name));
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& path : stale) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        unlink(path.c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}
