// The receiving side of Zmodem as a pure component: fed received bytes and the time, it
// answers through a callback and stores files through ZmodemFiles. No I/O, no clock of
// its own; the caller reads the link, calls Tick at Deadline() and stops when Done().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/ZmodemFrame.h"

// A file the sender offers (from its ZFILE header).
struct ZmodemOffer {
  std::string name;   // the safe name part
  int64_t size = -1;  // -1: not given
  int64_t mtime = 0;  // seconds since 1970, 0: not given
  int filesLeft = 0;  // the sender's count, this one included; 0: not given
};

enum class ZmodemStartAction { Receive, Skip, Abort, Ask };

struct ZmodemStart {
  ZmodemStartAction action = ZmodemStartAction::Receive;
  int64_t offset = 0;   // Receive: where the data starts (a resumed file's length)
  std::string message;  // Abort: why
};

// Where received files go.
class ZmodemFiles {
 public:
  virtual ~ZmodemFiles() = default;
  // Ask: the receiver waits for Decide() (the user chooses) and ignores repeats meanwhile.
  virtual ZmodemStart ZmodemBegin(const ZmodemOffer& offer) = 0;
  virtual bool ZmodemWrite(const uint8_t* bytes, size_t length) = 0;
  // The file ends: complete when every byte came (then it is committed), else dropped.
  virtual void ZmodemEnd(bool complete) = 0;
};

enum class ZmodemResult { Running, Completed, Aborted, PeerCancelled };

// Bounds on the exchange, in milliseconds and counts.
struct ZmodemLimits {
  int64_t timeoutMs = 10000;  // silence before asking again
  int startTries = 6;         // ZRINITs with no answer before giving up
  int errorsInRow = 10;       // errors with no progress before giving up
  size_t noiseBytes = 8192;   // bytes outside frames counted as one error
  int64_t finishMs = 2000;    // wait for "OO" after our ZFIN
};

class ZmodemReceiver {
 public:
  using Output = std::function<void(const uint8_t*, size_t)>;
  ZmodemReceiver(ZmodemFiles& files, Output output, ZmodemLimits limits = {});

  void Start(int64_t now);
  void Feed(const uint8_t* bytes, size_t length, int64_t now);
  void Tick(int64_t now);
  // The user gives up: eight CANs, the open file dropped.
  void Cancel(const std::string& message = "Transfer Aborted!");
  // The answer to a ZmodemBegin that returned Ask.
  void Decide(const ZmodemStart& start, int64_t now);

  bool Done() const { return result != ZmodemResult::Running; }
  int64_t Deadline() const { return deadline_; }
  int ErrorsInRow() const { return errorsInRow_; }
  // Bytes that came after the end of the session (the host's text again).
  std::string TakeTrailing();

  ZmodemResult result = ZmodemResult::Running;
  std::string message;
  ZmodemOffer offer;        // the current or last file
  int64_t offset = 0;       // bytes of the current file received
  int64_t startOffset = 0;  // where its data began (resumed files)
  int errors = 0;           // all errors of the session
  int filesDone = 0;        // files received whole
  int fileNumber = 0;       // files offered so far
  bool escapeControls = false;

 private:
  enum class State { Init, Header, Data, Resync, Decide, Finish };
  void Handle(const zmodem::ReadEvent& ev, int64_t now);
  void OnHeader(const zmodem::Header& h, int64_t now);
  void OnFileHeader(const std::vector<uint8_t>& data, int64_t now);
  void OnData(const zmodem::ReadEvent& ev, int64_t now);
  void Begin(const ZmodemStart& start, int64_t now);
  void Error(int64_t now);
  void Abort(const std::string& why, bool sendCans);
  void EndFile(bool complete);
  void Send(uint8_t type, uint32_t position);
  void SendInit();
  void Arm(int64_t now, int64_t ms) { deadline_ = now + ms; }

  ZmodemFiles& files_;
  Output output_;
  ZmodemLimits limits_;
  zmodem::FrameReader reader_;
  zmodem::Escaper escaper_;
  std::vector<zmodem::ReadEvent> events_;
  std::vector<uint8_t> out_;
  State state_ = State::Init;
  bool fileOpen_ = false;
  int tries_ = 0;
  int errorsInRow_ = 0;
  int oSeen_ = 0;
  uint8_t dataFor_ = 0;  // the header whose subpackets are coming
  int64_t deadline_ = 0;
  std::string trailing_;
};

// The safe name of a ZFILE name: the part after the last '/' or '\'; empty when nothing
// usable is left (empty, ".", "..", control characters, more than 255 bytes).
std::string ZmodemSafeName(const std::string& sent);
// Parses a ZFILE subpacket: false when it holds no usable name or an impossible size.
bool ZmodemParseOffer(const std::vector<uint8_t>& data, ZmodemOffer* offer);
