// The sending side of Zmodem as a pure component: fed the receiver's bytes and the time,
// it produces the session's bytes through a callback and reads files through
// ZmodemSource. The caller calls Pump while the link takes more, Tick at Deadline().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/ZmodemFrame.h"
#include "transfer/ZmodemReceive.h"

struct ZmodemSendFile {
  std::string name;  // the name sent (no folder)
  int64_t size = 0;
  int64_t mtime = 0;
};

// The files to send, one open at a time.
class ZmodemSource {
 public:
  virtual ~ZmodemSource() = default;
  // Opens the next file; false when none is left.
  virtual bool ZmodemNext(ZmodemSendFile* file) = 0;
  virtual bool ZmodemSeek(int64_t offset) = 0;
  // Up to `length` bytes of the open file; 0 at its end, -1 on an error.
  virtual long ZmodemRead(uint8_t* bytes, size_t length) = 0;
  // The open file is done with: sent whole, or skipped by the receiver.
  virtual void ZmodemClose(bool sent) = 0;
};

class ZmodemSender {
 public:
  using Output = std::function<void(const uint8_t*, size_t)>;
  ZmodemSender(ZmodemSource& source, Output output, ZmodemLimits limits = {});

  void Start(int64_t now);
  void Feed(const uint8_t* bytes, size_t length, int64_t now);
  void Tick(int64_t now);
  // Sends the next few subpackets when data may flow; false when there is nothing to send
  // until an answer comes.
  bool Pump(int64_t now);
  void Cancel(const std::string& message = "Transfer Aborted!");

  bool Done() const { return result != ZmodemResult::Running; }
  int64_t Deadline() const { return deadline_; }
  int ErrorsInRow() const { return errorsInRow_; }

  ZmodemResult result = ZmodemResult::Running;
  std::string message;
  ZmodemSendFile file;  // the current or last file
  int64_t offset = 0;   // bytes of it sent
  int errors = 0;
  int filesDone = 0;
  int filesSkipped = 0;
  int fileNumber = 0;
  size_t blockSize = 1024;       // data bytes per subpacket
  int64_t window = 256 * 1024;   // bytes sent ahead of the last ZACK
  int64_t ackEvery = 32 * 1024;  // a ZCRCQ this often

 private:
  enum class State { Init, FileSent, Streaming, EofSent, FinSent };
  void Handle(const zmodem::ReadEvent& ev, int64_t now);
  void OnHeader(const zmodem::Header& h, int64_t now);
  void NextFile(int64_t now);
  void SendFileHeader(int64_t now);
  void Restart(uint32_t position, int64_t now);
  void SendEof(int64_t now);
  void Error(int64_t now);
  void Abort(const std::string& why, bool sendCans);
  void SendHeader(const zmodem::Header& h);
  void Flush();
  zmodem::HeaderFormat Binary() const;
  void Arm(int64_t now) { deadline_ = now + limits_.timeoutMs; }

  ZmodemSource& source_;
  Output output_;
  ZmodemLimits limits_;
  zmodem::FrameReader reader_;
  zmodem::Escaper escaper_;
  std::vector<zmodem::ReadEvent> events_;
  std::vector<uint8_t> out_;
  std::vector<uint8_t> block_;
  State state_ = State::Init;
  bool crc32_ = false;
  bool fileOpen_ = false;
  uint32_t receiverBuffer_ = 0;  // 0: the receiver takes a stream
  int64_t acked_ = 0;            // the last position the receiver confirmed
  int64_t sinceAck_ = 0;         // bytes since the last subpacket that asked for a ZACK
  bool waitAck_ = false;         // a ZCRCW went out: nothing more until its ZACK
  int64_t lastRestart_ = -1;
  int tries_ = 0;
  int errorsInRow_ = 0;
  int64_t deadline_ = 0;
};
