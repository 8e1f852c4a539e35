// Transfer efficiency on a slow line: the same rows as the speed run (Ymodem-G and Ymodem
// downloads from lrzsz's sb, uploads to its rb and to a streaming receiver of our own, and
// sb to rb), with a relay that paces each direction at a line rate, byte by byte, as a
// serial line of that speed would. A random file of 128 KiB by default (1 MiB would take
// over 90 s a row at 115200 bit/s).
//
//   run_transfer_paced [KiB=128] [bit/s=115200] [rows=gyuwl]
// Efficiency is file bytes / (line time x bytes a second of the line), at 10 bits a byte.
// Line time runs from the first byte the sender puts on the line (the header block) to
// the last byte delivered in either direction (the receiver's last answer). Silent is the
// part of it with nothing on the line either way for over 0.1 s, and "without" the share
// once that is taken out.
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
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "../Measure.h"
#include "PacedRelay.h"
#include "TransferFiles.h"
#include "support/YmodemPeer.h"
#include "transfer/CommandLink.h"
#include "transfer/RecordingView.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  CommandLink& link;
  std::string far, near, data;
  double bytesPerSecond;
  std::unique_ptr<PacedRelay> relay;

  double cpu0 = 0;
  void Report(const char* what, bool whole) {
    const double seconds = relay->LineSeconds(), silent = relay->SilentSeconds();
    const double bytes = static_cast<double>(data.size());
    const double cpu = bench::CpuSecondsExcept("relay") - cpu0;
    std::printf("%-42s %7.2f s %6.2f %%   %5.2f s %6.2f %%  %6.3f  %s\n", what, seconds,
                100.0 * bytes / (seconds * bytesPerSecond), silent,
                100.0 * bytes / ((seconds - silent) * bytesPerSecond), cpu / (bytes / (1 << 20)),
                whole ? "identical" : "DIFFERENT");
    std::fflush(stdout);
  }

  // The relay sits between the modem and the far end; `source` is 1 when the far end sends.
  void Pace(int source) {
    cpu0 = bench::CpuSecondsExcept("relay");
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
    RecordingView view;
    TransferEngine engine(view);
    engine.Receive(nullptr, kind);
    RunSteps(engine, view);
    Report(what, ReadWhole(near + "/BIG.BIN") == data);
    link.HangUp();
    relay.reset();
  }

  void Upload(int kind, const char* what) {
    std::filesystem::remove(far + "/big.bin");
    Pace(0);
    link.server.Next({"rb", "-q"}, far, 900);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    RecordingView view;
    TransferEngine engine(view);
    engine.Send((near + "/big.bin").c_str(), kind);
    RunSteps(engine, view);
    link.HangUp();  // rb writes the file's end when it exits
    Report(what, ReadWhole(far + "/big.bin") == data);
    relay.reset();
  }

  // A streaming receiver on the far side of the relay, fed by a thread.
  void UploadStreaming(const char* what) {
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
    RecordingView view;
    TransferEngine engine(view);
    engine.Send((near + "/big.bin").c_str(), 7);
    RunSteps(engine, view);
    Report(what, receiver.files.size() == 1 && receiver.files[0].data == data);
    relay.reset();  // ends the far thread's read
    if (farThread.joinable()) farThread.join();
    link.HangUp(100);
    link.wrap = nullptr;
  }

  // lrzsz against itself: sb and rb, each on a socket pair, with the relay between.
  void LrzszPair(const char* what) {
    const std::string pairDir = near + "/pair";
    std::filesystem::remove_all(pairDir);
    std::filesystem::create_directories(pairDir);
    const char* const sbArgs[] = {"sb", "-k", "-q", "big.bin", nullptr};
    const char* const rbArgs[] = {"rb", "-q", nullptr};
    relay = RunPacedPair(sbArgs, far, rbArgs, pairDir, bytesPerSecond);
    Report(what, ReadWhole(pairDir + "/big.bin") == data);
    relay.reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const size_t kib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 128;
  const double bitsPerSecond = argc > 2 ? std::atof(argv[2]) : 115200;
  const BenchFiles files(kib << 10);
  std::printf("%zu KiB of random data, each direction paced at %.0f bytes a second\n", kib,
              bitsPerSecond / 10);
  std::printf("%-42s %9s %8s   %7s %8s  %6s\n", "", "line", "share", "silent", "without",
              "CPU s/MiB (the program's threads)");
  CommandLink link;
  Run run{link, files.far, files.near, files.data, bitsPerSecond / 10, nullptr};
  const std::string rows = argc > 3 ? argv[3] : "gyuwl";
  if (rows.find('g') != std::string::npos) run.Download(7, "download Ymodem-G from sb");
  if (rows.find('y') != std::string::npos) run.Download(6, "download Ymodem from sb");
  if (rows.find('u') != std::string::npos) run.Upload(6, "upload Ymodem to rb");
  if (rows.find('w') != std::string::npos)
    run.UploadStreaming("upload Ymodem-G to a streaming receiver");
  if (rows.find('l') != std::string::npos) run.LrzszPair("lrzsz sb to rb (Ymodem)");
  return 0;
}
