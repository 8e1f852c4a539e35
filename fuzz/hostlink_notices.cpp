// The idle poll's notice reader from arbitrary host bytes arriving in arbitrary pieces,
// with the clock moving between polls so that held parts also run out of time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/HostNoticeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte: the pieces' sizes and the clock's steps; the second: viewer or not.
  const uint8_t shape = data[0];
  const bool viewer = data[1] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  HostNoticeReader reader;
  std::string waiting;
  size_t arrived = 0, taken = 0, erased = 0;
  uint64_t now = 0;
  const HostNoticeReader::Take take = [&](uint8_t* into, size_t max) {
    const size_t n = std::min(max, waiting.size());
    std::copy_n(waiting.begin(), n, into);
    waiting.erase(0, n);
    taken += n;
    return n;
  };
  // Every poll takes a byte, ends a held part or finds nothing waiting: bounded.
  for (size_t polls = 0; polls < 4 * bytes.size() + 8; ++polls) {
    const size_t piece = 1 + (shape + polls) % 13;
    const size_t n = std::min(piece, bytes.size() - arrived);
    waiting.append(bytes, arrived, n);
    arrived += n;
    now += (shape >> 4) * (polls % 3);
    const HostNoticeReader::Step step = reader.Poll(take, viewer, now);
    erased += step.erase;
    const PolledNotice& notice = step.notice;
    if (notice.text.size() > 79) __builtin_trap();
    if (notice.kind == NoticeKind::ChatRequest && notice.text.size() > 29) __builtin_trap();
    if (notice.node < 0 || notice.node > INT16_MAX) __builtin_trap();
    if (notice.kind != NoticeKind::ChatRequest && notice.node != 0) __builtin_trap();
    // Only bytes taken are wiped, and a silent poll found nothing and holds nothing.
    if (erased > taken) __builtin_trap();
    if (step.silent && (reader.Holding() || notice || step.erase)) __builtin_trap();
    if (arrived == bytes.size() && waiting.empty() && !reader.Holding()) break;
  }
  return 0;
}
