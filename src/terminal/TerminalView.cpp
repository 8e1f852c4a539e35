// What the terminal window shows besides the host's screen: the scrollback view, the
// capture switch, and the status row with its short hints.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ui/Keys.h"
#include "serial/Serial.h"
#include "session/HostClock.h"
#include "session/HostSession.h"
#include "terminal/TerminalTransferMenu.h"
#include "terminal/TerminalWindow.h"

namespace {

// The rows the host screen has (24 or 25: as many as the terminal shows).
int Rows() {
  return TheScreenWriter().Rows();
}
constexpr int kColumns = kScreenWriterColumns;
constexpr int kWheelLines = 3;
constexpr uint8_t kStatusAttribute = 0x70;  // black on grey, as a status line
constexpr uint32_t kNoticeTicks = 55;       // about three seconds

}  // namespace

std::string TerminalWindow::KeysHint() const {
  std::string text;
  if (mode_ != TerminalMode::ChatMode) {
    text = "Alt+ U:Upload D:Download H:Hangup ";
    if (mode_ == TerminalMode::HostTerminalMode) text += "C:Close ";
    text += "P:Capture  Shift+PgUp:Scroll  F6:Menu";
  } else {
    text = "Alt+P:Capture  Shift+PgUp or Alt+B:Scroll back";
  }
  return text;
}

void TerminalWindow::PutRowCells(int viewRow, const uint8_t* cells) {
  for (int c = 0; c < kColumns; ++c)
    view_->Put(c, viewRow, ui::Cell{cells[2 * c], cells[2 * c + 1]});
}

// Fields two blanks apart, the system's name cut so that the rest fits in 80 columns
// (the keys hint at the opening names F6 and the others).
std::string TerminalWindow::StatusText() const {
  std::string text = " ";
  text += std::string(HostSession.bbsName[0] ? HostSession.bbsName : "No system").substr(0, 20);
  text += "  ";
  text += SerialDeviceDescription();
  if (HostClockIsOnline()) text += "  Online " + HostClockText(HostClockOnlineSeconds());
  text += capture_.Active() ? "  Capture on" : "  Capture off";
  // Where the row is spare it stays; elsewhere it can give its row back.
  if (!TerminalLayoutFor(ui::Metrics(), false).statusRow) text += "  Alt+S:Hide";
  return text;
}

// On the status row; in the scrollback, which shows no live host row, the bottom row
// stands in for it where the screen has no status row.
void TerminalWindow::PaintStatusRow(const std::string& text) {
  std::string line = text.substr(0, kColumns);
  line.resize(kColumns, ' ');
  ui::CellView* target = layout_.statusRow ? statusView_ : view_;
  const int row = layout_.statusRow ? 0 : Rows() - 1;
  if (layout_.statusRow && line == statusPainted_) return;
  if (layout_.statusRow) statusPainted_ = line;
  for (int c = 0; c < kColumns; ++c)
    target->Put(c, row, ui::Cell{static_cast<uint8_t>(line[c]), kStatusAttribute});
}

// The scrollback's status, else the hint, else the status.
void TerminalWindow::PaintOverlay() {
  if (viewBack_ > 0) {
    PaintStatusRow(" Scrollback: " + std::to_string(viewBack_) + " of " +
                   std::to_string(scrollback_->Count()) +
                   " lines back. Shift+PgUp/PgDn, wheel; any key returns.");
    return;
  }
  if (!layout_.statusRow) return;  // no hint covers a host row
  PaintStatusRow(hint_.empty() ? StatusText() : " " + hint_);
}

void TerminalWindow::ShowHint(const std::string& text, uint32_t ticks) {
  hint_ = text;
  PaintOverlay();
  if (ui::KitInstalled()) ui::Events().PostAfter(kTerminalHintEndEvent, this, ticks);
}

void TerminalWindow::HideHint() {
  if (hint_.empty()) return;
  hint_.clear();
  PaintOverlay();
}

void TerminalWindow::DrawScrolledView() {
  const uint8_t* screen = TheScreenWriter().ScreenBuffer();
  for (int r = 0; r < Rows(); ++r) {
    const int line = r - viewBack_;
    PutRowCells(r, line >= 0 ? screen + line * kScreenRowBytes : scrollback_->Line(-line));
  }
  PaintOverlay();
}

void TerminalWindow::ScrollView(int lines) {
  const int back = std::clamp(viewBack_ + lines, 0, scrollback_->Count());
  if (back == 0) {
    LeaveScrollback();
    return;
  }
  if (back == viewBack_) return;
  viewBack_ = back;
  view_->SetCursor(0, 0, false);
  DrawScrolledView();
}

void TerminalWindow::LeaveScrollback() {
  if (viewBack_ == 0) return;
  viewBack_ = 0;
  // Whatever the writer changed meanwhile is in its buffer: draw all of it.
  for (int r = 0; r < Rows(); ++r) {
    DrawRow(r);
    std::memset(TheScreenWriter().DirtyMap()[r], 0, sizeof(DirtyRow));
  }
  TheScreenWriter().ResetScrollCount();
  PaintOverlay();
  ShowWriterCursor();
}

void TerminalWindow::CaptureToggle() {
  if (capture_.Active()) {
    const std::string path = capture_.Path();
    capture_.Stop(TheScreenWriter().ScreenBuffer(), Rows());
    ShowHint("Capture to " + path + " stopped.", kNoticeTicks);
    return;
  }
  if (capture_.Start(kCaptureFileName)) {
    ShowHint(std::string("Capturing to ") + kCaptureFileName + ": Alt+P stops.", kNoticeTicks);
  } else {
    ShowHint(std::string("Cannot capture to ") + kCaptureFileName + ": " + std::strerror(errno),
             kNoticeTicks);
  }
}

// Keys of the window itself; false for those that go to the host.
bool TerminalWindow::HandleViewKey(int key) {
  if (key == ui::key::kShiftPageUp) {
    ScrollView(Rows() - 1);
    return true;
  }
  if (key == ui::key::kShiftPageDown) {
    ScrollView(-(Rows() - 1));
    return true;
  }
  const char alt = ui::KeyAltLetter(key);
  if (alt == 'P') {
    CaptureToggle();
    return true;
  }
  if (alt == 'B') {
    ScrollView(Rows() - 1);
    return true;
  }
  if (alt == 'S') {
    ToggleStatusRow();
    return true;
  }
  // The transfer menu's buttons by their letters, as with the menu in front.
  if (alt && transferMenu_ && ui::Windows().Contains(transferMenu_) &&
      transferMenu_->PressButton(alt)) {
    return true;
  }
  if (viewBack_ > 0) {
    LeaveScrollback();
    return key == ui::key::kEsc;  // Esc only returns; other keys go on to the host
  }
  return false;
}

bool TerminalWindow::HandleWheel(const ui::Event& ev) {
  if (ev.kind != ui::EventKind::Mouse) return false;
  if (ev.action == ui::MouseAction::WheelUp) {
    ScrollView(kWheelLines);
    return true;
  }
  if (ev.action == ui::MouseAction::WheelDown) {
    ScrollView(-kWheelLines);
    return true;
  }
  return false;
}
