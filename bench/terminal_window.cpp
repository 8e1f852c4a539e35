// End to end: a fast host stream through the memory line, the UART model and the serial
// driver into the terminal window, drawn on the headless display. Measures how many bytes
// a second the window takes in and shows, with the program's own event loop.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <memory>
#include <string>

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
  auto display = std::make_unique<ui::HeadlessDisplay>(82, 34);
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
  for (auto _ : state) {
    const long target = w->Stats().bytesRead + static_cast<long>(stream.size());
    const long presents = display->PresentCount();
    pair.far->Write(stream);
    const auto done = [&] { return w->Stats().bytesRead >= target; };
    if (state.range(1) != 0) {
      RunLikeProgram(*events, *windows, done);
    } else {
      RunUntil(*events, *windows, done);
    }
    frames += display->PresentCount() - presents;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
  state.counters["frames_per_MB"] =
      static_cast<double>(frames) /
      (static_cast<double>(state.iterations()) * static_cast<double>(stream.size()) / 1e6);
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
BENCHMARK(BM_TerminalWindowStream)
    ->Args({1 << 18, 0})
    ->Args({1 << 18, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
