#include "terminal/TerminalTransferMenu.h"

#include "hostlink/HostLink.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "shell/Dialogs.h"
#include "shell/WindowRegistry.h"
#include "terminal/TerminalWindow.h"

bool TerminalReturnRequested = false;
void (*TerminalUploadAction)() = nullptr;
void (*TerminalDownloadAction)() = nullptr;

namespace {

void RunOrExplain(void (*action)(), const char* what) {
  if (action) {
    action();
    return;
  }
  ShowNotice(44, "Transfer", what, "is not available yet.");
}

void ShowTerminal() {
  ui::Window* terminal = WindowRegistry[kTerminalSlot];
  if (terminal && ui::Windows().Contains(terminal)) ui::Windows().BringToFront(terminal);
}

}  // namespace

// 40 x 5 at the bottom of the screen, so that on a tall screen it sits below the
// terminal's 27 rows.
TerminalTransferMenu::TerminalTransferMenu()
    : Window(ui::Metrics().centreColumn - 20, ui::Metrics().rows - 5, 40, 5, "", ui::kBorder) {
  auto* upload =
      Add<ui::Button>(2, 2, 8, "~Upload", [] { RunOrExplain(TerminalUploadAction, "Uploading"); });
  Add<ui::Button>(14, 2, 10, "~Download",
                  [] { RunOrExplain(TerminalDownloadAction, "Downloading"); });
  Add<ui::Button>(28, 2, 8, "~Hangup", [this] { HangUp(); });
  SetDefaultControl(upload);
}

void TerminalTransferMenu::HangUp() {
  SetBusyPointer(true);
  SerialHangup();
  Delay(200);  // 2 seconds with DTR low
  SerialSetDtr();
  ShowTerminal();
  SetBusyPointer(false);
}

bool TerminalTransferMenu::HandleEvent(const ui::Event& ev) {
  if (ev.IsCommand(kTerminalPollEvent)) {
    if (TerminalReturnRequested) {
      TerminalReturnRequested = false;
      ShowTerminal();
    }
    return true;
  }
  return Window::HandleEvent(ev);
}
