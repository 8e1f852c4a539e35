// The host's own Ymodem and Ymodem-G, both directions: state machines fed the caller's
// bytes and the time (host ticks), answering through a callback, so the host's input
// loop drives them and tests run them without a line. The sender takes its start from
// the receiver's first byte ('C' or 'U': every block answered; 'G': streaming); the
// receiver asks with 'C', or 'G' for the streaming kind.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace hostsim {

constexpr uint8_t kYmSoh = 0x01, kYmStx = 0x02, kYmEot = 0x04, kYmAck = 0x06, kYmBs = 0x08,
                  kYmNak = 0x15, kYmCan = 0x18, kYmPad = 0x1A;

// CRC-16 with polynomial 0x1021 and initial value 0, as the blocks carry it.
uint16_t YmodemCrc(const uint8_t* data, size_t n);
// SOH or STX, number, complement, data padded with 0x1A to its size (128 or 1024), CRC.
std::string YmodemFrame(uint8_t number, const std::string& data, size_t size);

// The name a received header may be stored under: the part after the last '/', '\' or
// ':', checked; empty when it must be refused (empty, "." or "..", a leading dot,
// control or non-ASCII bytes, characters a shell or DOS name cannot hold, over 64).
std::string YmodemSafeName(const std::string& headerName);

struct YmodemIo {
  std::function<void(const std::string& bytes)> output;
  // Bytes written but not yet gone towards the caller: the streaming sender waits while
  // there are many. Optional.
  std::function<size_t()> backlog;
};

enum class YmodemOutcome { Running, Done, Aborted };

// What both directions share: the outcome, the time, the files moved.
class HostTransfer {
 public:
  virtual ~HostTransfer() = default;
  virtual void Start(uint64_t now) = 0;
  virtual void Feed(const uint8_t* bytes, size_t n, uint64_t now) = 0;
  virtual void Tick(uint64_t now) = 0;
  // When Tick must be called next (now for more streaming); UINT64_MAX: nothing due.
  virtual uint64_t NextDeadline() const = 0;
  // Whether the caller's XON and XOFF are flow control (true while the host sends).
  virtual bool Sending() const = 0;

  YmodemOutcome Outcome() const { return outcome_; }
  // Why it aborted, in a few words for the caller's screen and the tests.
  const std::string& Reason() const { return reason_; }
  // Names of the files completed, in order.
  const std::vector<std::string>& Completed() const { return completed_; }
  // Data blocks sent or stored so far, over all files.
  int DataBlocks() const { return dataBlocks_; }

 protected:
  explicit HostTransfer(YmodemIo io) : io_(std::move(io)) {}
  void Out(const std::string& bytes);
  // Eight CAN then eight BS, as a cancel goes out; the outcome is Aborted.
  void Abort(const std::string& why);
  // Two CAN in a row from the caller: true on the second.
  bool TakeCan(uint8_t c);

  YmodemIo io_;
  YmodemOutcome outcome_ = YmodemOutcome::Running;
  std::string reason_;
  std::vector<std::string> completed_;
  int dataBlocks_ = 0;
  bool sawCan_ = false;
};

struct YmodemSendFile {
  std::string name;  // as the header carries it (lower case, no folder)
  std::string path;  // where the host reads it
};

struct YmodemSendOptions {
  // Ends a file that is not a multiple of 1024 with 128-byte blocks; false sends a last
  // 1024-byte block padded with 0x1A.
  bool shortTail = true;
  std::set<int> corruptBlocks;  // block numbers within each file damaged once (0: header)
  // Periods of 60 s the first file waits for the receiver's start before giving up.
  int startPeriods = 1;
};

class YmodemSender : public HostTransfer {
 public:
  YmodemSender(std::vector<YmodemSendFile> files, YmodemSendOptions options, YmodemIo io);
  ~YmodemSender() override;
  void Start(uint64_t now) override;
  void Feed(const uint8_t* bytes, size_t n, uint64_t now) override;
  void Tick(uint64_t now) override;
  uint64_t NextDeadline() const override;
  bool Sending() const override { return true; }
  // The caller's XOFF holds the stream until XON.
  void Hold(bool held) { held_ = held; }
  bool Streaming() const { return streaming_; }

 private:
  enum class State { WaitStart, HeaderSent, WaitData, BlockSent, Stream, EotSent };
  void TakeByte(uint8_t c);
  void Timeout();
  bool OpenFile();
  void SendHeader();
  void SendBlock();
  void SendEot();
  void NextBlockOrEot();
  void StreamSome();
  void Retry(void (YmodemSender::*resend)());
  void FileDone();
  void Finish();
  std::string ReadBlock(int64_t offset, size_t size);
  std::string Damaged(std::string frame, int block);

  std::vector<YmodemSendFile> files_;
  YmodemSendOptions options_;
  size_t fileIndex_ = 0;
  int fd_ = -1;
  int64_t fileSize_ = 0;
  int64_t offset_ = 0;     // file offset of the block in flight
  size_t blockSize_ = 0;   // its data size
  int block_ = 0;          // its number within the file (0: header)
  bool closing_ = false;   // the header in flight is the batch's empty one
  std::set<int> damaged_;  // blocks of this file already damaged
  State state_ = State::WaitStart;
  bool streaming_ = false;
  bool held_ = false;
  int tries_ = 0;
  int startWaits_ = 0;
  uint64_t now_ = 0, deadline_ = UINT64_MAX;
};

struct YmodemReceiveOptions {
  std::string folder;          // where received files go; never outside it
  bool streaming = false;      // ask with 'G': no answers, the first bad block aborts
  uint64_t firstAskDelay = 0;  // ticks before the first ask
};

class YmodemReceiver : public HostTransfer {
 public:
  YmodemReceiver(YmodemReceiveOptions options, YmodemIo io);
  ~YmodemReceiver() override;
  void Start(uint64_t now) override;
  void Feed(const uint8_t* bytes, size_t n, uint64_t now) override;
  void Tick(uint64_t now) override;
  uint64_t NextDeadline() const override {
    return outcome_ == YmodemOutcome::Running ? deadline_ : UINT64_MAX;
  }
  bool Sending() const override { return false; }

 private:
  void TakeByte(uint8_t c);
  void TakeFrame();
  void TakeHeader(const std::string& data);
  void TakeData(uint8_t number, const std::string& data);
  void TakeEot();
  void Ask();
  void Bad(const std::string& why);
  void Fail(const std::string& why);
  void Answer(uint8_t c);
  bool OpenFolder();
  void RemovePartial();

  YmodemReceiveOptions options_;
  std::string frame_;  // the frame being assembled, from its SOH or STX
  size_t frameSize_ = 0;
  bool inFile_ = false;   // a header was taken, its EOT has not come
  bool purging_ = false;  // after a bad block: bytes are dropped until the line is quiet
  int dirFd_ = -1;
  int fd_ = -1;
  std::string name_;
  int64_t size_ = -1;  // from the header; -1 when it gave none
  int64_t written_ = 0;
  uint8_t expected_ = 0;  // block number wanted next
  int errors_ = 0;        // since the last good block
  int asks_ = 0;
  uint64_t now_ = 0, deadline_ = UINT64_MAX;
};

}  // namespace hostsim
