#include "terminal/TerminalTransferMenu.h"

#include <algorithm>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Dialogs.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "terminal/TerminalWindow.h"

bool TerminalReturnRequested = false;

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

namespace {

// Below the terminal's 27 rows when there is room for at least the buttons between
// borders; otherwise over the terminal's bottom rows when brought forward.
int MenuTop() {
  const int rows = ui::Metrics().rows;
  return rows >= kTerminalFrameRows + 3 ? kTerminalFrameRows : rows - 5;
}

int MenuHeight() {
  return std::min(5, ui::Metrics().rows - MenuTop());
}

}  // namespace

TerminalTransferMenu::TerminalTransferMenu(bool withClose)
    : Window(ui::Metrics().centreColumn - (withClose ? 23 : 20), MenuTop(), withClose ? 46 : 40,
             MenuHeight(), "", ui::kBorder) {
  const int row = MenuHeight() - 3;
  // With four buttons they move closer together.
  const int step = withClose ? 10 : 0;
  auto* upload = Add<ui::Button>(2, row, 8, "~Upload",
                                 [] { RunOrExplain(Openers.transferUploadOpen, "Uploading"); });
  Add<ui::Button>(withClose ? 12 : 14, row, 10, "~Download",
                  [] { RunOrExplain(Openers.transferDownloadOpen, "Downloading"); });
  Add<ui::Button>(withClose ? 24 : 28, row, 8, "~Hangup", [this] { HangUp(); });
  if (withClose) {
    Add<ui::Button>(24 + step, row, 8, "~Close", [] {
      if (ui::Window* t = WindowRegistry[kTerminalSlot]; t && ui::Windows().Contains(t)) t->Close();
    });
  }
  SetDefaultControl(upload);
}

void TerminalReturnAfterTransfer() {
  TerminalReturnRequested = true;
  auto* terminal = dynamic_cast<TerminalWindow*>(WindowRegistry[kTerminalSlot]);
  ui::Window* menu = terminal ? terminal->TransferMenu() : nullptr;
  if (menu && ui::Windows().Contains(menu)) {
    ui::Events().Post(kHostPollEvent, menu, ui::QueueEnd::Tail);
  } else {
    TerminalReturnRequested = false;
    ShowTerminal();
  }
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
  if (ev.IsKey(ui::key::kEsc)) {
    ShowTerminal();
    return true;
  }
  if (ev.IsCommand(kHostPollEvent)) {
    if (TerminalReturnRequested) {
      TerminalReturnRequested = false;
      ShowTerminal();
    }
    return true;
  }
  return Window::HandleEvent(ev);
}
