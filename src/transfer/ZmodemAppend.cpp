// A resumed receive appends to the partial file the user chose to resume: never through a
// link, only to a regular file. What came stays when the transfer breaks again (every byte
// of it passed its CRC), so the next try resumes from there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "transfer/ZmodemEngine.h"

namespace {

class AppendSink final : public TransferSink {
 public:
  AppendSink(int fd, int64_t size, std::string path)
      : fd_(fd), size_(size), path_(std::move(path)) {}
  ~AppendSink() override { SinkDiscard(); }

  bool SinkWrite(const uint8_t* bytes, size_t size) override {
    while (size > 0) {
      const ssize_t n = fd_ < 0 ? -1 : write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
      size_ += n;
    }
    return true;
  }
  int64_t SinkSize() const override { return size_; }
  bool SinkTruncate(int64_t size) override {
    if (fd_ < 0 || ftruncate(fd_, size) != 0) return false;
    size_ = size;
    return true;
  }
  void SinkSetTime(int64_t unixSeconds) override { time_ = unixSeconds; }
  bool SinkCommit(bool) override {
    if (fd_ < 0) return false;
    if (time_ > 0) {
      const timespec times[2] = {{time_, 0}, {time_, 0}};
      futimens(fd_, times);
    }
    const bool ok = fsync(fd_) == 0;
    return close(std::exchange(fd_, -1)) == 0 && ok;
  }
  void SinkDiscard() override {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }
  const std::string& SinkPath() const override { return path_; }

 private:
  int fd_;
  int64_t size_;
  int64_t time_ = 0;
  std::string path_;
};

}  // namespace

std::unique_ptr<TransferSink> ZmodemEngine::ZmodemOpenAppend(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<AppendSink>(fd, st.st_size, path);
}
