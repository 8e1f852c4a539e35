// Host bytes into two screen writers: one takes them in a single read, the other in reads
// cut at points drawn from the input, some of them a byte at a time. Both must end with the
// same screen, cursor, attribute, change flags, scroll count, door flag, scroll region and
// answers to the host, and stay inside their buffers on screens of any height.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/ScreenWriter.h"

namespace {

bool SameState(const ScreenWriter& a, const ScreenWriter& b, int rows) {
  return std::memcmp(a.ScreenBuffer(), b.ScreenBuffer(),
                     static_cast<size_t>(rows) * kScreenRowBytes) == 0 &&
         std::memcmp(a.DirtyMap(), b.DirtyMap(), sizeof(DirtyRow) * kTerminalRows) == 0 &&
         a.CursorRow() == b.CursorRow() && a.CursorColumn() == b.CursorColumn() &&
         a.Attribute() == b.Attribute() && a.ScrollCount() == b.ScrollCount() &&
         a.DoorwayActive() == b.DoorwayActive() && a.PendingLength() == b.PendingLength() &&
         a.RegionTop() == b.RegionTop() && a.RegionBottom() == b.RegionBottom();
}

bool Sound(const ScreenWriter& w, int rows) {
  return w.CursorRow() >= 0 && w.CursorRow() < rows && w.CursorColumn() >= 0 &&
         w.CursorColumn() < kScreenWriterColumns &&
         w.PendingLength() < static_cast<size_t>(kSequenceMax) && w.RegionTop() >= 0 &&
         w.RegionTop() < w.RegionBottom() + (rows == 1 ? 1 : 0) && w.RegionBottom() < rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int rows = 1 + data[0] % kScreenWriterMaxRows;
  const bool ownBuffer = (data[1] & 1) != 0 && rows <= kTerminalRows;
  const bool door = (data[1] & 2) != 0;
  uint32_t seed = (static_cast<uint32_t>(data[2]) << 8 | data[3]) * 2654435761u + 1;
  data += 4;
  size -= 4;

  // Borrowed buffers of exactly the bound rows, so that the sanitizers see any write past them.
  std::vector<uint8_t> wholeScreen(static_cast<size_t>(rows) * kScreenRowBytes, 0);
  std::vector<uint8_t> splitScreen(wholeScreen.size(), 0);
  ScreenWriter whole;
  ScreenWriter split;
  if (ownBuffer) {
    whole.Init(rows);
    split.Init(rows);
  } else {
    whole.Init(wholeScreen.data(), rows);
    split.Init(splitScreen.data(), rows);
  }
  whole.SetDoorwayActive(door);
  split.SetDoorwayActive(door);
  std::string wholeAnswers, splitAnswers;
  whole.SetAnswerHook([&](const uint8_t* b, size_t n) {
    wholeAnswers.append(reinterpret_cast<const char*>(b), n);
  });
  split.SetAnswerHook([&](const uint8_t* b, size_t n) {
    splitAnswers.append(reinterpret_cast<const char*>(b), n);
  });

  whole.WriteBlock(data, size);

  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  size_t i = 0;
  while (i < size) {
    const uint32_t r = next();
    // Reads up to twice the longest sequence, empty ones included.
    size_t take = r % (2 * kSequenceMax + 1);
    if (take > size - i) take = size - i;
    if ((r >> 16) % 4 == 0) {
      for (size_t k = 0; k < take; ++k) split.WriteChar(data[i + k]);
    } else {
      split.WriteBlock(data + i, take);
    }
    i += take;
    if (!Sound(split, rows)) __builtin_trap();
  }
  if (!Sound(whole, rows) || !SameState(whole, split, rows) || wholeAnswers != splitAnswers)
    __builtin_trap();
  return 0;
}
