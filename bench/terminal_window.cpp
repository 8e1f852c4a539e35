// End to end: a fast host stream through the memory line, the UART model and the serial
// driver into the terminal window, drawn on the headless display or on a terminal (a pty
// read by its own thread). Measures how many bytes a second the window takes in and
// shows, with the program's own event loop, and on the terminal the CPU time of the
// drawing thread and the write() calls per MB of the stream.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "Measure.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "platform/ui/Ui.h"
#include "serial/Serial.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "terminal/TerminalWindow.h"

namespace {

using bench::CpuSeconds;
using bench::WriteCalls;

std::string HostStream(size_t size) {
  std::string s;
  const char* colours[] = {"\x1b[0;1;33m", "\x1b[36;44m", "\x1b[0m", "\x1b[1;31;40m"};
  for (int i = 0; s.size() < size; ++i) {
    if (i % 50 == 0) s += "\x1b[2J";
    if (i % 7 == 0)
      s += "\x1b[" + std::to_string(1 + i % 25) + ";" + std::to_string(1 + i % 60) + "H";
    s += colours[i % 4];
    s += "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.\r\n";
  }
  return s;
}

// A pty whose far side is drained by a thread, as a terminal emulator would.
struct PtySink {
  int master = -1, slave = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<long> received{0};
  std::thread reader;
  bool Open(int columns, int rows) {
    winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    in = fdopen(dup(slave), "r");
    out = fdopen(dup(slave), "w");
    reader = std::thread([this] {
      char buf[65536];
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) received += n;
      }
    });
    return true;
  }
  ~PtySink() {
    stop = true;
    if (reader.joinable()) reader.join();
    if (in) fclose(in);
    if (out) fclose(out);
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

// Dispatches events the way the program's main loop does, releasing the waiting poll
// as soon as bytes are in the receive ring, until `done` holds.
void RunUntil(ui::EventManager& events, ui::WindowManager& windows,
              const std::function<bool()>& done) {
  while (!done()) {
    if (!events.HasDue()) {
      if (SerialRxPending() > 0) {
        events.ReleaseDelayed();
      } else {
        pollfd p{vt::ClockWakeFd(), POLLIN, 0};
        ::poll(&p, 1, 1);
        vt::ClockDrainWakeFd();
        events.ReleaseDelayed();
      }
    }
    ui::Event ev;
    if (events.Next(ev, false)) windows.Dispatch(ev);
  }
}

// The program's own main loop: Next() blocks until an event is due; a poll that found
// the ring empty waits for the next clock tick.
void RunLikeProgram(ui::EventManager& events, ui::WindowManager& windows,
                    const std::function<bool()>& done) {
  while (!done()) {
    ui::Event ev;
    if (events.Next(ev, true)) windows.Dispatch(ev);
  }
}

void BM_TerminalWindowStream(benchmark::State& state) {
  vt::ClockUseRealClock();
  const bool onTerminal = state.range(2) != 0;
  PtySink sink;
  std::unique_ptr<ui::Display> display;
  ui::HeadlessDisplay* headless = nullptr;
  ui::TerminalDisplay* terminal = nullptr;
  if (onTerminal) {
    if (!sink.Open(82, 34)) {
      state.SkipWithError("no pty");
      return;
    }
    auto t = ui::TerminalDisplay::OpenOn(sink.in, sink.out, "xterm-256color");
    if (!t) {
      state.SkipWithError("no terminal");
      return;
    }
    terminal = t.get();
    display = std::move(t);
  } else {
    auto h = std::make_unique<ui::HeadlessDisplay>(82, 34);
    headless = h.get();
    display = std::move(h);
  }
  auto events = std::make_unique<ui::EventManager>(*display);
  auto windows = std::make_unique<ui::WindowManager>(*display, *events);
  ui::KitInstall(display.get(), events.get(), windows.get());
  ScreenMetricsCompute();
  vt::PcReset();
  auto pair = vt::MemoryLinePair::Create();
  pair.far->SetDcd(true);
  pair.far->SetCts(true);
  vt::LineUseDevice(pair.device);
  SerialOpen(4, 0x3F8, 115200, 8);
  WindowRegistryClear();
  TerminalWindowOpen(TerminalMode::HostTerminalMode);
  auto* w = static_cast<TerminalWindow*>(WindowRegistry[kTerminalSlot]);

  const std::string stream = HostStream(static_cast<size_t>(state.range(0)));
  long frames = 0;
  const long writes0 = WriteCalls();
  const long sent0 = sink.received;
  const double cpu0 = CpuSeconds(RUSAGE_THREAD), cpuAll0 = CpuSeconds(RUSAGE_SELF);
  for (auto _ : state) {
    const long target = w->Stats().bytesRead + static_cast<long>(stream.size());
    const long presents = headless ? headless->PresentCount() : 0;
    pair.far->Write(stream);
    const auto done = [&] { return w->Stats().bytesRead >= target; };
    if (state.range(1) != 0) {
      RunLikeProgram(*events, *windows, done);
    } else {
      RunUntil(*events, *windows, done);
    }
    if (headless) frames += headless->PresentCount() - presents;
  }
  const double megabytes =
      static_cast<double>(state.iterations()) * static_cast<double>(stream.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
  if (headless) state.counters["frames_per_MB"] = static_cast<double>(frames) / megabytes;
  if (terminal) {
    // The drawing thread alone, and the whole process (the serial model's thread too).
    state.counters["cpu_s_per_MB"] = (CpuSeconds(RUSAGE_THREAD) - cpu0) / megabytes;
    state.counters["cpu_s_per_MB_all"] = (CpuSeconds(RUSAGE_SELF) - cpuAll0) / megabytes;
    state.counters["writes_per_MB"] = static_cast<double>(WriteCalls() - writes0) / megabytes;
    state.counters["terminal_bytes_per_MB"] =
        static_cast<double>(sink.received - sent0) / megabytes;
  }
  state.counters["rows_drawn"] = static_cast<double>(w->Stats().rowsDrawn);

  pair.far->SetDcd(false);
  while (SerialCarrier()) {
    pollfd p{vt::ClockWakeFd(), POLLIN, 0};
    ::poll(&p, 1, 1);
    vt::ClockDrainWakeFd();
  }
  windows->CloseAll();
  ui::KitUninstall();
  windows.reset();
  events.reset();
  display.reset();
  SerialClose();
  vt::LineUseDevice(nullptr);
  vt::PcReset();
}
// Second argument 0: the loop is woken as soon as bytes arrive; 1: the program's loop.
// Third: 0 the headless display, 1 a terminal on a pty.
BENCHMARK(BM_TerminalWindowStream)
    ->ArgNames({"bytes", "program_loop", "terminal"})
    ->Args({1 << 18, 0, 0})
    ->Args({1 << 18, 1, 0})
    ->Args({1 << 18, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
