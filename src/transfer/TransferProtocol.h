// The block protocols' pure parts: the kind table, the block check, the block count, the
// header block and the received name's rules. No I/O: the engine and the tests share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/Kinds.h"

constexpr uint8_t kXferSoh = 0x01;
constexpr uint8_t kXferStx = 0x02;
constexpr uint8_t kXferEot = 0x04;
constexpr uint8_t kXferAck = 0x06;
constexpr uint8_t kXferBs = 0x08;
constexpr uint8_t kXferCr = 0x0D;
constexpr uint8_t kXferNak = 0x15;
constexpr uint8_t kXferCan = 0x18;
constexpr uint8_t kXferPad = 0x1A;

constexpr size_t kPacketSize = 1040;
constexpr int kHeaderFrameSize = 133;
constexpr int kMaxReceivedName = 12;

enum class CheckMode : int16_t { Sum = 0, Crc = 1, None = 2 };

struct TransferKind {
  int16_t number;
  const char* label;
  uint8_t startCharacter;  // what the receiver sends to ask for data
  CheckMode checkMode;
  int16_t ackMode;  // 1 every block answered, 0 streaming
};

// Kinds 1 to 7; any other number (0 before a protocol is first chosen) gives Ymodem, so a
// transfer always has working steps.
const TransferKind& TransferKindFor(int kind);
// The kind number the engine runs for `kind` (0, 1 and unknown numbers run as Ymodem).
int TransferKindEffective(int kind);

struct BlockChecks {
  uint8_t sum;
  uint16_t crc;
};
// The 8-bit sum and the CRC-16/XMODEM (polynomial 0x1021, initial 0) in one pass. Run over
// data and its two CRC bytes, a good block gives crc 0.
BlockChecks BlockCheck(const uint8_t* bytes, size_t length);

struct BlockCountResult {
  int32_t blockCount;
  int32_t tailStartBlock;  // -1: no 128-byte tail
};
// Data blocks of a file of `size` bytes sent with `blockSize`: a 1024-byte file's last
// part goes in 128-byte blocks.
BlockCountResult CountBlocks(int64_t size, int blockSize);

// Builds the 133-byte header frame of `name` (directory parts dropped, lower case) and
// `size` into `frame`; with name nullptr the batch's closing header (all data zero).
void BuildHeaderFrame(const char* name, int64_t size, uint8_t* frame);
// Builds a data frame from packet[3..]: SOH or STX, number, complement, data and the
// check. Returns the frame's length (132, 133 or 1029).
int BuildDataFrame(uint8_t* packet, int blockNumber, int blockSize, CheckMode mode);

// Whether `name` may be a received file's name: not empty, no leading or trailing blank,
// no path, not "." or "..", bytes 0x20 to 0x7E only. Every protocol's names pass here.
bool TransferNameValid(const std::string& name);
// The name of a received header: the data bytes up to the first NUL, only the part after
// the last '\', '/' or ':', blanks trimmed, upper case. Empty when refused: a name
// TransferNameValid refuses, or (then *tooLong) one of more than 12 characters.
std::string ReceivedName(const uint8_t* data, size_t length, bool* tooLong);
// The decimal size that follows the name's NUL; -1 when none is given (no digits, a sign,
// more than 64 bits hold).
int64_t ReceivedSize(const uint8_t* data, size_t length);

// What the transfer window shows of a file under way, each figure as its text.
struct TransferFigures {
  std::string blockNumber, blockCount, bytes, size, cps, percent, elapsed, timeLeft;
};
constexpr char kUnknown[] = "(unknown)";
// `done` bytes of `size` (-1 unknown) in `ticks` clock ticks; block `number` of `count`
// (count 0 with a size unknown). A figure never passes its whole.
TransferFigures TransferFiguresFor(int64_t done, int64_t size, int32_t number, int32_t count,
                                   int64_t ticks);
