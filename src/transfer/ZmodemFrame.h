// The Zmodem wire format, free of I/O: the frame types and flags, the two CRCs, ZDLE
// escaping, hex and binary headers, data subpackets, and a reader that turns received
// bytes into headers and subpackets. Shared by the receiving and the sending side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zmodem {

constexpr uint8_t kPad = '*';
constexpr uint8_t kDle = 0x18;  // ZDLE, also CAN
constexpr uint8_t kBin16 = 'A';
constexpr uint8_t kHex = 'B';
constexpr uint8_t kBin32 = 'C';
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

enum FrameType : uint8_t {
  ZRQINIT = 0,
  ZRINIT = 1,
  ZSINIT = 2,
  ZACK = 3,
  ZFILE = 4,
  ZSKIP = 5,
  ZNAK = 6,
  ZABORT = 7,
  ZFIN = 8,
  ZRPOS = 9,
  ZDATA = 10,
  ZEOF = 11,
  ZFERR = 12,
  ZCRC = 13,
  ZCHALLENGE = 14,
  ZCOMPL = 15,
  ZCAN = 16,
  ZFREECNT = 17,
  ZCOMMAND = 18,
  ZSTDERR = 19,
};

// How a data subpacket ends: whether more follow and whether an answer is wanted.
enum SubpacketEnd : uint8_t {
  ZCRCE = 'h',  // frame ends, no answer
  ZCRCG = 'i',  // more follow, no answer
  ZCRCQ = 'j',  // more follow, ZACK wanted
  ZCRCW = 'k',  // frame ends, ZACK wanted
};

// ZRINIT capability bits (byte ZF0).
constexpr uint8_t kCanFdx = 0x01;
constexpr uint8_t kCanOvio = 0x02;
constexpr uint8_t kCanFc32 = 0x20;
constexpr uint8_t kEscCtl = 0x40;
// ZSINIT flag: the sender wants control characters escaped.
constexpr uint8_t kSinitEscCtl = 0x40;

// The largest subpacket accepted (hosts often send 8 KiB ones).
constexpr size_t kMaxSubpacket = 8192;

uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t length);
// The IEEE CRC-32 as the wire carries it: start with 0, feed pieces, compare.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t length);

enum class HeaderFormat { Hex, Bin16, Bin32 };

struct Header {
  HeaderFormat format = HeaderFormat::Hex;
  uint8_t type = 0;
  uint8_t data[4] = {};  // ZP0..ZP3; flags are ZF0 = data[3] .. ZF3 = data[0]

  uint32_t Position() const;
  static Header At(uint8_t type, uint32_t position, HeaderFormat format = HeaderFormat::Hex);
  static Header Flags(uint8_t type, uint8_t f0, uint8_t f1 = 0,
                      HeaderFormat format = HeaderFormat::Hex);
};

// Escapes for the wire: ZDLE, DLE, XON, XOFF in both parities, CR after '@', and every
// control character when `escapeControls`.
class Escaper {
 public:
  bool escapeControls = false;
  void Put(uint8_t c, std::vector<uint8_t>& out);
  void Put(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out);

 private:
  bool Needs(uint8_t c) const;
  uint8_t last_ = 0;
};

void EncodeHeader(const Header& header, Escaper& escaper, std::vector<uint8_t>& out);
// One subpacket: the escaped data, ZDLE and `end`, the CRC of the header's format; XON
// after a ZCRCW, as receivers that paused for it expect.
void EncodeSubpacket(const uint8_t* data, size_t length, SubpacketEnd end, bool crc32,
                     Escaper& escaper, std::vector<uint8_t>& out);

// What the reader found in the bytes it was given.
struct ReadEvent {
  enum Kind {
    GotHeader,     // header holds a header whose CRC matched
    BadHeader,     // a header that failed its CRC or was cut
    GotSubpacket,  // data holds a subpacket whose CRC matched, end its kind
    BadSubpacket,  // a subpacket that failed its CRC, was malformed or too long
    Cancelled,     // five CANs in a row
  } kind;
  Header header;
  std::vector<uint8_t> data;
  SubpacketEnd end = ZCRCE;
};

// Turns received bytes into events, any input accepted. After a header of a frame with
// data (ZFILE, ZDATA, ZSINIT, ZCOMMAND) it reads subpackets until one ends the frame or
// fails; a bad header or subpacket sends it back to hunting for a header.
class FrameReader {
 public:
  // Feeds bytes up to and including the first that completes an event (appended to
  // `events`); returns how many were taken. Bytes outside any frame are counted as noise
  // and kept (the first 4 KiB) until taken.
  size_t Feed(const uint8_t* bytes, size_t length, std::vector<ReadEvent>& events);
  // Drops any frame in progress and hunts for the next header.
  void Hunt();
  size_t noiseCount = 0;
  std::string TakeNoise();

 private:
  enum class State { Hunt, Pad, Dle, Header, HexEnd, Data };
  void Byte(uint8_t c, std::vector<ReadEvent>& events);
  void HeaderByte(uint8_t c, std::vector<ReadEvent>& events);
  void DataByte(uint8_t c, std::vector<ReadEvent>& events);
  void EndHeader(std::vector<ReadEvent>& events);
  void EndSubpacket(std::vector<ReadEvent>& events);
  void Fail(ReadEvent::Kind kind, std::vector<ReadEvent>& events);

  State state_ = State::Hunt;
  HeaderFormat format_ = HeaderFormat::Hex;
  bool dataCrc32_ = false;
  bool escaped_ = false;      // the byte before was ZDLE
  int cans_ = 0;              // CANs in a row
  int hexHigh_ = -1;          // a hex digit waiting for its pair
  int lineEnd_ = 0;           // CR LF bytes after a hex header seen so far
  std::vector<uint8_t> raw_;  // the unescaped header or subpacket so far
  int endAt_ = -1;            // where the subpacket's end marker sits in raw_
  std::string noise_;
};

}  // namespace zmodem
