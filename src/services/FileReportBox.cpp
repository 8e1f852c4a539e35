// The file layer's error report on the display: a modal box with the error, the file's
// name and the countdown or "press any key to continue", run in a loop of its own.
#include "services/FileReportBox.h"

#include <vector>

#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "services/File.h"
#include "services/FileRetry.h"
#include "services/ProgramEvents.h"

namespace {

class ReportBox : public ui::Window {
 public:
  explicit ReportBox(const FileReportLines& lines)
      : ui::Window(39 - lines.width / 2, 14, lines.width, 9, "", ui::kBorder | ui::kModal) {
    int inner = lines.width - 2;
    Add<ui::StaticText>(0, 1, inner, lines.error, ui::Align::Centre);
    Add<ui::StaticText>(0, 3, inner, lines.fileName, ui::Align::Centre);
    prompt = Add<ui::StaticText>(0, 5, inner, lines.prompt, ui::Align::Centre);
  }
  ui::StaticText* prompt;
};

// Waits for the answer; events meant for other windows are kept and put back after.
bool RunReport(const FileReport& report) {
  ui::WindowManager& windows = ui::Windows();
  ui::EventManager& events = ui::Events();
  const bool wasBusy = windows.Busy();
  if (wasBusy) windows.SetBusy(false);  // the report needs the keyboard
  FileReportLines lines = FileReportFormat(report);
  auto* box = static_cast<ReportBox*>(windows.Add(std::make_unique<ReportBox>(lines)));
  windows.Refresh();
  int seconds = 10;
  if (report.automaticRetry) events.PostAfter(kFileRetrySecondEvent, box, 18);
  std::vector<ui::Event> kept;
  bool cancelled = false;
  for (;;) {
    ui::Event ev;
    if (!events.Next(ev)) continue;
    if (ev.kind == ui::EventKind::Key) {
      if (!report.automaticRetry) break;
      if (ev.code == ui::key::kEsc) {
        cancelled = true;
        break;
      }
      continue;
    }
    if (ev.IsCommand(kFileRetrySecondEvent) && ev.target == box) {
      if (--seconds < 0) break;
      box->prompt->SetText(FileReportCountdown(seconds));
      windows.Refresh();
      events.PostAfter(kFileRetrySecondEvent, box, 18);
      continue;
    }
    if (ev.kind == ui::EventKind::Command || ev.kind == ui::EventKind::Resize) kept.push_back(ev);
  }
  windows.Close(box);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) events.Post(*it, ui::QueueEnd::Head);
  if (wasBusy) windows.SetBusy(true);
  windows.Refresh();
  // Without a countdown the key only acknowledges: the layer gives up either way.
  return report.automaticRetry ? cancelled : true;
}

// Shown for the two seconds before a forced abort; nullptr takes it away again.
void ShowAbort(const char* text) {
  static ui::Window* box = nullptr;
  if (text == nullptr) {
    if (box != nullptr) ui::Windows().Close(box);
    box = nullptr;
    ui::Windows().Refresh();
    return;
  }
  box = ui::Windows().Add(std::make_unique<ui::Window>(3, 11, 74, 3, "", ui::kBorder | ui::kModal));
  box->Add<ui::StaticText>(0, 0, 72, text, ui::Align::Centre);
  ui::Windows().Refresh();
}

}  // namespace

void FileReportBoxInstall() {
  FileSetReportPresenter(&RunReport);
  FileSetAbortNotice(&ShowAbort);
}
