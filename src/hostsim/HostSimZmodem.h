// The host's own Zmodem, both directions, written apart from the program's: a sender for
// "SZ -z name..." and a receiver for "RZ -z", each a HostTransfer fed the caller's bytes
// and the host's ticks. Frames are parsed from a buffer of what came, one at a time.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hostsim/HostSimYmodem.h"

namespace hostsim {

// The frame types the host uses, and its waits.
enum ZmodemHostType : uint8_t {
  kZrqinit = 0,
  kZrinit,
  kZsinit,
  kZack,
  kZfile,
  kZskip,
  kZnak,
  kZabort,
  kZfin,
  kZrpos,
  kZdata,
  kZeof,
  kZferr,
};
constexpr uint64_t kZmodemHostAnswerTicks = 182;  // 10 s
constexpr int kZmodemHostTries = 6;

struct ZmodemHostOptions {
  std::set<int> corruptSubpackets;  // subpackets of each file damaged once (1 the first)
  int rposAfter = 0;   // the receiver asks again (ZRPOS) once after this many subpackets
  std::string folder;  // the receiver's folder
};

// One frame from the peer: a header, and for ZFILE/ZDATA/ZSINIT its subpackets.
struct ZmodemHostFrame {
  uint8_t type = 0;
  uint32_t arg = 0;  // the position, or the flags with ZF0 in the top byte
  uint8_t f0 = 0;
  bool bad = false;  // a header or subpacket failed its check
};

// The wire pieces both directions use.
class ZmodemHostWire {
 public:
  std::string Hex(uint8_t type, uint32_t arg) const;
  std::string Bin(uint8_t type, uint32_t arg) const;
  std::string Sub(const std::string& data, uint8_t end) const;
  bool wide = true;  // CRC-32 frames

  // Takes bytes in; Next gives the next whole header (with `data` its subpacket, when one
  // follows, and `end` how it ended). False when more bytes are needed.
  void Take(const uint8_t* bytes, size_t n);
  bool NextHeader(ZmodemHostFrame* frame);
  // The subpacket after a data header: 1 got, 0 more bytes needed, -1 damaged.
  int NextSubpacket(std::string* data, uint8_t* end);
  bool Cancelled() const { return cans_ >= 5; }

 private:
  std::string Escaped(const std::string& raw) const;
  std::string in_;
  size_t at_ = 0;
  bool subWide_ = true;
  int cans_ = 0;
};

class ZmodemHostSender : public HostTransfer {
 public:
  ZmodemHostSender(std::vector<YmodemSendFile> files, ZmodemHostOptions options, YmodemIo io);
  ~ZmodemHostSender() override;
  void Start(uint64_t now) override;
  void Feed(const uint8_t* bytes, size_t n, uint64_t now) override;
  void Tick(uint64_t now) override;
  uint64_t NextDeadline() const override;
  bool Sending() const override { return true; }

 private:
  enum class State { Init, FileSent, Streaming, EofSent, FinSent };
  void Frame(const ZmodemHostFrame& f);
  void NextFile();
  void StreamSome();
  void Timeout();

  std::vector<YmodemSendFile> files_;
  ZmodemHostOptions options_;
  ZmodemHostWire wire_;
  size_t next_ = 0;
  int fd_ = -1;
  int64_t size_ = 0, offset_ = 0;
  int subpacket_ = 0;
  std::set<int> damaged_;
  State state_ = State::Init;
  int tries_ = 0;
  uint64_t now_ = 0, deadline_ = UINT64_MAX;
};

class ZmodemHostReceiver : public HostTransfer {
 public:
  ZmodemHostReceiver(ZmodemHostOptions options, YmodemIo io);
  ~ZmodemHostReceiver() override;
  void Start(uint64_t now) override;
  void Feed(const uint8_t* bytes, size_t n, uint64_t now) override;
  void Tick(uint64_t now) override;
  uint64_t NextDeadline() const override {
    return outcome_ == YmodemOutcome::Running ? deadline_ : UINT64_MAX;
  }
  bool Sending() const override { return false; }

 private:
  void Frame(const ZmodemHostFrame& f);
  void File(const std::string& info);
  void Data(const std::string& data, uint8_t end);
  void AskAgain();
  void Drop();

  ZmodemHostOptions options_;
  ZmodemHostWire wire_;
  int fd_ = -1;
  std::string name_, temp_;
  int64_t size_ = -1, offset_ = 0;
  uint8_t dataOf_ = 0;  // the header whose subpackets come
  bool skipping_ = false;
  bool rposDone_ = false;
  int stored_ = 0;
  int tries_ = 0;
  uint64_t now_ = 0, deadline_ = UINT64_MAX;
};

}  // namespace hostsim
