#include "platform/line/ParityMark.h"

namespace vt {

void ParityMarkDecoder::Feed(const uint8_t* src, size_t n, Output* out) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = src[i];
    switch (state_) {
      case State::kData:
        if (c == 0xFF) {
          state_ = State::kMark;
        } else {
          out->bytes.push_back(static_cast<char>(c));
        }
        break;
      case State::kMark:
        if (c == 0xFF) {
          out->bytes.push_back(static_cast<char>(0xFF));
          state_ = State::kData;
        } else if (c == 0x00) {
          state_ = State::kMarkZero;
        } else {
          // Not a mark the tty makes; keep both bytes rather than lose data.
          out->bytes.push_back(static_cast<char>(0xFF));
          out->bytes.push_back(static_cast<char>(c));
          state_ = State::kData;
        }
        break;
      case State::kMarkZero:
        if (c == 0x00) {
          // The driver replaces everything received before a break, so keep only
          // what follows it.
          out->bytes.clear();
          out->broke = true;
        } else {
          ++out->errors;
        }
        state_ = State::kData;
        break;
    }
  }
}

}  // namespace vt
