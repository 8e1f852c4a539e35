// The capture of the quick scan, apart from its windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "messages/MessageReadCapture.h"

// The most the listing keeps: a line that would take it past this is not stored, and
// nothing after it either.
constexpr size_t kQuickScanLimit = 65534;

// A CR (completing the read command typed before), the echo dropped, then the host's
// header lines into the file at `path` until prompt 584; a conference's announcement
// becomes "Scanning: " and its name. Returns the bytes stored; *end (when given) says how
// the capture ended.
uint16_t QuickScanCapture(const std::string& path, CaptureEnd* end = nullptr);
