// Decodes what a tty delivers with PARMRK set and BRKINT/IGNBRK off: a received 0xFF
// arrives doubled, a break as 0xFF 0x00 0x00, a byte with a parity or framing error as
// 0xFF 0x00 <byte>. Pure and incremental: a sequence may be split over two reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt {

class ParityMarkDecoder {
 public:
  struct Output {
    std::string bytes;   // data received after the last break in this chunk
    bool broke = false;  // a break was seen; bytes before it are dropped
    size_t errors = 0;   // bytes lost to parity or framing errors
  };

  // Decodes one chunk; appends to *out.
  void Feed(const uint8_t* src, size_t n, Output* out);
  void Reset() { state_ = State::kData; }

 private:
  enum class State { kData, kMark, kMarkZero };
  State state_ = State::kData;
};

}  // namespace vt
