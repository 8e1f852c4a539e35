// Transfer efficiency on a slow line: the same rows as the speed run (Ymodem-G and Ymodem
// downloads from lrzsz's sb, uploads to its rb and to a streaming receiver of our own, and
// sb to rb), with a relay that paces each direction at a line rate, byte by byte, as a
// serial line of that speed would. A random file of 128 KiB by default (1 MiB would take
// over 90 s a row at 115200 bit/s).
//
//   run_transfer_paced [KiB=128] [bit/s=115200] [rows=gyuwl] [rounds=1]
// Efficiency is file bytes / (line time x bytes a second of the line), at 10 bits a byte.
// Line time runs from the first byte the sender puts on the line (the header block) to
// the last byte delivered in either direction (the receiver's last answer). Silent is the
// part of it with nothing on the line either way for over 0.1 s.
// Turn-arounds, as the relay sees them: from the last byte delivered to an end to the
// first byte that end sends next (an answer to a block, or the next block after an
// answer); median and largest, for the program's end (or rb's, or sb's in the lrzsz row).
// The turn-around limit is the line time of every byte both ways plus the other end's
// own turn-arounds: the line time the run would take if this end answered at once;
// "over" is how far the line time is above it.
// The program's rows run the transfer window in the program's main loop, drawn on a
// terminal. CPU s/MiB counts the program's threads (the bench's relay and command server left
// out), and is split as main / modem (the virtual modem's I/O thread) / uart (the UART
// model's hardware thread) / others.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../Measure.h"
#include "PacedRelay.h"
#include "ProgramWindow.h"
#include "TransferFiles.h"
#include "support/YmodemPeer.h"
#include "transfer/CommandLink.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  CommandLink& link;
  std::string far, near, data;
  double bytesPerSecond;
  std::unique_ptr<PacedRelay> relay;

  std::map<std::string, double> cpu0;
  std::map<std::string, long> switches0;
  double children0 = 0;
  // Per row, in the order first run: each round's share, over-limit, median and largest
  // turn-around, and CPU s/MiB.
  std::vector<std::pair<std::string, std::vector<std::vector<double>>>> figures;

  static std::map<std::string, double> Cpu() {
    auto byThread = bench::CpuSecondsByThread();
    byThread.erase("relay");
    byThread.erase("server");
    return byThread;
  }

  void Begin() {
    cpu0 = Cpu();
    switches0 = bench::SwitchesByThread();
    children0 = bench::CpuSeconds(RUSAGE_CHILDREN);
  }

  // Wake-ups a second of the program's threads, as main/modem/uart.
  std::string Wakes(double seconds) {
    long main = 0, modem = 0, uart = 0;
    for (auto& [name, n] : bench::SwitchesByThread()) {
      const long d = n - switches0[name];
      if (name == "modem") modem += d;
      if (name == "uart") uart += d;
      if (name.rfind("run_", 0) == 0) main += d;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f", main / seconds, modem / seconds,
                  uart / seconds);
    return text;
  }

  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }

  // `end`: the relay's end of the one measured (the program, or an lrzsz program).
  // lrzsz: the CPU is that of the lrzsz processes.
  void Report(const char* what, bool whole, int end, bool lrzsz = false) {
    const double seconds = relay->LineSeconds(), silent = relay->SilentSeconds();
    const double bytes = static_cast<double>(data.size());
    const double mib = bytes / (1 << 20);
    std::map<std::string, double> cpu = Cpu();
    double total = 0, main = 0, modem = 0, uart = 0;
    for (auto& [name, s] : cpu) {
      const double used = s - cpu0[name];
      total += used;
      if (name == "modem") {
        modem += used;
      } else if (name == "uart") {
        uart += used;
      } else if (name.rfind("run_", 0) == 0) {
        main += used;  // the main thread carries the program's name
      }
    }
    if (lrzsz) total = main = bench::CpuSeconds(RUSAGE_CHILDREN) - children0;
    const std::vector<double> turns = relay->TurnArounds(end);
    const double limit = relay->LimitSeconds(1 - end);
    char line[400];
    std::snprintf(line, sizeof line,
                  "%-42s %6.2f s %6.2f %% %5.2f s  %6.2f %%  %6.3f %6.3f ms %4zu  %6.3f  "
                  "(%.3f/%.3f/%.3f/%.3f)  %s wake-ups/s  %s",
                  what, seconds, 100.0 * bytes / (seconds * bytesPerSecond), silent,
                  100.0 * (seconds / limit - 1), Median(turns) * 1e3,
                  turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end()) * 1e3,
                  turns.size(), total / mib, main / mib, modem / mib, uart / mib,
                  (total - main - modem - uart) / mib, Wakes(seconds).c_str(),
                  whole ? "identical" : "DIFFERENT");
    std::printf("%s\n", line);
    std::fflush(stdout);
    auto row = std::find_if(figures.begin(), figures.end(),
                            [what](const auto& f) { return f.first == what; });
    if (row == figures.end()) row = figures.insert(figures.end(), {what, {}});
    row->second.push_back({100.0 * bytes / (seconds * bytesPerSecond),
                           100.0 * (seconds / limit - 1), Median(turns) * 1e3,
                           turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end()) * 1e3,
                           total / mib});
  }

  void PrintMedians() {
    std::printf("\nmedians of the rounds: share, over limit, turn-around median and max, CPU\n");
    for (auto& [what, rounds] : figures) {
      double m[5];
      for (int i = 0; i < 5; ++i) {
        std::vector<double> v;
        for (auto& r : rounds) v.push_back(r[i]);
        m[i] = Median(v);
      }
      std::printf("%-42s %6.2f %% %6.2f %% %6.3f %6.3f ms %7.3f CPU s/MiB (%zu rounds)\n",
                  what.c_str(), m[0], m[1], m[2], m[3], m[4], rounds.size());
    }
  }

  // The relay sits between the modem and the far end; `source` is 1 when the far end sends.
  void Pace(int source) {
    Begin();
    link.wrap = [this, source](int farFd) {
      int sv[2];
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
      relay = std::make_unique<PacedRelay>(sv[1], farFd, bytesPerSecond, source);
      return sv[0];
    };
  }

  void Download(int kind, const char* what) {
    std::filesystem::remove(near + "/BIG.BIN");
    Pace(1);
    link.server.Next({"sb", "-k", "-q", "big.bin"}, far, 900);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    RunTransferWindow(true, kind, near);
    Report(what, ReadWhole(near + "/BIG.BIN") == data, 0);
    link.HangUp();
    relay.reset();
  }

  void Upload(int kind, const char* what) {
    std::filesystem::remove(far + "/big.bin");
    Pace(0);
    link.server.Next({"rb", "-q"}, far, 900);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    RunTransferWindow(false, kind, near);
    link.HangUp();  // rb writes the file's end when it exits
    Report(what, ReadWhole(far + "/big.bin") == data, 0);
    relay.reset();
  }

  // A streaming receiver on the far side of the relay, fed by a thread.
  void UploadStreaming(const char* what) {
    Begin();
    peer::Receiver receiver('G');
    std::thread farThread;
    link.wrap = [&](int serverFd) {
      close(serverFd);  // this call does not use the command server
      int inner[2], outer[2];
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inner);
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, outer);
      relay = std::make_unique<PacedRelay>(inner[1], outer[0], bytesPerSecond, 0);
      farThread = std::thread([&receiver, fd = outer[1]] {
        // Asks again each second until the sender answers, as a receiver on a real line
        // would: the first ask can reach the modem while it is still talking to us.
        const std::string start = receiver.Begin();
        pollfd p{fd, POLLIN, 0};
        do {
          (void)!write(fd, start.data(), start.size());
        } while (poll(&p, 1, 1000) == 0);
        char buf[65536];
        for (ssize_t n;
             !receiver.done && !receiver.gaveUp && (n = read(fd, buf, sizeof buf)) > 0;) {
          const std::string answer = receiver.Feed(std::string(buf, static_cast<size_t>(n)));
          if (!answer.empty()) (void)!write(fd, answer.data(), answer.size());
        }
        // Lingers until the last answer is through the relay, which then ends the call.
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
      });
      return inner[0];
    };
    link.server.Next({"true"}, far, 5);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    RunTransferWindow(false, 7, near);
    Report(what, receiver.files.size() == 1 && receiver.files[0].data == data, 0);
    relay.reset();  // ends the far thread's read
    if (farThread.joinable()) farThread.join();
    link.HangUp(100);
    link.wrap = nullptr;
  }

  // lrzsz against itself: sb and rb, each on a socket pair, with the relay between.
  // end 0 (sb) or 1 (rb): whose turn-arounds are reported.
  void LrzszPair(const char* what, int end) {
    Begin();
    const std::string pairDir = near + "/pair";
    std::filesystem::remove_all(pairDir);
    std::filesystem::create_directories(pairDir);
    const char* const sbArgs[] = {"sb", "-k", "-q", "big.bin", nullptr};
    const char* const rbArgs[] = {"rb", "-q", nullptr};
    relay = RunPacedPair(sbArgs, far, rbArgs, pairDir, bytesPerSecond);
    Report(what, ReadWhole(pairDir + "/big.bin") == data, end, true);
    relay.reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const size_t kib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 128;
  const double bitsPerSecond = argc > 2 ? std::atof(argv[2]) : 115200;
  const std::string rows = argc > 3 ? argv[3] : "gyuwl";
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  const BenchFiles files(kib << 10);
  const auto header = [&] {
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf(
        "%zu KiB of random data, each direction paced at %.0f bytes a second; %u cores, "
        "load %.2f\n",
        kib, bitsPerSecond / 10, std::thread::hardware_concurrency(), load[0]);
    std::printf("%-42s %8s %8s %7s %9s %19s  %s\n", "", "line", "share", "silent", "over limit",
                "turn-arounds: median max count",
                "CPU s/MiB (main/modem/uart/others), wake-ups a second (main/modem/uart)");
  };
  header();
  CommandLink link;
  ProgramKit kit;  // the transfers run in the transfer window, in the program's main loop
  if (!kit.Open()) {
    std::printf("no terminal on a pty\n");
    return 1;
  }
  Run run{link, files.far, files.near, files.data, bitsPerSecond / 10, nullptr, {}, {}, 0, {}};
  for (int round = 0; round < rounds; ++round) {
    if (rows.find('g') != std::string::npos) run.Download(7, "download Ymodem-G from sb");
    if (rows.find('y') != std::string::npos) run.Download(6, "download Ymodem from sb");
    if (rows.find('u') != std::string::npos) run.Upload(6, "upload Ymodem to rb");
    if (rows.find('w') != std::string::npos)
      run.UploadStreaming("upload Ymodem-G to a streaming receiver");
    if (rows.find('l') != std::string::npos) run.LrzszPair("lrzsz sb to rb (rb's answers)", 1);
    if (rows.find('s') != std::string::npos) run.LrzszPair("lrzsz sb to rb (sb's turns)", 0);
  }
  if (rounds > 1) run.PrintMedians();
  header();
  return 0;
}
