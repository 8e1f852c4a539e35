/*
 * Drives an eventfd as an on/off level: raising writes 1, lowering reads the counter back to zero,
 * and raised_ keeps the two strictly alternating.
 */
#include "platform/line/LineWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vt {

LineWake::LineWake() {
  fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

LineWake::~LineWake() {
  if (fd_ >= 0) close(fd_);
}

void LineWake::Set(bool pending) {
  if (pending == raised_ || fd_ < 0) return;
  uint64_t value = 1;
  if (pending) {
    [[maybe_unused]] auto n = write(fd_, &value, sizeof value);
  } else {
    [[maybe_unused]] auto n = read(fd_, &value, sizeof value);
  }
  raised_ = pending;
}

}  // namespace vt
