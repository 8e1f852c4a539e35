// Screen redraw cost: composing a full 80 x 25 screen, a full repaint on a terminal
// (a pty), and a one-cell change, with the bytes the terminal receives for each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "platform/ui/Ui.h"
#include "platform/ui/demo/DemoWindows.h"

namespace {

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

}  // namespace
