// Zmodem efficiency on a slow line: a download from lrzsz's sz and an upload to its rz
// through the program's serial path, and sz to rz, with a relay pacing each direction at
// a line rate. A random file of 128 KiB by default.
//
//   run_zmodem_paced [KiB=128] [bit/s=115200] [rows=dul]
// Share is file bytes / (line time x bytes a second of the line), at 10 bits a byte. The
// framing limit is the share a sender of 1024-byte subpackets with CRC-32 and the usual
// escapes reaches at best on this file (its frames' bytes against the file's); "of limit"
// is the share against it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PacedRelay.h"
#include "TransferFiles.h"
#include "transfer/CommandLink.h"
#include "transfer/TransferIoSerial.h"
#include "transfer/ZmodemEngine.h"

namespace {

class QuietView : public ZmodemView {
 public:
  void ZmodemShow(const ZmodemProgress& p) override { status = p.status; }
  void ZmodemAskExisting(const std::string&, int64_t, int64_t) override {}
  std::string status;
};

// The bytes of the file's frames: ZFILE and its subpacket, ZDATA, the subpackets, ZEOF.
double FramingLimit(const std::string& data) {
  zmodem::Escaper esc;
  std::vector<uint8_t> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  zmodem::EncodeHeader(zmodem::Header::At(zmodem::ZFILE, 0, zmodem::HeaderFormat::Bin32), esc, out);
  const std::string info = std::string("big.bin") + '\0' + std::to_string(data.size()) + " 0";
  zmodem::EncodeSubpacket(reinterpret_cast<const uint8_t*>(info.data()), info.size() + 1,
                          zmodem::ZCRCW, true, esc, out);
  zmodem::EncodeHeader(zmodem::Header::At(zmodem::ZDATA, 0, zmodem::HeaderFormat::Bin32), esc, out);
  for (size_t at = 0; at < data.size(); at += 1024) {
    const size_t n = std::min<size_t>(1024, data.size() - at);
    zmodem::EncodeSubpacket(bytes + at, n, n < 1024 ? zmodem::ZCRCE : zmodem::ZCRCG, true, esc,
                            out);
  }
  zmodem::EncodeHeader(zmodem::Header::At(zmodem::ZEOF, 0, zmodem::HeaderFormat::Bin32), esc, out);
  return static_cast<double>(data.size()) / static_cast<double>(out.size());
}

struct Run {
  CommandLink& link;
  std::string far, near, data;
  double bytesPerSecond;
  double limit;
  std::unique_ptr<PacedRelay> relay;

  void Report(const char* what, bool whole) {
    const double seconds = relay->LineSeconds(), silent = relay->SilentSeconds();
    const double share = static_cast<double>(data.size()) / (seconds * bytesPerSecond);
    std::printf("%-34s %7.2f s %6.2f %%  %6.2f %% of limit  %5.2f s silent  %s\n", what, seconds,
                100.0 * share, 100.0 * share / limit, silent, whole ? "identical" : "DIFFERENT");
    std::fflush(stdout);
  }

  // The relay sits between the modem and the far end; `source` is 1 when the far end sends.
  void Pace(int source) {
    link.wrap = [this, source](int farFd) {
      int sv[2];
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
      relay = std::make_unique<PacedRelay>(sv[1], farFd, bytesPerSecond, source);
      return sv[0];
    };
  }

  template <typename Start>
  void Session(const char* what, int source, std::vector<std::string> argv, Start start,
               const std::string& result) {
    Pace(source);
    link.server.Next(std::move(argv), far, 900);
    if (!link.Dial()) return (void)std::printf("%s: no connection\n", what);
    QuietView view;
    ZmodemEngine engine(TransferSerialIo(), TransferDiskFiles(), view);
    start(engine);
    while (engine.Step()) {
    }
    link.HangUp();
    Report(what, ReadWhole(result) == data);
    relay.reset();
  }

  void Download(const char* what) {
    std::filesystem::remove(near + "/big.bin");
    Session(
        what, 1, {"sz", "-q", "big.bin"}, [&](ZmodemEngine& e) { e.Receive(near); },
        near + "/big.bin");
  }
  void Upload(const char* what) {
    std::filesystem::remove(far + "/big.bin");
    Session(
        what, 0, {"rz", "-q"}, [&](ZmodemEngine& e) { e.Send({near + "/big.bin"}); },
        far + "/big.bin");
  }

  // lrzsz against itself: sz and rz, each on a socket pair, with the relay between.
  void LrzszPair(const char* what) {
    const std::string pairDir = near + "/pair";
    std::filesystem::remove_all(pairDir);
    std::filesystem::create_directories(pairDir);
    const char* const szArgs[] = {"sz", "-q", "big.bin", nullptr};
    const char* const rzArgs[] = {"rz", "-q", nullptr};
    relay = RunPacedPair(szArgs, far, rzArgs, pairDir, bytesPerSecond);
    Report(what, ReadWhole(pairDir + "/big.bin") == data);
    relay.reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const size_t kib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 128;
  const double bitsPerSecond = argc > 2 ? std::atof(argv[2]) : 115200;
  const BenchFiles files(kib << 10);
  const double limit = FramingLimit(files.data);
  std::printf(
      "%zu KiB of random data, each direction paced at %.0f bytes a second; "
      "framing limit %.2f %%\n",
      kib, bitsPerSecond / 10, 100.0 * limit);
  CommandLink link;
  Run run{link, files.far, files.near, files.data, bitsPerSecond / 10, limit, nullptr};
  const std::string rows = argc > 3 ? argv[3] : "dul";
  if (rows.find('d') != std::string::npos) run.Download("download Zmodem from sz");
  if (rows.find('u') != std::string::npos) run.Upload("upload Zmodem to rz");
  if (rows.find('l') != std::string::npos) run.LrzszPair("lrzsz sz to rz (Zmodem)");
  return 0;
}
