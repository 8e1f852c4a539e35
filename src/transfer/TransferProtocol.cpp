/*
 * Turns file names, sizes and block data into frames for the line, reads names and sizes back out
 * of received headers, and works out the figures shown meanwhile. Both frame builders take their
 * check from BlockCheck, which runs on a table computed at compile time. A name from a header is
 * cut, trimmed and upper-cased by ReceivedName, then has to pass TransferNameValid. Nothing is
 * kept between calls: results depend on the arguments alone, and buffers belong to the caller.
 */
#include "transfer/TransferProtocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Rows stay in kind order without gaps, because TransferKindFor indexes them by number minus one.
// The Ascii row holds the first slot, though that lookup gives Ymodem for it.
constexpr TransferKind kKinds[] = {
    {kTransferAscii, "Ascii", kXferCr, CheckMode::None, 0},
    {kTransferXmodem, "Xmodem-Checksum", kXferNak, CheckMode::Sum, 1},
    {kTransferXmodemCrc, "Xmodem-CRC", 'C', CheckMode::Crc, 1},
    {kTransferXmodem1K, "Xmodem-1K", 'C', CheckMode::Crc, 1},
    {kTransferXmodem1KG, "Xmodem-1K-G", 'G', CheckMode::Crc, 0},
    {kTransferYmodem, "Ymodem", 'U', CheckMode::Crc, 1},
    {kTransferYmodemG, "Ymodem-G", 'G', CheckMode::Crc, 0},
};

// The CRC register's change for each value of its top byte XORed with a data byte: the
// bit-serial polynomial 0x1021 run eight bits at once.
constexpr auto kCrcTable = [] {
  std::array<uint16_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    uint16_t crc = static_cast<uint16_t>(v << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
    table[static_cast<size_t>(v)] = crc;
  }
  return table;
}();

}  // namespace

int TransferKindEffective(int kind) {
  return kind >= kTransferXmodem && kind <= kTransferYmodemG ? kind : kTransferYmodem;
}

const TransferKind& TransferKindFor(int kind) {
  return kKinds[TransferKindEffective(kind) - 1];
}

BlockChecks BlockCheck(const uint8_t* bytes, size_t length) {
  uint8_t sum = 0;
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    sum = static_cast<uint8_t>(sum + bytes[i]);
    // From a zero register, the byte 0x01 picks entry 1, so the register becomes 0x1021.
    crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
  }
  return {sum, crc};
}

BlockCountResult CountBlocks(int64_t size, int blockSize) {
  if (blockSize <= 0 || size <= 0) return {0, -1};
  // A header may claim any size: the count stops at what 32 bits hold.
  auto count = [](int64_t n) { return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)); };
  const int64_t n = (size + blockSize - 1) / blockSize;
  if (blockSize == 1024 && size % 1024 != 0) {
    // The last partial kilobyte is counted in 128-byte blocks. For 5000 bytes n is 5: four full
    // blocks leave 904 bytes, which take 8 small ones, so the count is 12 and the tail starts at
    // block 5.
    const int64_t tail = (size - (n - 1) * 1024 + 127) / 128;
    return {count(n - 1 + tail), count(n)};
  }
  return {count(n), -1};
}

void BuildHeaderFrame(const char* name, int64_t size, uint8_t* frame) {
  std::memset(frame, 0, kHeaderFrameSize);
  frame[0] = kXferSoh;
  frame[1] = 0x00;
  frame[2] = 0xFF;
  if (name) {
    const char* base = name;
    for (const char* p = name; *p; ++p) {
      if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    }
    // Name, NUL, size, NUL: at most 128 bytes in all.
    size_t at = 0;
    // The cap of 100 leaves room for the NUL and the at most 19 digits of a size: 120 bytes of the
    // 128.
    for (const char* p = base; *p && at < 100; ++p) {
      frame[3 + at++] = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(*p)));
    }
    // Steps over the NUL that the memset already put there; without it the size would run into the
    // name.
    ++at;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld",
                  static_cast<long long>(std::max<int64_t>(size, 0)));
    std::memcpy(frame + 3 + at, digits, std::strlen(digits));
  }
  const BlockChecks c = BlockCheck(frame + 3, 128);
  frame[131] = static_cast<uint8_t>(c.crc >> 8);
  frame[132] = static_cast<uint8_t>(c.crc & 0xFF);
}

int BuildDataFrame(uint8_t* packet, int blockNumber, int blockSize, CheckMode mode) {
  const bool sum = mode == CheckMode::Sum;
  // The checksum form has only 128-byte blocks, so a larger size passed in is overridden.
  if (sum) blockSize = 128;
  packet[0] = blockSize == 1024 ? kXferStx : kXferSoh;
  // The number wraps at 256: block 257 goes out as 1 with the complement 254.
  packet[1] = static_cast<uint8_t>(blockNumber & 0xFF);
  packet[2] = static_cast<uint8_t>(255 - packet[1]);
  // The check covers the whole block, so a short last block must be padded in packet before this
  // call.
  const BlockChecks c = BlockCheck(packet + 3, static_cast<size_t>(blockSize));
  if (sum) {
    packet[3 + blockSize] = c.sum;
    return 3 + blockSize + 1;
  }
  packet[3 + blockSize] = static_cast<uint8_t>(c.crc >> 8);
  packet[4 + blockSize] = static_cast<uint8_t>(c.crc & 0xFF);
  return 3 + blockSize + 2;
}

bool TransferNameValid(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.front() == ' ' || name.back() == ' ') {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c <= 0x7E && c != '/' && c != '\\' && c != ':';
  });
}

std::string ReceivedName(const uint8_t* data, size_t length, bool* tooLong) {
  *tooLong = false;
  // Without a NUL the whole block is taken as the name, so the search never reads past length.
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0, length));
  if (!end) end = data + length;
  // The path goes first: only the name part is checked and kept.
  const uint8_t* base = data;
  for (const uint8_t* p = data; p < end; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  }
  while (base < end && *base == ' ') ++base;
  while (end > base && end[-1] == ' ') --end;
  std::string name;
  for (const uint8_t* p = base; p < end; ++p) {
    if (*p < 0x20 || *p > 0x7E) return {};
    name.push_back(static_cast<char>(std::toupper(*p)));
  }
  if (name.size() > kMaxReceivedName) {
    *tooLong = true;
    return {};
  }
  return TransferNameValid(name) ? name : std::string();
}

int64_t ReceivedSize(const uint8_t* data, size_t length) {
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, length));
  if (!nul) return -1;
  const uint8_t* p = nul + 1;
  if (p >= data + length || *p < '0' || *p > '9') return -1;
  int64_t size = 0;
  for (; p < data + length && *p >= '0' && *p <= '9'; ++p) {
    // More than 64 bits hold is no size a file can have.
    const int digit = *p - '0';
    // Tests before multiplying, since signed overflow is undefined: size * 10 + digit fits exactly
    // when size is not above this quotient.
    if (size > (INT64_MAX - digit) / 10) return -1;
    size = size * 10 + digit;
  }
  return size;
}

namespace {

std::string Duration(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace

TransferFigures TransferFiguresFor(int64_t done, int64_t size, int32_t number, int32_t count,
                                   int64_t ticks) {
  TransferFigures f;
  const bool known = size >= 0;
  if (known) done = std::min(done, size);
  // With the size unknown and no count there is nothing to cap against, so the number stays as
  // given.
  if (count > 0 || known) number = std::min(number, count);
  f.blockNumber = std::to_string(std::max(number, 0));
  f.blockCount = count > 0 || known ? std::to_string(count) : kUnknown;
  f.bytes = std::to_string(done);
  f.size = known ? std::to_string(size) : kUnknown;
  if (ticks <= 0) ticks = 1;
  // 64 bits: the 32-bit product overflows past about 11 MB.
  const int64_t cps = done * 182 / 10 / ticks;
  f.cps = std::to_string(cps);
  f.percent = !known ? kUnknown : std::to_string(size == 0 ? 100 : done * 100 / size) + "%";
  f.elapsed = Duration(ticks * 10 / 182);
  // Rounds up, so a remainder of less than a second still shows 0:01.
  f.timeLeft = known && cps > 0 ? Duration((size - done + cps - 1) / cps) : kUnknown;
  // A finished file shows 0:00 even when the rate is 0, as for an empty file, which would
  // otherwise read as unknown.
  if (known && done == size) f.timeLeft = Duration(0);
  return f;
}
