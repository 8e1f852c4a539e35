// Zmodem speed over a socket link through the program's serial path (virtual modem, UART
// model, rings): a download from lrzsz's sz and an upload to its rz, next to sz and rz
// joined by a socket pair. A random file of 64 MiB by default.
//
//   run_zmodem_speed [MiB=64] [rows=dul: download, upload, lrzsz]
// Prints MB/s (10^6 bytes a second) and CPU seconds per MiB (this process, or both lrzsz
// processes for their own row).
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SpeedReport.h"
#include "TransferFiles.h"
#include "transfer/CommandLink.h"
#include "transfer/TransferIoSerial.h"
#include "transfer/ZmodemEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the first file starts, so the start-up exchange is not timed.
class TimedView : public ZmodemView {
 public:
  void ZmodemShow(const ZmodemProgress& p) override {
    if (p.fileNumber == 1 && !seen) {
      seen = true;
      started = Clock::now();
    }
    status = p.status;
  }
  void ZmodemAskExisting(const std::string&, int64_t, int64_t) override {}
  Clock::time_point started = Clock::now();
  bool seen = false;
  std::string status;
};

struct Run {
  CommandLink& link;
  std::string far, near, data;

  // One session; false when there was no connection. CPU and wall seconds of the
  // transfer, from its first file to its end (the hang-up not counted).
  template <typename Start>
  bool Session(const char* what, Start start, double* cpu, double* seconds) {
    if (!link.Dial()) {
      std::printf("%s: no connection\n", what);
      return false;
    }
    TimedView view;
    ZmodemEngine engine(TransferSerialIo(), TransferDiskFiles(), view);
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    start(engine);
    while (engine.Step()) {
    }
    *cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    *seconds = std::chrono::duration<double>(Clock::now() - view.started).count();
    link.HangUp();
    if (view.status != "Transfer Completed!") {
      std::printf("  the engine said [%s]\n", view.status.c_str());
    }
    return true;
  }

  void Download(const char* what) {
    std::filesystem::remove(near + "/big.bin");
    link.server.Next({"sz", "-q", "big.bin"}, far, 900);
    double cpu = 0, seconds = 0;
    if (!Session(
            what, [&](ZmodemEngine& e) { e.Receive(near); }, &cpu, &seconds))
      return;
    Report(what, data.size(), seconds, cpu, ReadWhole(near + "/big.bin") == data);
  }

  void Upload(const char* what) {
    std::filesystem::remove(far + "/big.bin");
    link.server.Next({"rz", "-q"}, far, 900);
    double cpu = 0, seconds = 0;
    if (!Session(
            what, [&](ZmodemEngine& e) { e.Send({near + "/big.bin"}); }, &cpu, &seconds)) {
      return;
    }
    Report(what, data.size(), seconds, cpu, ReadWhole(far + "/big.bin") == data);
  }

  // lrzsz against itself: sz and rz joined by a socket pair.
  void LrzszPair(const char* what) {
    const std::string pairDir = near + "/pair";
    std::filesystem::remove_all(pairDir);
    std::filesystem::create_directories(pairDir);
    const char* sender[] = {"sz", "-q", "big.bin", nullptr};
    const char* receiver[] = {"rz", "-q", nullptr};
    double seconds = 0, cpu = 0;
    RunLrzszPair(sender, far, receiver, pairDir, &seconds, &cpu);
    Report(what, data.size(), seconds, cpu, ReadWhole(pairDir + "/big.bin") == data);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 64;
  const BenchFiles files(mib << 20);
  std::printf("%zu MiB of random data\n", mib);
  CommandLink link;
  Run run{link, files.far, files.near, files.data};
  const std::string rows = argc > 2 ? argv[2] : "dul";
  if (rows.find('d') != std::string::npos) run.Download("download Zmodem from sz");
  if (rows.find('u') != std::string::npos) run.Upload("upload Zmodem to rz");
  if (rows.find('l') != std::string::npos) run.LrzszPair("lrzsz sz to rz (Zmodem, socket pair)");
  return 0;
}
