// Idle cost of the program's main loop on a real terminal backend (a pty): the opening
// windows and the main menu on screen, a watched fd standing in for the serial
// notification, and optionally a window that polls every clock tick as host windows do.
// The loop runs on the real clock for a few seconds; the counters give the CPU time
// used (getrusage), the events dispatched and the cells sent to the terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "platform/clock/Clock.h"
#include "platform/ui/Ui.h"
#include "platform/ui/demo/DemoWindows.h"

namespace {

using namespace ui;

constexpr int kPollEvent = 10000;
constexpr uint32_t kIdleTicks = 73;  // about four seconds

// Polls every tick, like a host window with nothing arriving on the line.
class TickPoller : public Window {
 public:
  TickPoller() : Window(0, 0, 30, 5, "Poller") { PostAfter(kPollEvent, 1); }
  bool HandleEvent(const Event& ev) override {
    if (ev.IsCommand(kPollEvent)) {
      ++polls;
      PostAfter(kPollEvent, 1);
      return true;
    }
    return Window::HandleEvent(ev);
  }
  long polls = 0;
};

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto sec = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

void BM_IdleMainLoop(benchmark::State& state) {
  const bool polling = state.range(0) != 0;
  int master = -1, slave = -1;
  winsize ws{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    state.SkipWithError("no pty");
    return;
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  FILE* in = fdopen(dup(slave), "r");
  FILE* out = fdopen(dup(slave), "w");
  auto drain = [master] {
    char buf[65536];
    while (read(master, buf, sizeof buf) > 0) {
    }
  };
  for (auto _ : state) {
    auto display = TerminalDisplay::OpenOn(in, out, "xterm-256color");
    if (!display) {
      state.SkipWithError("no terminal");
      break;
    }
    EventManager events(*display);
    long eventsSeen = 0;
    double cpu = 0, wall = 0;
    long polls = 0;
    {
      WindowManager windows(*display, events);
      KitInstall(display.get(), &events, &windows);
      int notify = eventfd(0, EFD_NONBLOCK);
      events.WatchFd(notify, [notify] {
        uint64_t v;
        [[maybe_unused]] auto n = read(notify, &v, sizeof v);
      });
      TickPoller* poller = polling ? windows.Open<TickPoller>() : nullptr;
      windows.Open<demo::MainMenuDemo>();
      windows.Refresh();
      drain();
      events.PostAt(Event::MakeCommand(ExitEvent), vt::ClockMonoTicks() + kIdleTicks);
      double cpu0 = CpuSeconds();
      auto t0 = std::chrono::steady_clock::now();
      RunMainLoop({}, [&] {
        ++eventsSeen;
        drain();
      });
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      cpu = CpuSeconds() - cpu0;
      if (poller) polls = poller->polls;
      windows.CloseAll();
      KitUninstall();
      close(notify);
    }
    display.reset();
    drain();
    state.counters["wall_s"] = wall;
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["events"] = static_cast<double>(eventsSeen);
    state.counters["polls"] = static_cast<double>(polls);
  }
  fclose(in);
  fclose(out);
  close(master);
  close(slave);
}

}  // namespace

BENCHMARK(BM_IdleMainLoop)
    ->ArgName("tick_poller")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
