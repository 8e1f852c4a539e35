// Host bytes into the screen writer, cut into reads of varying size and sometimes fed
// a byte at a time, on screens of varying height. The writer must stay inside its buffer
// and keep its cursor on the screen whatever arrives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "terminal/ScreenWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + data[0] % kScreenWriterMaxRows;
  const uint8_t cuts = data[1];
  data += 2;
  size -= 2;
  // Exactly the bound rows, so that the sanitizers see any write past them.
  std::vector<uint8_t> screen(static_cast<size_t>(rows) * kScreenRowBytes, 0);
  ScreenWriter writer;
  writer.Init(screen.data(), rows);
  size_t i = 0;
  unsigned step = 0;
  while (i < size) {
    const size_t n = 1 + ((cuts >> (step % 8)) * 37u + step * 11u) % 97u;
    const size_t take = n < size - i ? n : size - i;
    if ((cuts >> (step % 8)) & 1) {
      for (size_t k = 0; k < take; ++k) writer.WriteChar(data[i + k]);
    } else {
      writer.WriteBlock(data + i, take);
    }
    i += take;
    ++step;
    if (writer.CursorRow() < 0 || writer.CursorRow() >= rows || writer.CursorColumn() < 0 ||
        writer.CursorColumn() >= kScreenWriterColumns ||
        writer.PendingLength() > static_cast<size_t>(kSequenceMax)) {
      std::abort();
    }
  }
  std::vector<char> text(data, data + size);
  text.push_back(0);
  writer.WriteText(text.data());
  return 0;
}
