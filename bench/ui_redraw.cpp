// Screen redraw cost: composing a full 80 x 25 screen, a full repaint on a terminal
// (a pty), a one-cell change, and a flood of scrolling coloured frames, with the bytes
// the terminal receives and the write() calls and CPU time each frame costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"
#include "platform/ui/Ui.h"
#include "platform/ui/demo/DemoWindows.h"

namespace {

using bench::CpuSeconds;
using bench::WriteCalls;

using namespace ui;

struct PtyTerminal {
  int master = -1, slave = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
  std::unique_ptr<TerminalDisplay> display;
  PtyTerminal() {
    winsize ws{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    fcntl(master, F_SETFL, O_NONBLOCK);
    in = fdopen(dup(slave), "r");
    out = fdopen(dup(slave), "w");
    display = TerminalDisplay::OpenOn(in, out, "xterm-256color");
    Drain();
  }
  ~PtyTerminal() {
    display.reset();
    Drain();
    if (in) fclose(in);
    if (out) fclose(out);
    close(master);
    close(slave);
  }
  size_t Drain() {
    size_t total = 0;
    char buf[65536];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) total += n;
    return total;
  }
};

// Two frames that differ in every cell.
CellBuffer FullFrame(int variant) {
  CellBuffer f(80, 25);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      f.Set(c, r,
            {static_cast<uint8_t>(variant ? 0xB0 : 'A' + (c + r) % 26),
             static_cast<uint8_t>(variant ? palette::kDesktop : palette::kWindow)});
  return f;
}

// Frame n of a terminal flood: coloured text lines scrolled up by one row per frame, so
// that nearly every cell changes, with a status line that stays.
CellBuffer FloodFrame(int n) {
  CellBuffer f(80, 25);
  static const uint8_t attrs[] = {0x07, 0x0E, 0x1F, 0x0C, 0x4F, 0x0A, 0x70, 0x8B};
  for (int r = 0; r < 24; ++r) {
    int line = n + r;
    std::string text =
        "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog.";
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
      f.Set(c, r, {ch, attrs[(line + c / 16) % 8]});
    }
  }
  for (int c = 0; c < 80; ++c) f.Set(c, 24, {static_cast<uint8_t>(c % 2 ? 0xC4 : 0xB3), 0x30});
  return f;
}

void BM_ComposeScreen(benchmark::State& state) {
  TestScreen ts;
  ts.Windows().Open<demo::AboutDemo>();
  ts.Windows().Open<demo::MainMenuDemo>();
  ts.Run();
  for (auto _ : state) {
    ts.Windows().Refresh();
    benchmark::DoNotOptimize(ts.Display().Cells());
  }
}
BENCHMARK(BM_ComposeScreen);

void BM_TerminalFullRepaint(benchmark::State& state) {
  PtyTerminal t;
  if (!t.display) {
    state.SkipWithError("no pty terminal");
    return;
  }
  CellBuffer frames[2] = {FullFrame(0), FullFrame(1)};
  size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    t.display->Present(frames[i ^= 1], {});
    bytes += t.Drain();
  }
  state.counters["bytes_per_repaint"] =
      benchmark::Counter(static_cast<double>(bytes) / state.iterations());
  state.counters["cells"] = t.display->LastChangedCells();
}
BENCHMARK(BM_TerminalFullRepaint);

void BM_TerminalOneCell(benchmark::State& state) {
  PtyTerminal t;
  if (!t.display) {
    state.SkipWithError("no pty terminal");
    return;
  }
  CellBuffer frame = FullFrame(1);
  t.display->Present(frame, {});
  t.Drain();
  size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    frame.Set(40, 12, {static_cast<uint8_t>('0' + (i++ % 10)), palette::kField});
    t.display->Present(frame, {});
    bytes += t.Drain();
  }
  state.counters["bytes_per_change"] =
      benchmark::Counter(static_cast<double>(bytes) / state.iterations());
  state.counters["cells"] = t.display->LastChangedCells();
}
BENCHMARK(BM_TerminalOneCell);

// The terminal's side of the pty read by its own thread, as a terminal emulator would,
// so that the display's writes never wait for room.
void BM_TerminalFlood(benchmark::State& state) {
  PtyTerminal t;
  if (!t.display) {
    state.SkipWithError("no pty terminal");
    return;
  }
  std::atomic<bool> stop{false};
  std::atomic<long> received{0};
  std::thread reader([&] {
    char buf[65536];
    while (!stop) {
      pollfd p{t.master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n;
      while ((n = read(t.master, buf, sizeof buf)) > 0) received += n;
    }
  });
  constexpr int kFrames = 64;
  std::vector<CellBuffer> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(FloodFrame(i));
  long frameCount = 0;
  long writes0 = WriteCalls();
  long bytes0 = received;
  double cpu0 = CpuSeconds(RUSAGE_THREAD);
  for (auto _ : state) t.display->Present(frames[frameCount++ % kFrames], {});
  double cpu = CpuSeconds(RUSAGE_THREAD) - cpu0;
  long writes = WriteCalls() - writes0;
  // Wait for the last frame's bytes before counting them.
  for (int i = 0; i < 100; ++i) {
    long before = received;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (received == before) break;
  }
  long bytes = received - bytes0;
  stop = true;
  reader.join();
  double frames_ = static_cast<double>(frameCount);
  state.counters["writes_per_frame"] = static_cast<double>(writes) / frames_;
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames_;
  state.counters["cpu_us_per_frame"] = 1e6 * cpu / frames_;
  state.counters["cpu_s_per_MB_sent"] = bytes > 0 ? cpu / (static_cast<double>(bytes) / 1e6) : 0;
}
BENCHMARK(BM_TerminalFlood)->Iterations(3000);  // fixed, for instruction counts

// Presenting the frame already shown: nothing to send.
void BM_TerminalUnchanged(benchmark::State& state) {
  PtyTerminal t;
  if (!t.display) {
    state.SkipWithError("no pty terminal");
    return;
  }
  CellBuffer frame = FloodFrame(0);
  t.display->Present(frame, {});
  t.Drain();
  long writes0 = WriteCalls();
  size_t bytes = 0;
  for (auto _ : state) {
    t.display->Present(frame, {});
    bytes += t.Drain();
  }
  state.counters["writes"] = static_cast<double>(WriteCalls() - writes0);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TerminalUnchanged);

}  // namespace
