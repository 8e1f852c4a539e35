// The lines that left the terminal's screen, newest last, so that the user can look back
// at what scrolled away or was cleared. A fixed ring: the oldest line goes when it is full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "terminal/ScreenWriter.h"

constexpr int kScrollbackLines = 5000;

class TerminalScrollback {
 public:
  explicit TerminalScrollback(int capacity = kScrollbackLines);

  // Keeps a copy of one row of 80 cells (character, attribute).
  void Add(const uint8_t* row);
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  // The row kept `age` lines ago: 1 is the newest, Count() the oldest.
  const uint8_t* Line(int age) const;
  void Clear() { count_ = 0; }

 private:
  int capacity_;
  int next_ = 0;  // where the next row goes
  int count_ = 0;
  std::vector<uint8_t> rows_;
};
