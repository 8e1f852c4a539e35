// The host sends a batch by Zmodem: kZrqinit, then for each file kZfile, the data from
// where the receiver asks, kZeof; then kZfin and "OO".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostsim/HostSimZmodem.h"

namespace hostsim {
namespace {

constexpr size_t kStreamBacklog = 64 * 1024;
constexpr size_t kBlock = 1024;

}  // namespace

ZmodemHostSender::ZmodemHostSender(std::vector<YmodemSendFile> files, ZmodemHostOptions options,
                                   YmodemIo io)
    : HostTransfer(std::move(io)), files_(std::move(files)), options_(std::move(options)) {}

ZmodemHostSender::~ZmodemHostSender() {
  if (fd_ >= 0) close(fd_);
}

void ZmodemHostSender::Start(uint64_t now) {
  now_ = now;
  Out("rz\r" + wire_.Hex(kZrqinit, 0));
  deadline_ = now_ + kZmodemHostAnswerTicks;
}

void ZmodemHostSender::Feed(const uint8_t* bytes, size_t n, uint64_t now) {
  now_ = std::max(now_, now);
  wire_.Take(bytes, n);
  if (wire_.Cancelled()) {
    outcome_ = YmodemOutcome::Aborted;
    reason_ = "cancelled by the receiver";
    return;
  }
  ZmodemHostFrame f;
  while (outcome_ == YmodemOutcome::Running && wire_.NextHeader(&f)) {
    if (!f.bad) Frame(f);
  }
  // Headers come first, so a kZrpos among these bytes moves offset_ before more data is read.
  if (state_ == State::Streaming) StreamSome();
}

void ZmodemHostSender::Frame(const ZmodemHostFrame& f) {
  switch (f.type) {
    // The same header means "ready" at the start and "file taken" after kZeof. In the other states
    // it is ignored, since acting on a repeat would pass over a file.
    case kZrinit:
      if (state_ == State::Init) {
        wire_.wide = (f.f0 & 0x20) != 0;
        NextFile();
      } else if (state_ == State::EofSent) {
        completed_.push_back(files_[next_ - 1].name);
        NextFile();
      }
      return;
    case kZrpos:
      // Also valid after kZeof: the file stays open until NextFile(), so the receiver can still go
      // back.
      if (state_ == State::FileSent || state_ == State::Streaming || state_ == State::EofSent) {
        offset_ = f.arg;
        Out(wire_.Bin(kZdata, f.arg));
        state_ = State::Streaming;
        tries_ = 0;
      }
      return;
    case kZskip:
      if (state_ != State::Init && state_ != State::FinSent) NextFile();
      return;
    case kZfin:
      if (state_ == State::FinSent) {
        Out("OO");
        outcome_ = YmodemOutcome::Done;
      }
      return;
    case kZabort:
    case kZferr:
      Abort("the receiver gave up");
      return;
    default:
      return;
  }
}

// Advances next_ as it takes a file, so between calls the current one is files_[next_ - 1].
void ZmodemHostSender::NextFile() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  tries_ = 0;
  deadline_ = now_ + kZmodemHostAnswerTicks;
  if (next_ >= files_.size()) {
    Out(wire_.Hex(kZfin, 0));
    state_ = State::FinSent;
    return;
  }
  const YmodemSendFile& file = files_[next_++];
  fd_ = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    Abort("cannot read " + file.name);
    return;
  }
  size_ = st.st_size;
  subpacket_ = 0;
  damaged_.clear();
  // next_ already counts this file, hence the + 1. The first of three files, A.TXT of 1500 bytes,
  // gives "A.TXT", NUL, "1500 0 0 0 3", NUL.
  const std::string info = file.name + '\0' + std::to_string(size_) + " " + std::to_string(0) +
                           " 0 0 " + std::to_string(files_.size() - next_ + 1) + '\0';
  Out(wire_.Bin(kZfile, 1u << 24) + wire_.Sub(info, 'k'));
  state_ = State::FileSent;
}

// Continues the frame opened by the kZdata header that answered kZrpos. 'i' means more follows
// with no answer awaited, 'h' ends the frame. A file of 2500 bytes goes as 1024 'i', 1024 'i', 452
// 'h', then kZeof at 2500; an empty one as a single empty 'h' subpacket and kZeof at 0.
void ZmodemHostSender::StreamSome() {
  size_t sent = 0;
  while (outcome_ == YmodemOutcome::Running && state_ == State::Streaming &&
         sent < kStreamBacklog && !(io_.backlog && io_.backlog() >= kStreamBacklog)) {
    std::string data(kBlock, '\0');
    const ssize_t n = pread(fd_, data.data(), kBlock, off_t(offset_));
    if (n < 0) {
      Abort("cannot read " + files_[next_ - 1].name);
      return;
    }
    data.resize(size_t(n));
    const bool last = offset_ + n >= size_;
    ++subpacket_;
    ++dataBlocks_;
    std::string sub = wire_.Sub(data, last ? 'h' : 'i');
    // subpacket_ keeps counting through resends, so with only 2 listed the second subpacket is
    // damaged and its repeat goes out whole under a later number.
    if (options_.corruptSubpackets.count(subpacket_) && damaged_.insert(subpacket_).second &&
        !sub.empty()) {
      // A bit flipped on the way: the check fails at the receiver.
      const size_t at = sub[0] == 0x18 ? sub.size() - 1 : 0;
      // A leading 0x18 is Zmodem's escape byte; the last byte is changed instead, so that the
      // escape stays intact.
      sub[at] = char(sub[at] ^ 0x01);
    }
    Out(sub);
    sent += sub.size();
    offset_ += n;
    if (last) {
      Out(wire_.Bin(kZeof, uint32_t(offset_)));
      state_ = State::EofSent;
      deadline_ = now_ + kZmodemHostAnswerTicks;
    }
  }
}

void ZmodemHostSender::Tick(uint64_t now) {
  now_ = std::max(now_, now);
  if (outcome_ != YmodemOutcome::Running) return;
  if (state_ == State::Streaming) {
    StreamSome();
  } else if (now_ >= deadline_) {
    Timeout();
  }
}

// While streaming the next call is due at once, unless the backlog is full: then no time is given,
// since a call would send nothing.
uint64_t ZmodemHostSender::NextDeadline() const {
  if (outcome_ != YmodemOutcome::Running) return UINT64_MAX;
  if (state_ != State::Streaming) return deadline_;
  if (io_.backlog && io_.backlog() >= kStreamBacklog) return UINT64_MAX;
  return now_;
}

void ZmodemHostSender::Timeout() {
  deadline_ = now_ + kZmodemHostAnswerTicks;
  if (++tries_ > kZmodemHostTries) {
    if (state_ == State::FinSent) {
      outcome_ = YmodemOutcome::Done;  // every file went; only the goodbye is missing
    } else {
      Abort("no answer from the receiver");
    }
    return;
  }
  switch (state_) {
    case State::Init:
      Out(wire_.Hex(kZrqinit, 0));
      return;
    case State::FileSent: {
      // Stepping next_ back makes NextFile() open and announce the same file again. It also zeroes
      // tries_, so the count is put back; otherwise a silent receiver would be asked forever.
      const int tries = tries_;
      --next_;
      NextFile();
      tries_ = tries;
      return;
    }
    case State::EofSent:
      Out(wire_.Bin(kZeof, uint32_t(offset_)));
      return;
    case State::FinSent:
      Out(wire_.Hex(kZfin, 0));
      return;
    case State::Streaming:
      return;
  }
}

}  // namespace hostsim
