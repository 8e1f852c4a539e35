// The program's transfer path against lrzsz, side by side in one run: the transfer
// window in the kit's main loop, drawn on a terminal (a pty drained by a child process),
// the engine on the serial driver, the UART model and the virtual modem dialled into a
// loopback host running lrzsz; next to lrzsz's sb sending to rb and to a streaming
// receiver over a socket pair. The rows alternate for a number of rounds; medians.
//
//   run_program_transfer [MiB=64] [rounds=3] [rows=gyuwzxGYZ: program G and Y downloads,
//       Y and G uploads, Zmodem download and upload; lrzsz sb to a streaming receiver,
//       sb -k to rb, sz to rz]
// MB/s is 10^6 bytes a second from the start of the (first) file to the end of the
// transfer (the program's receiver may try other start characters first); CPU s/MiB
// counts the program's threads (or both lrzsz processes, or sb and the receiver thread).
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../Measure.h"
#include "ProgramWindow.h"
#include "TransferFiles.h"
#include "platform/pc/Pc.h"
#include "platform/ui/Ui.h"
#include "support/YmodemPeer.h"
#include "transfer/CommandLink.h"
#include "transfer/TransferWindow.h"
#include "transfer/ZmodemTransfer.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::CpuSeconds;

struct Figure {
  double mbps = 0, cpuPerMib = 0;
  bool whole = false;
  long frames = 0;
};

// A streaming receiver on one end of a socket pair, on a thread of its own that notes
// its CPU time.
struct StreamingReceiver {
  peer::Receiver receiver{'G'};
  std::thread thread;
  double cpu = 0;

  void Start(int fd) {
    thread = std::thread([this, fd] {
      const double cpu0 = CpuSeconds(RUSAGE_THREAD);
      const std::string start = receiver.Begin();
      (void)!write(fd, start.data(), start.size());
      char buf[65536];
      for (ssize_t n; !receiver.done && !receiver.gaveUp && (n = read(fd, buf, sizeof buf)) > 0;) {
        const std::string answer = receiver.Feed(std::string(buf, static_cast<size_t>(n)));
        if (!answer.empty()) (void)!write(fd, answer.data(), answer.size());
      }
      close(fd);
      cpu = CpuSeconds(RUSAGE_THREAD) - cpu0;
    });
  }
  void Join() {
    if (thread.joinable()) thread.join();
  }
  bool Got(const std::string& data) const {
    return receiver.files.size() == 1 && receiver.files[0].data == data;
  }
};

struct Bench {
  CommandLink& link;
  std::string far, near, data;

  // The transfer window in the main loop until it closes.
  // kind: a block protocol, or kZmodemKind (downloads go to the folder zmodem/).
  Figure InWindow(bool download, int kind) {
    const long long paints0 = ui::Windows().Paints();
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    // Timed from the first file's start, so the receiver's start-up tries do not count.
    auto started = Clock::now();
    bool fileBegun = false;
    RunTransferWindow(download, kind, near, [&](TransferWindow* w) {
      if (!fileBegun && w->FieldText(TransferField::FileNumber) == "1") {
        fileBegun = true;
        started = Clock::now();
      }
    });
    Figure f;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    f.mbps = static_cast<double>(data.size()) / seconds / 1e6;
    f.cpuPerMib = (CpuSeconds(RUSAGE_SELF) - cpu0) / (static_cast<double>(data.size()) / (1 << 20));
    f.frames = ui::Windows().Paints() - paints0;
    return f;
  }

  Figure Download(int kind) {
    std::filesystem::remove(near + "/BIG.BIN");
    link.server.Next({"sb", "-k", "-q", "big.bin"}, far, 900);
    if (!link.Dial()) return {};
    Figure f = InWindow(true, kind);
    link.HangUp();
    f.whole = ReadWhole(near + "/BIG.BIN") == data;
    return f;
  }

  // An upload to lrzsz's receiver for the protocol (rb or rz).
  Figure Upload(const char* receiver, int kind) {
    std::filesystem::remove(far + "/big.bin");
    link.server.Next({receiver, "-q"}, far, 900);
    if (!link.Dial()) return {};
    Figure f = InWindow(false, kind);
    link.HangUp();
    f.whole = ReadWhole(far + "/big.bin") == data;
    return f;
  }

  Figure UploadStreaming() {
    StreamingReceiver r;
    link.wrap = [&r](int serverFd) {
      close(serverFd);  // this call does not use the command server
      int sv[2];
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
      r.Start(sv[1]);
      return sv[0];
    };
    link.server.Next({"true"}, far, 5);
    Figure f;
    if (link.Dial()) {
      f = InWindow(false, 7);
      link.HangUp(100);
    }
    r.Join();
    link.wrap = nullptr;
    f.whole = r.Got(data);
    f.cpuPerMib -= r.cpu / (static_cast<double>(data.size()) / (1 << 20));
    return f;
  }

  // A sender (sb, sz) in the far folder on one end of a socket pair; `other` serves the
  // second end.
  template <class Other>
  Figure LrzszSb(std::vector<const char*> sbArgs, Other other) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    const double children0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto t0 = Clock::now();
    const pid_t sender = fork();
    if (sender == 0) {
      if (chdir(far.c_str()) != 0) _exit(126);
      dup2(sv[0], 0);
      dup2(sv[0], 1);
      sbArgs.push_back(nullptr);
      execvp(sbArgs[0], const_cast<char* const*>(sbArgs.data()));
      _exit(127);
    }
    close(sv[0]);
    Figure f;
    const double extraCpu = other(sv[1], &f.whole);
    waitpid(sender, nullptr, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    f.mbps = static_cast<double>(data.size()) / seconds / 1e6;
    f.cpuPerMib = (CpuSeconds(RUSAGE_CHILDREN) - children0 + extraCpu) /
                  (static_cast<double>(data.size()) / (1 << 20));
    return f;
  }

  Figure LrzszStreaming() {
    return LrzszSb({"sb", "-q", "big.bin"}, [this](int fd, bool* whole) {
      StreamingReceiver r;
      r.Start(fd);
      r.Join();
      *whole = r.Got(data);
      return r.cpu;
    });
  }

  Figure ZmodemDownload() {
    std::filesystem::remove_all(near + "/zmodem");
    std::filesystem::create_directories(near + "/zmodem");
    link.server.Next({"sz", "-q", "big.bin"}, far, 900);
    if (!link.Dial()) return {};
    Figure f = InWindow(true, kZmodemKind);
    link.HangUp();
    f.whole = ReadWhole(near + "/zmodem/big.bin") == data;
    return f;
  }

  // The sender's command in the far folder on one end of a socket pair, the receiver's
  // in a folder of its own on the other.
  Figure LrzszPair(std::vector<const char*> sender, const char* receiverCommand) {
    const std::string pair = near + "/pair";
    std::filesystem::remove_all(pair);
    std::filesystem::create_directories(pair);
    return LrzszSb(std::move(sender), [&](int fd, bool* whole) {
      const pid_t receiver = fork();
      if (receiver == 0) {
        if (chdir(pair.c_str()) != 0) _exit(126);
        dup2(fd, 0);
        dup2(fd, 1);
        execlp(receiverCommand, receiverCommand, "-q", static_cast<char*>(nullptr));
        _exit(127);
      }
      close(fd);
      waitpid(receiver, nullptr, 0);
      *whole = ReadWhole(pair + "/big.bin") == data;
      return 0.0;
    });
  }

  Figure LrzszAcked() { return LrzszPair({"sb", "-k", "-q", "big.bin"}, "rb"); }
  Figure LrzszZmodem() { return LrzszPair({"sz", "-q", "big.bin"}, "rz"); }
};

struct Row {
  char key;
  const char* what;
  Figure (*run)(Bench&);
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // a receiver may answer after sb has gone
  const size_t mib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 64;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string wanted = argc > 3 ? argv[3] : "gyuwzxGYZ";
  if (!CommandServer::Available("sb") || !CommandServer::Available("rb")) {
    std::printf("lrzsz (sb, rb) is not installed\n");
    return 1;
  }
  const BenchFiles files(mib << 20);
  CommandLink link;
  ProgramKit kit;
  if (!kit.Open()) {
    std::printf("no terminal on a pty\n");
    return 1;
  }
  Bench bench{link, files.far, files.near, files.data};

  const Row rows[] = {
      {'g', "program: Ymodem-G download from sb", [](Bench& b) { return b.Download(7); }},
      {'y', "program: Ymodem download from sb -k", [](Bench& b) { return b.Download(6); }},
      {'u', "program: Ymodem upload to rb", [](Bench& b) { return b.Upload("rb", 6); }},
      {'w', "program: Ymodem-G upload to a streaming receiver",
       [](Bench& b) { return b.UploadStreaming(); }},
      {'z', "program: Zmodem download from sz", [](Bench& b) { return b.ZmodemDownload(); }},
      {'x', "program: Zmodem upload to rz", [](Bench& b) { return b.Upload("rz", kZmodemKind); }},
      {'G', "lrzsz: sb to a streaming receiver (Ymodem-G)",
       [](Bench& b) { return b.LrzszStreaming(); }},
      {'Y', "lrzsz: sb -k to rb (Ymodem)", [](Bench& b) { return b.LrzszAcked(); }},
      {'Z', "lrzsz: sz to rz (Zmodem)", [](Bench& b) { return b.LrzszZmodem(); }},
  };
  std::map<char, std::vector<Figure>> got;
  for (int round = 0; round < rounds; ++round) {
    for (const Row& row : rows) {
      if (wanted.find(row.key) == std::string::npos) continue;
      const Figure f = row.run(bench);
      got[row.key].push_back(f);
      std::fprintf(stderr, "round %d: %-50s %8.2f MB/s %8.4f CPU s/MiB%s\n", round + 1, row.what,
                   f.mbps, f.cpuPerMib, f.whole ? "" : "  NOT IDENTICAL");
    }
  }
  std::printf("%zu MiB of random data, %d rounds, medians; %u cores, load %.2f\n", mib, rounds,
              std::thread::hardware_concurrency(), [] {
                double load[1] = {0};
                getloadavg(load, 1);
                return load[0];
              }());
  for (const Row& row : rows) {
    auto it = got.find(row.key);
    if (it == got.end()) continue;
    std::vector<double> mbps, cpu;
    int whole = 0;
    long frames = 0;
    for (const Figure& f : it->second) {
      mbps.push_back(f.mbps);
      cpu.push_back(f.cpuPerMib);
      whole += f.whole;
      frames = std::max(frames, f.frames);
    }
    std::printf("%-50s %8.2f MB/s %8.4f CPU s/MiB  %d/%zu identical", row.what, Median(mbps),
                Median(cpu), whole, it->second.size());
    if (row.key >= 'a') std::printf("  %ld frames", frames);
    std::printf("\n");
  }
  return 0;
}
