// The host receives a batch into its upload folder: asks, takes each header, its blocks
// and EOT, until the empty header. A file is created only new, by a checked name, and an
// unfinished one is removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "hostsim/HostSimYmodem.h"

namespace hostsim {
namespace {

constexpr uint64_t kAskTicks = 54;     // 3 s between asks for a header
constexpr uint64_t kFrameTicks = 91;   // 5 s of silence inside a block
constexpr uint64_t kBlockTicks = 182;  // 10 s for the next block
constexpr uint64_t kPurgeTicks = 9;    // quiet that ends the bytes of a bad block
constexpr int kFirstAsks = 40;         // about two minutes for a sender to start
constexpr int kLaterAsks = 10;
constexpr int kErrors = 10;  // bad blocks in a row before the host gives up

}  // namespace

YmodemReceiver::YmodemReceiver(YmodemReceiveOptions options, YmodemIo io)
    : HostTransfer(std::move(io)), options_(std::move(options)) {}

YmodemReceiver::~YmodemReceiver() {
  if (inFile_) RemovePartial();
  if (dirFd_ >= 0) close(dirFd_);
}

void YmodemReceiver::Start(uint64_t now) {
  now_ = now;
  if (options_.firstAskDelay > 0) {
    deadline_ = now + options_.firstAskDelay;
  } else {
    Ask();
  }
}

void YmodemReceiver::Feed(const uint8_t* bytes, size_t n, uint64_t now) {
  now_ = std::max(now_, now);
  size_t i = 0;
  while (i < n && outcome_ == YmodemOutcome::Running) {
    if (purging_) {
      deadline_ = now_ + kPurgeTicks;
      return;
    }
    if (!frame_.empty()) {
      size_t take = std::min(n - i, frameSize_ - frame_.size());
      frame_.append(reinterpret_cast<const char*>(bytes + i), take);
      i += take;
      deadline_ = now_ + kFrameTicks;
      if (frame_.size() == frameSize_) TakeFrame();
      continue;
    }
    TakeByte(bytes[i++]);
  }
}

void YmodemReceiver::Tick(uint64_t now) {
  now_ = std::max(now_, now);
  if (outcome_ != YmodemOutcome::Running || now_ < deadline_) return;
  if (purging_) {
    purging_ = false;
    Answer(kYmNak);
    deadline_ = now_ + kBlockTicks;
  } else if (!frame_.empty()) {
    Bad("short block");
  } else if (!inFile_) {
    Ask();
  } else if (options_.streaming || ++errors_ >= kErrors) {
    Fail("no block in time");
  } else {
    Answer(kYmNak);
    deadline_ = now_ + kBlockTicks;
  }
}

void YmodemReceiver::TakeByte(uint8_t c) {
  if (TakeCan(c)) {
    if (inFile_) RemovePartial();
    outcome_ = YmodemOutcome::Aborted;
    reason_ = "cancelled by the sender";
    return;
  }
  if (c == kYmSoh || c == kYmStx) {
    frame_.assign(1, char(c));
    frameSize_ = c == kYmSoh ? 133 : 1029;
    deadline_ = now_ + kFrameTicks;
  } else if (c == kYmEot) {
    TakeEot();
  }
  // Anything else between blocks (the CR after a command, line noise) is passed over.
}

void YmodemReceiver::TakeFrame() {
  std::string frame;
  frame.swap(frame_);
  const auto* b = reinterpret_cast<const uint8_t*>(frame.data());
  if (uint8_t(b[1] + b[2]) != 0xFF) {
    Bad("bad block number");
    return;
  }
  if (YmodemCrc(b + 3, frame.size() - 3) != 0) {
    Bad("CRC error");
    return;
  }
  std::string data = frame.substr(3, frame.size() - 5);
  if (!inFile_) {
    if (b[1] != 0) {
      Fail("a block came before its header");
      return;
    }
    TakeHeader(data);
  } else if (b[1] == 0 && expected_ == 1) {
    // The header again: its answer was lost.
    Answer(kYmAck);
    Answer(options_.streaming ? 'G' : 'C');
  } else {
    TakeData(b[1], data);
  }
}

bool YmodemReceiver::OpenFolder() {
  if (dirFd_ >= 0) return true;
  mkdir(options_.folder.c_str(), 0755);
  dirFd_ = open(options_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dirFd_ >= 0;
}

void YmodemReceiver::TakeHeader(const std::string& data) {
  size_t nul = data.find('\0');
  std::string name = data.substr(0, nul);
  if (name.empty()) {
    Answer(kYmAck);
    outcome_ = YmodemOutcome::Done;
    return;
  }
  std::string safe = YmodemSafeName(name);
  if (safe.empty()) {
    Fail("refused name");
    return;
  }
  size_ = -1;
  if (nul != std::string::npos && nul + 1 < data.size() &&
      std::isdigit(static_cast<unsigned char>(data[nul + 1])))
    size_ = std::strtoll(data.c_str() + nul + 1, nullptr, 10);
  if (!OpenFolder()) {
    Fail("no upload folder");
    return;
  }
  fd_ = openat(dirFd_, safe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Fail(errno == EEXIST ? "file exists" : "cannot create");
    return;
  }
  name_ = safe;
  inFile_ = true;
  expected_ = 1;
  written_ = 0;
  errors_ = 0;
  Answer(kYmAck);
  Answer(options_.streaming ? 'G' : 'C');
  deadline_ = now_ + kBlockTicks;
}

void YmodemReceiver::TakeData(uint8_t number, const std::string& data) {
  if (number == uint8_t(expected_ - 1) && !options_.streaming) {
    Answer(kYmAck);  // a repeat after a lost ACK: answered, not stored
    deadline_ = now_ + kBlockTicks;
    return;
  }
  if (number != expected_) {
    Fail("blocks out of order");
    return;
  }
  size_t keep = data.size();
  if (size_ >= 0) keep = size_t(std::clamp<int64_t>(size_ - written_, 0, int64_t(keep)));
  size_t done = 0;
  while (done < keep) {
    ssize_t n = write(fd_, data.data() + done, keep - done);
    if (n <= 0) {
      Fail("cannot write");
      return;
    }
    done += size_t(n);
  }
  written_ += int64_t(keep);
  ++expected_;
  ++dataBlocks_;
  errors_ = 0;
  if (!options_.streaming) Answer(kYmAck);
  deadline_ = now_ + kBlockTicks;
}

void YmodemReceiver::TakeEot() {
  if (!inFile_) {
    Answer(kYmAck);  // the EOT again: its ACK was lost
    return;
  }
  if (size_ >= 0 && written_ < size_) {
    Fail("file shorter than its header said");
    return;
  }
  close(fd_);
  fd_ = -1;
  inFile_ = false;
  completed_.push_back(name_);
  Answer(kYmAck);
  asks_ = 0;
  Ask();
}

void YmodemReceiver::Ask() {
  if (++asks_ > (completed_.empty() ? kFirstAsks : kLaterAsks)) {
    Fail("no sender");
    return;
  }
  Answer(options_.streaming ? 'G' : 'C');
  deadline_ = now_ + kAskTicks;
}

void YmodemReceiver::Bad(const std::string& why) {
  frame_.clear();
  // A stream is never repeated: its first bad block ends the transfer.
  if (options_.streaming || ++errors_ >= kErrors) {
    Fail(why);
    return;
  }
  purging_ = true;
  deadline_ = now_ + kPurgeTicks;
}

void YmodemReceiver::RemovePartial() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (dirFd_ >= 0 && !name_.empty()) unlinkat(dirFd_, name_.c_str(), 0);
  inFile_ = false;
}

void YmodemReceiver::Fail(const std::string& why) {
  if (inFile_) RemovePartial();
  Abort(why);
}

void YmodemReceiver::Answer(uint8_t c) {
  Out(std::string(1, char(c)));
}

}  // namespace hostsim
