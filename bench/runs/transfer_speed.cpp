// Transfer speed over a socket link through the program's serial path (virtual modem,
// UART model, rings): Ymodem-G and Ymodem downloads from lrzsz's sb and uploads to its
// rb (a streaming receiver of our own for Ymodem-G uploads, which rb does not offer),
// next to lrzsz's sb and rb joined by a socket pair. A random file of 64 MiB by default.
//
//   run_transfer_speed [MiB=64] [rows=gyuwl: G and Y downloads, Y and G uploads, lrzsz]
// Prints MB/s (10^6 bytes a second, from the file's start to the end of the transfer)
// and CPU seconds per MiB (this process, or both lrzsz processes for their own row).
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "SpeedReport.h"
#include "TransferFiles.h"
#include "support/YmodemPeer.h"
#include "transfer/CommandLink.h"
#include "transfer/RecordingView.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the first file starts, so the receiver's start-up tries are not timed.
class TimedView : public RecordingView {
 public:
  void TransferShow(TransferField field, const std::string& text) override {
    if (field == TransferField::FileNumber && text == "1") started = Clock::now();
    RecordingView::TransferShow(field, text);
  }
  Clock::time_point started = Clock::now();
};

// What the engine said, and where the file went wrong.
void Explain(const RecordingView& view, const std::string& got) {
  std::printf("  %zu bytes arrived; the engine said", got.size());
  const size_t from = view.statuses.size() > 6 ? view.statuses.size() - 6 : 0;
  for (size_t i = from; i < view.statuses.size(); ++i) {
    std::printf(" [%s]", view.statuses[i].c_str());
  }
  std::printf("\n");
}

struct Run {
  CommandLink& link;
  std::string far, near, data;

  void Download(int kind, const char* what) {
    std::filesystem::remove(near + "/BIG.BIN");
    link.server.Next({"sb", "-k", "-q", "big.bin"}, far, 900);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    TimedView view;
    TransferEngine engine(view);
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    engine.Receive(nullptr, kind);
    RunSteps(engine, view);
    const double seconds = std::chrono::duration<double>(Clock::now() - view.started).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    link.HangUp();
    const std::string got = ReadWhole(near + "/BIG.BIN");
    Report(what, data.size(), seconds, cpu, got == data);
    if (got != data) Explain(view, got);
  }

  void Upload(int kind, const char* what) {
    std::filesystem::remove(far + "/big.bin");
    link.server.Next({"rb", "-q"}, far, 900);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    TimedView view;
    TransferEngine engine(view);
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    engine.Send((near + "/big.bin").c_str(), kind);
    RunSteps(engine, view);
    const double seconds = std::chrono::duration<double>(Clock::now() - view.started).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    link.HangUp();
    Report(what, data.size(), seconds, cpu, ReadWhole(far + "/big.bin") == data);
  }

  // A streaming receiver on the far end of a socket pair, fed by a thread.
  void UploadStreaming(const char* what) {
    peer::Receiver receiver('G');
    std::thread far;
    link.wrap = [&](int serverFd) {
      close(serverFd);  // this call does not use the command server
      int sv[2];
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
      far = std::thread([&receiver, fd = sv[1]] {
        const std::string start = receiver.Begin();
        (void)!write(fd, start.data(), start.size());
        char buf[65536];
        for (ssize_t n;
             !receiver.done && !receiver.gaveUp && (n = read(fd, buf, sizeof buf)) > 0;) {
          const std::string answer = receiver.Feed(std::string(buf, static_cast<size_t>(n)));
          if (!answer.empty()) (void)!write(fd, answer.data(), answer.size());
        }
        close(fd);
      });
      return sv[0];
    };
    link.server.Next({"true"}, this->far, 5);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    TimedView view;
    TransferEngine engine(view);
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    engine.Send((near + "/big.bin").c_str(), 7);
    RunSteps(engine, view);
    const double seconds = std::chrono::duration<double>(Clock::now() - view.started).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    link.HangUp(100);  // the far thread's read ends with the call
    if (far.joinable()) far.join();
    link.wrap = nullptr;
    const bool whole = receiver.files.size() == 1 && receiver.files[0].data == data;
    Report(what, data.size(), seconds, cpu, whole);
    if (!whole) {
      std::printf("  the receiver %s after %d refused blocks\n",
                  receiver.gaveUp ? "gave up" : "kept no file", receiver.naks);
      Explain(view, "");
    }
  }

  // lrzsz against itself: sb and rb joined by a socket pair.
  void LrzszPair(const char* what) {
    const std::string pairDir = near + "/pair";
    std::filesystem::remove_all(pairDir);
    std::filesystem::create_directories(pairDir);
    const char* sender[] = {"sb", "-k", "-q", "big.bin", nullptr};
    const char* receiver[] = {"rb", "-q", nullptr};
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
  const std::string rows = argc > 2 ? argv[2] : "gyuwl";
  if (rows.find('g') != std::string::npos) run.Download(7, "download Ymodem-G from sb");
  if (rows.find('y') != std::string::npos) run.Download(6, "download Ymodem from sb");
  if (rows.find('u') != std::string::npos) run.Upload(6, "upload Ymodem to rb");
  if (rows.find('w') != std::string::npos)
    run.UploadStreaming("upload Ymodem-G to a streaming receiver");
  if (rows.find('l') != std::string::npos) run.LrzszPair("lrzsz sb to rb (Ymodem, socket pair)");
  return 0;
}
