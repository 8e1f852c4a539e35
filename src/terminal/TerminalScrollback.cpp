/*
 * Copies rows into a fixed ring and finds them by age, counting back from the slot the next row
 * will take.
 */
#include "terminal/TerminalScrollback.h"

#include <algorithm>
#include <cstring>

TerminalScrollback::TerminalScrollback(int capacity)
    : capacity_(std::max(capacity, 1)), rows_(static_cast<size_t>(capacity_) * kScreenRowBytes) {}

void TerminalScrollback::Add(const uint8_t* row) {
  std::memcpy(&rows_[static_cast<size_t>(next_) * kScreenRowBytes], row, kScreenRowBytes);
  next_ = (next_ + 1) % capacity_;
  count_ = std::min(count_ + 1, capacity_);
}

const uint8_t* TerminalScrollback::Line(int age) const {
  if (age < 1 || age > count_) return nullptr;
  // Adding capacity_ keeps the remainder from going negative: next_ 2, age 5, capacity 5000 gives
  // 4997.
  const int index = (next_ - age + capacity_) % capacity_;
  return &rows_[static_cast<size_t>(index) * kScreenRowBytes];
}
