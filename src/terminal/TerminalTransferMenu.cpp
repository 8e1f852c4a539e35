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

// An opener that is not set gives a notice instead of a call through a null pointer.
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

// The terminal brought back in front, for the buttons that act on its screen.
TerminalWindow* FrontTerminal() {
  ShowTerminal();
  ui::Window* terminal = WindowRegistry[kTerminalSlot];
  return terminal && ui::Windows().Contains(terminal) ? static_cast<TerminalWindow*>(terminal)
                                                      : nullptr;
}

}  // namespace

namespace {

// Below the terminal's 27 rows when there is room for at least the buttons between
// borders; otherwise over the terminal's bottom rows when brought forward.
int MenuTop() {
  // With 30 rows the menu starts at row 27 and is 3 high; with 25 it starts at row 20 and is 5
  // high, covering the terminal's bottom.
  const int rows = ui::Metrics().rows;
  return rows >= kTerminalFrameRows + 3 ? kTerminalFrameRows : rows - 5;
}

int MenuHeight() {
  return std::min(5, ui::Metrics().rows - MenuTop());
}

}  // namespace

TerminalTransferMenu::TerminalTransferMenu(bool withClose)
    : Window(ui::Metrics().centreColumn - (withClose ? 32 : 30), MenuTop(), withClose ? 65 : 60,
             MenuHeight(), "", ui::kBorder) {
  const int row = MenuHeight() - 3;
  // With "~Close" the buttons move closer together.
  const int step = withClose ? 1 : 0;
  auto* upload = Add<ui::Button>(2, row, 8, "~Upload",
                                 [] { RunOrExplain(Openers.transferUploadOpen, "Uploading"); });
  Add<ui::Button>(12 - step, row, 10, "~Download",
                  [] { RunOrExplain(Openers.transferDownloadOpen, "Downloading"); });
  Add<ui::Button>(24 - 2 * step, row, 8, "~Hangup", [this] { HangUp(); });
  if (withClose) {
    Add<ui::Button>(31, row, 8, "~Close", [] {
      if (ui::Window* t = WindowRegistry[kTerminalSlot]; t && ui::Windows().Contains(t)) t->Close();
    });
  }
  Add<ui::Button>(34 + 6 * step, row, 9, "Ca~pture", [] {
    if (TerminalWindow* t = FrontTerminal()) t->CaptureToggle();
  });
  Add<ui::Button>(45 + 5 * step, row, 13, "Scroll ~back", [] {
    if (TerminalWindow* t = FrontTerminal()) t->ScrollView(kTerminalRows - 1);
  });
  SetDefaultControl(upload);
  // A resize places it again below the terminal, its buttons on its last row.
  AnchorRowsFrom(0, ui::kFollowBottom);
  SetPlacement([withClose](const ui::ScreenMetrics& m) {
    return ui::Rect{m.centreColumn - (withClose ? 32 : 30), MenuTop(), withClose ? 65 : 60,
                    MenuHeight()};
  });
}

void TerminalReturnAfterTransfer() {
  TerminalReturnRequested = true;
  auto* terminal = dynamic_cast<TerminalWindow*>(WindowRegistry[kTerminalSlot]);
  ui::Window* menu = terminal ? terminal->TransferMenu() : nullptr;
  if (menu && ui::Windows().Contains(menu)) {
    ui::Events().Post(kHostPollEvent, menu, ui::QueueEnd::Tail);
  } else {
    // No menu will get the poll, so the flag is dropped here and the terminal raised at once; left
    // set, it would make a later menu's first poll raise the terminal.
    TerminalReturnRequested = false;
    ShowTerminal();
  }
}

void TerminalTransferMenu::HangUp() {
  SetBusyPointer(true);
  HostHangUpLine();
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
    // A poll without the flag is swallowed too.
    return true;
  }
  return Window::HandleEvent(ev);
}
