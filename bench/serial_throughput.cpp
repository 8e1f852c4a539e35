// Throughput of SerialWrite and SerialReadBlock through the UART model, over the memory
// line pair and over a pty, next to a raw pty moved in 1024-byte blocks as `dd bs=1024`
// does (the anchor); and CPU use and wake-ups while the port is open and idle.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <dirent.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/line/TtyLine.h"
#include "platform/line/VirtualModem.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"

namespace {

constexpr size_t kChunk = 1024;

// The far end of the line as two functions: take what the program sent, give it bytes.
struct FarEnd {
  std::function<size_t(uint8_t*, size_t)> read;
  std::function<void(const uint8_t*, size_t)> write;
  int fd = -1;  // readable when the program sent something
};

struct Rig {
  std::shared_ptr<vt::LineDevice> device;
  FarEnd far;
  int master = -1;
  std::shared_ptr<vt::MemoryLineEnd> memory;

  ~Rig() {
    if (master >= 0) close(master);
  }
};

std::unique_ptr<Rig> MemoryRig() {
  auto rig = std::make_unique<Rig>();
  auto pair = vt::MemoryLinePair::Create();
  rig->device = pair.device;
  rig->memory = pair.far;
  auto far = pair.far;
  rig->far.read = [far](uint8_t* b, size_t n) { return far->Read(b, n); };
  rig->far.write = [far](const uint8_t* b, size_t n) { far->Write(b, n); };
  rig->far.fd = far->Fd();
  return rig;
}

std::unique_ptr<Rig> PtyRig() {
  auto rig = std::make_unique<Rig>();
  rig->master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (rig->master < 0 || grantpt(rig->master) != 0 || unlockpt(rig->master) != 0) return nullptr;
  std::string why;
  rig->device = vt::TtyLine::Open(ptsname(rig->master), &why);
  if (!rig->device) return nullptr;
  int m = rig->master;
  rig->far.read = [m](uint8_t* b, size_t n) {
    ssize_t r = read(m, b, n);
    return r > 0 ? static_cast<size_t>(r) : 0;
  };
  rig->far.write = [m](const uint8_t* b, size_t n) {
    while (n > 0) {
      ssize_t w = write(m, b, n);
      if (w > 0) {
        b += w;
        n -= static_cast<size_t>(w);
        continue;
      }
      pollfd p{m, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  };
  rig->far.fd = m;
  return rig;
}

// The virtual modem in command mode, as the program starts; only for the idle rows.
std::unique_ptr<Rig> ModemRig() {
  auto rig = std::make_unique<Rig>();
  rig->device = std::make_shared<vt::VirtualModem>();
  return rig;
}

void OpenPort(Rig& rig) {
  vt::PcReset();
  vt::LineUseDevice(rig.device);
  SerialOpen(4, 0x3F8, 115200, 8);
  if (rig.memory) rig.memory->SetDcd(true);
}

void ClosePort() {
  SerialClose();
  vt::LineUseDevice(nullptr);
}

// Waits (up to 10 s) until the far end has every byte written, then stops its reader.
void FinishWrites(benchmark::State& state, const std::atomic<uint64_t>& received,
                  std::atomic<bool>& stop, std::thread& sink) {
  uint64_t expected = static_cast<uint64_t>(state.iterations()) * kChunk;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received < expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  sink.join();
  if (received < expected) state.SkipWithError("bytes were lost");
  state.SetBytesProcessed(static_cast<int64_t>(expected));
}

void Write(benchmark::State& state, std::unique_ptr<Rig> (*make)()) {
  auto rig = make();
  if (!rig) {
    state.SkipWithError("line device not available");
    return;
  }
  OpenPort(*rig);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> received{0};
  std::thread sink([&] {
    std::vector<uint8_t> buf(65536);
    while (!stop) {
      pollfd p{rig->far.fd, POLLIN, 0};
      poll(&p, 1, 50);
      while (size_t n = rig->far.read(buf.data(), buf.size())) received += n;
    }
  });
  std::vector<uint8_t> data(kChunk, 0x5A);
  for (auto _ : state) SerialWrite(data.data(), kChunk);
  SerialDrain();
  FinishWrites(state, received, stop, sink);
  ClosePort();
}

void ReadBlock(benchmark::State& state, std::unique_ptr<Rig> (*make)()) {
  auto rig = make();
  if (!rig) {
    state.SkipWithError("line device not available");
    return;
  }
  OpenPort(*rig);
  // The feeder keeps at most a window of bytes ahead of the reader.
  constexpr uint64_t kWindow = 64 * 1024;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> consumed{0};
  std::mutex mutex;
  std::condition_variable wake;
  std::thread feeder([&] {
    std::vector<uint8_t> data(16 * 1024, 0xA5);
    uint64_t sent = 0;
    while (!stop) {
      {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(50),
                      [&] { return stop || sent - consumed < kWindow; });
      }
      if (stop) break;
      if (sent - consumed < kWindow) {
        rig->far.write(data.data(), data.size());
        sent += data.size();
      }
    }
  });
  std::vector<uint8_t> buf(kChunk);
  uint64_t total = 0;
  for (auto _ : state) {
    size_t got = 0;
    while (got < kChunk) {
      uint16_t n = SerialReadBlock(buf.data(), static_cast<uint16_t>(kChunk - got));
      if (n == 0) {
        if (!SerialWaitInput(182)) break;
        continue;
      }
      got += n;
    }
    total += got;
    consumed += got;
    wake.notify_one();
  }
  stop = true;
  wake.notify_one();
  feeder.join();
  state.SetBytesProcessed(static_cast<int64_t>(total));
  ClosePort();
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Context switches of every thread of this process but the calling one: each is a
// thread waking up (or being woken).
uint64_t OtherThreadsSwitches() {
  uint64_t total = 0;
  std::string self = std::to_string(gettid());
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.' || self == e->d_name) continue;
    std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/status");
    for (std::string line; std::getline(in, line);) {
      auto colon = line.find(':');
      if (colon != std::string::npos && line.find("ctxt_switches") != std::string::npos) {
        total += std::stoull(line.substr(colon + 1));
      }
    }
  }
  closedir(dir);
  return total;
}

// Two real seconds with the port open and nothing on the line.
void Idle(benchmark::State& state, std::unique_ptr<Rig> (*make)()) {
  auto rig = make();
  if (!rig) {
    state.SkipWithError("line device not available");
    return;
  }
  OpenPort(*rig);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // opening settles
  double cpu = 0;
  uint64_t switches = 0;
  for (auto _ : state) {
    double before = CpuSeconds();
    uint64_t woke = OtherThreadsSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    cpu = CpuSeconds() - before;
    switches = OtherThreadsSwitches() - woke;
  }
  state.counters["idle_cpu_ms_per_s"] = cpu * 1000.0 / 2.0;
  state.counters["wakeups_per_s"] = static_cast<double>(switches) / 2.0;
  ClosePort();
}

// The anchor: a pty in raw mode, 1024-byte blocks through blocking read() and write()
// with nothing in between, as `dd bs=1024` moves them.
struct RawPty {
  int master = -1, slave = -1;
  RawPty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || tcgetattr(slave, &tio) != 0) return;
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  ~RawPty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  bool Ok() const { return master >= 0 && slave >= 0; }
};

bool WriteAll(int fd, const uint8_t* b, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, b, n);
    if (w <= 0) return false;
    b += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The far end writes into the master; the measured side reads 1024-byte blocks.
void RawPtyRead(benchmark::State& state) {
  RawPty pty;
  if (!pty.Ok()) {
    state.SkipWithError("no pty");
    return;
  }
  std::atomic<bool> stop{false}, done{false};
  std::thread feeder([&] {
    std::vector<uint8_t> data(kChunk, 0xA5);
    while (!stop && WriteAll(pty.master, data.data(), data.size())) {
    }
    done = true;
  });
  std::vector<uint8_t> buf(kChunk);
  uint64_t total = 0;
  for (auto _ : state) {
    size_t got = 0;
    while (got < kChunk) {
      ssize_t r = read(pty.slave, buf.data() + got, kChunk - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    total += got;
  }
  // The feeder may be blocked on a full pty: read on until it has seen stop.
  stop = true;
  fcntl(pty.slave, F_SETFL, O_NONBLOCK);
  while (!done) {
    pollfd p{pty.slave, POLLIN, 0};
    poll(&p, 1, 10);
    while (read(pty.slave, buf.data(), buf.size()) > 0) {
    }
  }
  feeder.join();
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

// The measured side writes 1024-byte blocks; the far end reads the master.
void RawPtyWrite(benchmark::State& state) {
  RawPty pty;
  if (!pty.Ok()) {
    state.SkipWithError("no pty");
    return;
  }
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> received{0};
  std::thread sink([&] {
    std::vector<uint8_t> buf(65536);
    while (!stop) {
      pollfd p{pty.master, POLLIN, 0};
      poll(&p, 1, 50);
      if (!(p.revents & POLLIN)) continue;
      ssize_t r = read(pty.master, buf.data(), buf.size());
      if (r > 0) received += static_cast<uint64_t>(r);
    }
  });
  std::vector<uint8_t> data(kChunk, 0x5A);
  for (auto _ : state) WriteAll(pty.slave, data.data(), kChunk);
  FinishWrites(state, received, stop, sink);
}

BENCHMARK_CAPTURE(Write, memory, &MemoryRig)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadBlock, memory, &MemoryRig)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK_CAPTURE(Write, pty, &PtyRig)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(RawPtyWrite)
    ->Name("Write/raw_pty_bs1024")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadBlock, pty, &PtyRig)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK(RawPtyRead)
    ->Name("ReadBlock/raw_pty_bs1024")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK_CAPTURE(Idle, memory, &MemoryRig)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Idle, pty, &PtyRig)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Idle, modem, &ModemRig)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
