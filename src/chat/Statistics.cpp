// "User Statistics": the host's "V" screen read into "STAT.$$$" with each field's frame
// replaced by our label, then shown. The reading ends at the main prompt, and also when
// the host has said nothing for 10 s or sent more lines than the screen has, so that a
// host that never sends its prompt cannot hold the program while the carrier is up.
#include <string>

#include "chat/Chat.h"
#include "chat/ChatReactions.h"
#include "platform/ui/TextArea.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

constexpr const char kStatisticsFile[] = "STAT.$$$";
constexpr const char kStatisticsCutNote[] = "--- The host stopped; the rest is missing. ---";
constexpr size_t kStatisticsMaxBytes = 16384;

std::string StatisticsPath() {
  return std::string(Config.workDir) + kStatisticsFile;
}

// The screen from the host into the file; the bytes written.
long StatisticsRead() {
  const std::string path = StatisticsPath();
  if (FileExists(path.c_str())) FileDelete(path.c_str());
  BufferedFile file;
  const bool open = FileOpen(path.c_str(), FileModeWrite | FileModeCreate, &file) == 0;
  HostSendCommand("V");
  HostSendCr();
  HostDropLine();
  HostDropLine();
  StatisticsReader reader;
  long bytes = 0;
  int lines = 0;
  auto write = [&](const std::string& text) {
    const std::string line = text + "\r\n";
    HostPauseOutput();
    if (open) FileWrite(line.data(), static_cast<int>(line.size()), &file);
    HostResumeOutput();
    bytes += static_cast<long>(line.size());
    ++lines;
  };
  TimerStart(kPollTimer, kStatisticsSilentTicks);
  while (!reader.Ended()) {
    if (lines >= kStatisticsMaxLines) {
      write(kStatisticsCutNote);
      break;
    }
    const int b = HostNextByte(kPollTimer);
    if (b < 0) {
      if (HostLineUp()) write(kStatisticsCutNote);
      break;
    }
    TimerStart(kPollTimer, kStatisticsSilentTicks);
    if (reader.Feed(static_cast<uint8_t>(b)) == StatisticsReader::Result::Line)
      write(reader.Line());
  }
  if (open) FileClose(&file);
  return bytes;
}

std::string StatisticsText(long bytes) {
  BufferedFile file;
  std::string text;
  if (FileOpen(StatisticsPath().c_str(), FileModeRead, &file) != 0) return text;
  text.resize(static_cast<size_t>(std::min<long>(bytes, kStatisticsMaxBytes)));
  const int n = FileRead(text.data(), static_cast<int>(text.size()), &file);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  FileClose(&file);
  return text;
}

class StatisticsWindow : public ui::Window {
 public:
  explicit StatisticsWindow(const std::string& text)
      : ui::Window(CentreColumn - 15, CentreRow - 8, 30, 16, "User Statistics",
                   ui::kBorder | ui::kSystemButton) {
    SetHelpTopic(33);
    auto* area = Add<ui::TextArea>(0, 0, 28, 14, kStatisticsMaxBytes, true);
    area->SetText(text);
    SetDefaultControl(area);
    PostAfter(kHostPollEvent, kOneSecondTicks);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(kHostPollEvent)) {
      KeepAwake();
      PostAfter(kHostPollEvent, kOneSecondTicks);
      return true;
    }
    KeepAwake();
    return ui::Window::HandleEvent(ev);
  }

 private:
  // The host is kept awake while the window is read; a loss is noticed once.
  void KeepAwake() {
    if (HostCheckCarrier() && !HostSession.carrierLostSeen) {
      SerialPutChar(kIdleByte);
      SerialDrain();
    }
  }
};

}  // namespace

void StatisticsOpen() {
  if (!WindowRegistryMakeRoom(kStatisticsSlot, SlotTaken::BringForward)) return;
  SetBusyPointer(true);
  ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 40, 3,
                                    "Please wait... Getting Information...");
  const long bytes = StatisticsRead();
  HostPopupClose(popup);
  SetBusyPointer(false);
  WindowRegistryOpen<StatisticsWindow>(kStatisticsSlot, SlotTaken::Refuse, StatisticsText(bytes));
}
