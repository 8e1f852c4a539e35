/*
 * Passes bytes through until an SOH opens a possible frame, then holds them until they prove to be
 * a frame or not. Held bytes last between calls, so a frame may come in pieces.
 */
#include "session/HostFrameFilter.h"

#include "session/HostFrames.h"
#include "session/HostLink.h"

void HostFrameFilter::Filter(const uint8_t* bytes, size_t n, std::string* out) {
  for (size_t i = 0; i < n; ++i) Take(bytes[i], out);
}

void HostFrameFilter::Take(uint8_t b, std::string* out) {
  if (held_.empty()) {
    if (b == kSoh) {
      held_.push_back(static_cast<char>(b));
    } else {
      out->push_back(static_cast<char>(b));
    }
    return;
  }
  held_.push_back(static_cast<char>(b));
  const size_t marker = sizeof kFrameMarker - 1;
  if (held_.size() <= marker) {
    if (held_.compare(0, held_.size(), kFrameMarker, held_.size()) == 0) return;
    // Not a frame after all: the SOH goes on, and the rest is looked at again.
    const std::string rest = held_.substr(1);
    out->push_back(static_cast<char>(kSoh));
    held_.clear();
    // The replay is one byte shorter than what was held, so the recursion ends; an SOH in it can
    // open a frame.
    for (char c : rest) Take(static_cast<uint8_t>(c), out);
    return;
  }
  if (b == kStx) {
    if (CaptureLinePrompt(held_, nullptr) == kept_) *out += held_;
    held_.clear();
    return;
  }
  if (held_.size() >= kMaxFrame) {
    *out += held_;
    held_.clear();
  }
}
