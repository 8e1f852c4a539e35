// Any bytes from the line into the transfer engine's receive steps through the I/O seam,
// and the received header's name and size rules on the same bytes. The first byte picks
// the kind and the mode; the rest is what the sender sends, all of it, before the engine
// starts. Once the input is spent the line is silent, which must end the receive.
//
// Whatever came, the engine must end, every file left in the download folder must be one
// it reported complete (no temporary stays), and every name must obey the rules for
// received names.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "services/Configuration.h"
#include "transfer/RecordingView.h"
#include "transfer/ScriptedIo.h"
#include "transfer/TransferEngine.h"
#include "transfer/TransferIoSerial.h"

namespace {

const std::string& Folder() {
  static const std::string* dir = [] {
    char pattern[] = "/tmp/vantrel-fuzz-XXXXXX";
    auto* d = new std::string(mkdtemp(pattern));
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return d;
  }();
  return *dir;
}

void CheckHeaderRules(const uint8_t* data, size_t size) {
  uint8_t block[128] = {};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  bool tooLong = false;
  const std::string name = ReceivedName(block, sizeof block, &tooLong);
  if (name.size() > 12 || name == "." || name == "..") __builtin_trap();
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E || c == '/' || c == '\\' || c == ':' || std::islower(c))
      __builtin_trap();
  }
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) __builtin_trap();
  if (ReceivedSize(block, sizeof block) < -1) __builtin_trap();
}

// The kinds a receive runs: Ymodem, Ymodem-G and the three Xmodem ones.
constexpr int kKinds[] = {6, 7, 2, 3, 4, 5};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0) CheckHeaderRules(data + 1, size - 1);
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder());
  Config = {};
  std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", Folder().c_str());

  const uint8_t pick = size > 0 ? data[0] : 0;
  const int kind = kKinds[(pick & 0x7F) % std::size(kKinds)];
  ScriptedIo io;
  if (size > 1) io.input.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    RecordingView view;
    view.terminal = (pick & 0x80) == 0;
    TransferEngine engine(view, io, TransferDiskFiles());
    engine.Receive(kind <= 5 ? "x.bin" : nullptr, kind);
    for (int steps = 0; !view.queue.empty() && !view.closed; ++steps) {
      // Bounded: a silent line ends the receive by itself.
      if (steps > 200000) __builtin_trap();
      const int event = view.queue.front();
      view.queue.pop_front();
      engine.Step(event);
    }
    if (!view.closed) __builtin_trap();
    int present = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      (void)entry;
      ++present;
    }
    // Only files reported complete stay; an abort removes the one it was writing.
    const auto done = std::count(view.statuses.begin(), view.statuses.end(), "File Completed!");
    if (present > done) __builtin_trap();
  }
  return 0;
}
