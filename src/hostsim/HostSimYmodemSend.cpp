// The host sends a batch: header, data blocks, EOT for each file, then the empty header.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "hostsim/HostSimYmodem.h"

namespace hostsim {
namespace {

constexpr uint64_t kStartTicks = 1092;  // 60 s for the receiver's first byte
constexpr uint64_t kAnswerTicks = 182;  // 10 s for an answer to a block or an EOT
constexpr int kTries = 10;              // sends of one block before the host gives up
constexpr int kLaterStartTries = 6;     // waits for the next file's start byte
// This limits both the bytes waiting in the output and the bytes one StreamSome call adds.
constexpr size_t kStreamBacklog = 64 * 1024;

bool AsksForData(uint8_t c) {
  return c == 'C' || c == 'U' || c == 'G';
}

}  // namespace

YmodemSender::YmodemSender(std::vector<YmodemSendFile> files, YmodemSendOptions options,
                           YmodemIo io)
    : HostTransfer(std::move(io)), files_(std::move(files)), options_(std::move(options)) {}

YmodemSender::~YmodemSender() {
  if (fd_ >= 0) close(fd_);
}

void YmodemSender::Start(uint64_t now) {
  now_ = now;
  state_ = State::WaitStart;
  deadline_ = now + kStartTicks;
}

void YmodemSender::Feed(const uint8_t* bytes, size_t n, uint64_t now) {
  now_ = std::max(now_, now);
  for (size_t i = 0; i < n && outcome_ == YmodemOutcome::Running; ++i) TakeByte(bytes[i]);
  // Streaming starts here as soon as a start byte has switched the state, without waiting for the
  // next Tick.
  if (outcome_ == YmodemOutcome::Running && state_ == State::Stream) StreamSome();
}

void YmodemSender::Tick(uint64_t now) {
  now_ = std::max(now_, now);
  if (outcome_ != YmodemOutcome::Running) return;
  if (state_ == State::Stream) {
    StreamSome();
  } else if (now_ >= deadline_) {
    Timeout();
  }
}

uint64_t YmodemSender::NextDeadline() const {
  if (outcome_ != YmodemOutcome::Running) return UINT64_MAX;
  if (state_ != State::Stream) return deadline_;
  // While the stream is held or the backlog is full, no time is due, so the driver must ask again
  // after an XON or once the output drains.
  if (held_ || (io_.backlog && io_.backlog() >= kStreamBacklog)) return UINT64_MAX;
  return now_;
}

void YmodemSender::TakeByte(uint8_t c) {
  if (TakeCan(c)) {
    outcome_ = YmodemOutcome::Aborted;
    reason_ = "cancelled by the receiver";
    return;
  }
  switch (state_) {
    case State::WaitStart:
      if (!AsksForData(c)) return;
      // The first file's start byte settles the mode for the whole batch; a different letter
      // before a later file does not change it.
      if (fileIndex_ == 0 && fd_ < 0) streaming_ = c == 'G';
      tries_ = 0;
      SendHeader();
      return;
    case State::HeaderSent:
      if (c == kYmAck) {
        if (closing_) {
          Finish();
          return;
        }
        tries_ = 0;
        state_ = State::WaitData;
        deadline_ = now_ + kAnswerTicks;
      } else if (c == kYmNak || AsksForData(c)) {
        Retry(&YmodemSender::SendHeader);  // the header did not arrive whole
      }
      return;
    case State::WaitData:
      if (!AsksForData(c)) return;
      tries_ = 0;
      NextBlockOrEot();
      return;
    case State::BlockSent:
      if (c == kYmAck) {
        tries_ = 0;
        // An answered block counts once its ACK arrives, so repeats are not counted; StreamSome
        // counts blocks as they go out.
        ++dataBlocks_;
        NextBlockOrEot();
      } else if (c == kYmNak || (block_ == 1 && AsksForData(c))) {
        Retry(&YmodemSender::SendBlock);
      }
      return;
    case State::Stream:
      return;  // only a cancel stops the stream
    case State::EotSent:
      if (c == kYmAck) {
        FileDone();
      } else if (c == kYmNak) {
        Retry(&YmodemSender::SendEot);
      }
      return;
  }
}

void YmodemSender::Timeout() {
  switch (state_) {
    case State::WaitStart:
      // With startPeriods at 3, the first two timeouts renew the wait and the third aborts, after
      // 180 s. Later files get six waits of 10 s instead.
      if (fileIndex_ == 0 && ++startWaits_ < options_.startPeriods) {
        deadline_ = now_ + kStartTicks;
      } else if (fileIndex_ == 0 || ++tries_ >= kLaterStartTries) {
        Abort("no receiver");
      } else {
        deadline_ = now_ + kAnswerTicks;
      }
      return;
    case State::HeaderSent:
      if (closing_ && tries_ + 1 >= kTries) {
        Finish();  // every file arrived; only the batch's end went unanswered
        return;
      }
      Retry(&YmodemSender::SendHeader);
      return;
    case State::WaitData:
      // No start byte after the header's ACK: the receiver may be waiting for block 1.
      if (++tries_ >= kTries) {
        Abort("no answer");
        return;
      }
      NextBlockOrEot();
      return;
    case State::BlockSent:
      Retry(&YmodemSender::SendBlock);
      return;
    case State::EotSent:
      Retry(&YmodemSender::SendEot);
      return;
    case State::Stream:
      return;
  }
}

void YmodemSender::Retry(void (YmodemSender::*resend)()) {
  // The first send is not counted, so nine repeats follow it and the tenth failure aborts.
  // Timeouts and NAKs share the count, which an ACK resets.
  if (++tries_ >= kTries) {
    Abort("no answer");
    return;
  }
  (this->*resend)();
}

// Type and size are read from the open descriptor, so they belong to the file that will be sent.
// If the check fails after the open, the descriptor stays in fd_ for the destructor to close.
bool YmodemSender::OpenFile() {
  const YmodemSendFile& f = files_[fileIndex_];
  fd_ = open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  fileSize_ = st.st_size;
  offset_ = 0;
  blockSize_ = 0;
  block_ = 0;
  damaged_.clear();
  return true;
}

void YmodemSender::SendHeader() {
  std::string data;
  closing_ = fileIndex_ >= files_.size();
  if (!closing_) {
    // A repeated header finds the file already open and keeps its state, including the record of
    // blocks already damaged.
    if (fd_ < 0 && !OpenFile()) {
      Abort("cannot read " + files_[fileIndex_].name);
      return;
    }
    // The size follows the name's NUL as decimal digits, so the receiver can drop the padding of
    // the last block. The batch's closing header leaves all 128 bytes zero.
    data = files_[fileIndex_].name + '\0' + std::to_string(fileSize_) + '\0';
  }
  data.resize(128, '\0');
  std::string frame = YmodemFrame(0, data, 128);
  Out(closing_ ? frame : Damaged(frame, 0));
  state_ = State::HeaderSent;
  deadline_ = now_ + kAnswerTicks;
}

// The offset moves here and not in SendBlock, so a retry sends the same block again. A file of
// 2500 bytes goes as two blocks of 1024 and, with shortTail, four of 128 for the last 452 bytes.
// The offset then stands at 2560, past the end, which is why a negative remainder also leads to
// EOT. An empty file gets its EOT straight after the header.
void YmodemSender::NextBlockOrEot() {
  if (block_ > 0) offset_ += int64_t(blockSize_);
  int64_t left = fileSize_ - offset_;
  if (left <= 0) {
    SendEot();
    return;
  }
  ++block_;
  blockSize_ = (!options_.shortTail || left >= 1024) ? 1024 : 128;
  if (streaming_) {
    state_ = State::Stream;  // Feed and Tick stream the blocks
  } else {
    SendBlock();
  }
}

// An empty result means failure, including a file that has shrunk since it was opened; callers ask
// only while bytes are left, so it cannot mean the end. A short tail comes back unpadded and
// YmodemFrame fills it.
std::string YmodemSender::ReadBlock(int64_t offset, size_t size) {
  std::string data(size, '\0');
  size_t want = size_t(std::min<int64_t>(int64_t(size), fileSize_ - offset));
  size_t got = 0;
  while (got < want) {
    ssize_t n = pread(fd_, data.data() + got, want - got, off_t(offset + int64_t(got)));
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got < want) return "";
  data.resize(want);
  return data;
}

void YmodemSender::SendBlock() {
  std::string data = ReadBlock(offset_, blockSize_);
  if (data.empty()) {
    Abort("cannot read " + files_[fileIndex_].name);
    return;
  }
  // The number on the line wraps, so block 256 goes out as 0, while block_ keeps the full count
  // for picking blocks to damage.
  Out(Damaged(YmodemFrame(uint8_t(block_), data, blockSize_), block_));
  state_ = State::BlockSent;
  deadline_ = now_ + kAnswerTicks;
}

// One call sends a limited share, 64 frames of 1029 bytes at most, so the driver can handle input
// in between; NextDeadline then asks for another call at once.
void YmodemSender::StreamSome() {
  size_t sent = 0;
  while (outcome_ == YmodemOutcome::Running && state_ == State::Stream && !held_ &&
         sent < kStreamBacklog && !(io_.backlog && io_.backlog() >= kStreamBacklog)) {
    std::string data = ReadBlock(offset_, blockSize_);
    if (data.empty()) {
      Abort("cannot read " + files_[fileIndex_].name);
      return;
    }
    std::string frame = Damaged(YmodemFrame(uint8_t(block_), data, blockSize_), block_);
    sent += frame.size();
    Out(frame);
    ++dataBlocks_;
    NextBlockOrEot();  // the next block stays in Stream; the last one's EOT leaves it
  }
}

void YmodemSender::SendEot() {
  Out(std::string(1, char(kYmEot)));
  state_ = State::EotSent;
  deadline_ = now_ + kAnswerTicks;
}

void YmodemSender::FileDone() {
  completed_.push_back(files_[fileIndex_].name);
  close(fd_);
  // The cleared descriptor makes SendHeader open the next file. After the last file, the
  // receiver's next start byte brings the closing header instead.
  fd_ = -1;
  ++fileIndex_;
  tries_ = 0;
  state_ = State::WaitStart;
  deadline_ = now_ + kAnswerTicks;
}

void YmodemSender::Finish() {
  outcome_ = YmodemOutcome::Done;
}

std::string YmodemSender::Damaged(std::string frame, int block) {
  if (!options_.corruptBlocks.count(block) || damaged_.count(block)) return frame;
  damaged_.insert(block);
  // The CRC is already in the frame, so changing one byte in the middle of the data (index 67 of
  // 133, or 515 of 1029) makes the receiver's check fail. The block is noted first, so its repeat
  // goes out unchanged.
  frame[3 + (frame.size() - 5) / 2] ^= 0x5A;
  return frame;
}

}  // namespace hostsim
