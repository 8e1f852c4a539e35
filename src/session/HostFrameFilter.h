// The host's prompt frames taken out of what the terminal shows: a frame (SOH "TXT",
// the number, up to its STX) is dropped, except the one the terminal acts on (the end
// of a sysop chat). Bytes that only looked like a frame's start go on as they came.
// Pure: fed bytes, it gives the bytes to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class HostFrameFilter {
 public:
  explicit HostFrameFilter(uint16_t kept) : kept_(kept) {}
  // Appends to *out what of `bytes` is to be shown; a frame's start is held until it
  // is known to be one (across calls).
  void Filter(const uint8_t* bytes, size_t n, std::string* out);

  // The longest frame held back; a longer run without its STX is shown as it is.
  static constexpr size_t kMaxFrame = 96;

 private:
  void Take(uint8_t b, std::string* out);

  uint16_t kept_;
  std::string held_;
};
