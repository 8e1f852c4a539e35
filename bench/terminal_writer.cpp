// Screen writer throughput on a mixed ANSI stream: text lines, colour changes, cursor
// positioning, line erases and whole-screen clears, fed in the window's 79-byte reads
// and in larger blocks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "terminal/ScreenWriter.h"

namespace {

// Measures how many bytes a second ScreenWriter takes in through WriteBlock, first on a
// pseudo-random mix of text and escape sequences, then on plain 80-byte lines. Each benchmark
// builds its stream of at least 1 MiB before the timed loop, so generating it costs nothing in the
// result. One writer, initialised once, serves all passes, so a pass begins on whatever screen the
// previous one left.
std::string MixedStream() {
  std::string s;
  const char* colours[] = {"\x1b[0;1;33m",  "\x1b[36;44m",   "\x1b[0m",
                           "\x1b[1;31;40m", "\x1b[5;37;41m", "\x1b[32m"};
  unsigned seed = 12345;
  // The fixed seed yields the same stream on every run, which keeps results comparable; shift and
  // mask leave 15 bits, 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  while (s.size() < (1u << 20)) {
    // Of the 64 outcomes, 1 clears, 8 place art, 3 erase and move, and the other 52 write a text
    // line.
    switch (next() % 64) {
      case 0:  // a new screen now and then
        s += "\x1b[2J";
        break;
      case 1:
      case 2:
      case 6:
      case 7:
      case 8:
      case 9:
      case 10:
      case 11: {  // a positioned piece of art
        s +=
            "\x1b[" + std::to_string(1 + next() % 25) + ";" + std::to_string(1 + next() % 60) + "H";
        s += colours[next() % 6];
        for (int i = 0; i < 20; ++i) s += static_cast<char>(0xB0 + next() % 0x20);
        break;
      }
      case 3:
      case 4:
      case 5:
        s += "\x1b[K\x1b[2A\x1b[5C";
        break;
      default: {  // a line of text that scrolls
        s += colours[next() % 6];
        s += "The quick brown fox jumps over the lazy dog, 0123456789 times.";
        s += "\r\n";
        break;
      }
    }
  }
  return s;
}

void BM_WriteBlockMixed(benchmark::State& state) {
  const std::string stream = MixedStream();
  const size_t chunk = static_cast<size_t>(state.range(0));
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  ScreenWriter writer;
  writer.Init(kTerminalRows);
  for (auto _ : state) {
    for (size_t i = 0; i < stream.size(); i += chunk) {
      writer.WriteBlock(bytes + i, std::min(chunk, stream.size() - i));
    }
    writer.ResetScrollCount();
    benchmark::DoNotOptimize(writer.ScreenBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_WriteBlockMixed)->Arg(79)->Arg(4096);

void BM_WriteBlockPlainText(benchmark::State& state) {
  std::string line(78, 'x');
  line += "\r\n";
  std::string stream;
  while (stream.size() < (1u << 20)) stream += line;
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  ScreenWriter writer;
  writer.Init(kTerminalRows);
  for (auto _ : state) {
    for (size_t i = 0; i < stream.size(); i += 79) {
      // Reads of 79 against lines of 80 shift the cut by one byte each time. The 13108 lines make
      // 1048640 bytes, so the last read is 73 long.
      writer.WriteBlock(bytes + i, std::min<size_t>(79, stream.size() - i));
    }
    writer.ResetScrollCount();
    benchmark::DoNotOptimize(writer.ScreenBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_WriteBlockPlainText);

}  // namespace
