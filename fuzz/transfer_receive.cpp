// Any bytes from the line into the transfer engine's receive steps, and the received
// header's name and size rules on the same bytes. The first byte picks the kind; the rest
// is what the sender sends, all of it, before the engine starts. Once the engine keeps
// timing out (the input is spent) the carrier goes, which must end the receive.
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
#include <deque>
#include <filesystem>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "transfer/RecordingView.h"
#include "transfer/TransferEngine.h"

namespace {

struct Line {
  vt::MemoryLinePair pair;
  std::string dir;
};

Line& TheLine() {
  static Line* line = [] {
    auto* l = new Line;
    vt::ClockUseTestClock(0);
    vt::ClockSetAutoAdvance(true);
    vt::PcReset();
    l->pair = vt::MemoryLinePair::Create();
    vt::LineUseDevice(l->pair.device);
    DelayCalibrate();
    l->pair.far->SetCts(true);
    l->pair.far->SetDcd(true);
    SerialOpen(4, 0x3F8, 115200, 8);
    char pattern[] = "/tmp/vantrel-fuzz-XXXXXX";
    l->dir = mkdtemp(pattern);
    std::atexit([] { std::filesystem::remove_all(TheLine().dir); });
    return l;
  }();
  return *line;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0) CheckHeaderRules(data + 1, size - 1);
  Line& line = TheLine();
  std::filesystem::remove_all(line.dir);
  std::filesystem::create_directories(line.dir);
  Config = {};
  std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", line.dir.c_str());
  line.pair.far->SetDcd(true);
  line.pair.far->ReadAll();
  TransferPurge(false);

  const int kind = size > 0 && (data[0] & 1) ? 7 : 6;
  if (size > 1)
    line.pair.far->Write(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  {
    RecordingView view;
    TransferEngine engine(view);
    engine.Receive(nullptr, kind);
    for (int steps = 0; !view.queue.empty() && !view.closed; ++steps) {
      // Bounded: a silent line must end the receive once the carrier goes.
      if (engine.totalErrors >= 6 || steps == 20000) line.pair.far->SetDcd(false);
      if (steps > 40000) __builtin_trap();
      const int event = view.queue.front();
      view.queue.pop_front();
      engine.Step(event);
    }
    if (!view.closed) __builtin_trap();
    int present = 0;
    for (const auto& entry : std::filesystem::directory_iterator(line.dir)) {
      (void)entry;
      ++present;
    }
    // Only files reported complete stay; an abort removes the one it was writing.
    if (present > std::count(view.statuses.begin(), view.statuses.end(), "File Completed!"))
      __builtin_trap();
  }
  return 0;
}
