#include "terminal/ZmodemDetector.h"

namespace {

constexpr char kStart[] =
    "**\x18"
    "B0";
constexpr size_t kStartLength = sizeof kStart - 1;  // then '0' or '1'

}  // namespace

ZmodemAutoStart ZmodemDetector::Scan(const uint8_t* bytes, size_t length, std::string* show,
                                     std::string* rest) {
  for (size_t i = 0; i < length; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (held_.size() == kStartLength) {
      if (c == '0' || c == '1') {
        rest->assign(held_);
        rest->push_back(c);
        rest->append(reinterpret_cast<const char*>(bytes + i + 1), length - i - 1);
        held_.clear();
        return c == '0' ? ZmodemAutoStart::Download : ZmodemAutoStart::Upload;
      }
    } else if (c == kStart[held_.size()]) {
      held_.push_back(c);
      continue;
    }
    // Not the sequence: what was held goes to the screen, and this byte may start anew.
    // Extra pads before ZDLE ("***") keep the match going.
    if (c == '*' && held_ == "**") {
      show->push_back('*');
      continue;
    }
    show->append(held_);
    held_.clear();
    if (c == kStart[0]) {
      held_.push_back(c);
    } else {
      show->push_back(c);
    }
  }
  return ZmodemAutoStart::None;
}

std::string ZmodemDetector::TakeHeld() {
  std::string out;
  out.swap(held_);
  return out;
}
