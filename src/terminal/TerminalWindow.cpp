#include "terminal/TerminalWindow.h"

#include <algorithm>

#include "serial/Serial.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostSession.h"
#include "session/HostWait.h"
#include "terminal/ScreenWriter.h"
#include "terminal/TerminalClosing.h"
#include "terminal/TerminalTransferMenu.h"

namespace {

constexpr int kScreenColumns = kScreenWriterColumns;

// The host's screen has the rows the display has, up to 25: on a screen of 24 rows the
// host writes to 24, as it would on any terminal of that size.
int AreaRows(const ui::ScreenMetrics& m) {
  return std::min(kTerminalRows, m.rows);
}

// The frame needs two more columns and rows than the screen area; on a screen that small
// the area fills the screen instead, so all its cells stay visible.
bool Bordered(const ui::ScreenMetrics& m) {
  return m.columns >= kScreenColumns + 2 && m.rows >= AreaRows(m) + 2;
}
// Reads per poll event before the loop gives keys and the screen a turn; a stream
// that never pauses would otherwise hold the event forever.
constexpr int kReadsPerPoll = 64;
constexpr uint32_t kKeysHintTicks = 91;  // five seconds

const char* TitleFor(TerminalMode mode) {
  switch (mode) {
    case TerminalMode::DoorwayMode:
      return "Vantrel V 1.0 - Doorway Mode";
    case TerminalMode::ChatMode:
      return "Vantrel V 1.0 - Sysop Chat Mode";
    default:
      return "Vantrel V 1.0 - Terminal Mode";
  }
}

unsigned FlagsFor(TerminalMode mode, bool bordered) {
  if (!bordered) return ui::kNoShadow;
  unsigned flags = ui::kBorder | ui::kNoShadow;
  if (mode == TerminalMode::HostTerminalMode) flags |= ui::kSystemButton;
  return flags;
}

// "Press OK to continue." after a door or a chat has ended; its end closes the terminal.
class PressOkWindow : public ui::Window {
 public:
  explicit PressOkWindow(ui::Window* terminal)
      : Window(ui::Metrics().centreColumn - 20, ui::Metrics().centreRow - 3, 40, 6, "",
               ui::kBorder),
        terminal_(terminal) {
    Add<ui::StaticText>(0, 1, 38, "Press OK to continue.", ui::Align::Centre);
    SetDefaultControl(Add<ui::Button>(18, 3, 4, "~Ok", [this] { Close(); }));
  }
  void OnDestroyed() override {
    if (ui::KitInstalled() && ui::Windows().Contains(terminal_)) {
      ui::Events().Post(kTerminalCloseEvent, terminal_, ui::QueueEnd::Tail);
    }
  }

 private:
  ui::Window* terminal_;
};

}  // namespace

TerminalWindow::TerminalWindow(TerminalMode mode, bool bordered)
    : Window(0, 0, bordered ? ui::Metrics().columns : kScreenColumns,
             AreaRows(ui::Metrics()) + (bordered ? 2 : 0), TitleFor(mode),
             FlagsFor(mode, bordered)),
      mode_(mode),
      scrollback_(std::make_unique<TerminalScrollback>()) {
  // The view keeps cells for the tallest screen; it shows the rows there are.
  view_ = Add<ui::CellView>(0, 0, kScreenColumns, kTerminalRows);
  view_->Resize(kScreenColumns, AreaRows(ui::Metrics()));
  SetDefaultControl(view_);
  TheScreenWriter().SetLineLeavesHook([this](const uint8_t* row) {
    scrollback_->Add(row);
    capture_.AddLine(row);
  });
}

// Laid out again for the new size, with a frame only where it fits; the host's screen
// keeps the cursor's row in sight when it loses rows.
void TerminalWindow::OnScreenResized(const ui::ScreenMetrics&, const ui::ScreenMetrics& after) {
  const bool bordered = Bordered(after);
  const int rows = AreaRows(after);
  SetFlags(FlagsFor(mode_, bordered));
  MoveTo(0, 0);
  Resize(bordered ? after.columns : kScreenColumns, rows + (bordered ? 2 : 0));
  view_->Resize(kScreenColumns, rows);
  ScreenWriterInit(rows);
  for (int r = 0; r < rows; ++r) DrawRow(r);
  ShowWriterCursor();
}

TerminalWindow::~TerminalWindow() = default;

void TerminalWindowOpen(TerminalMode mode) {
  if (!WindowRegistryMakeRoom(kTerminalSlot, SlotTaken::BringForward)) return;
  const ui::ScreenMetrics m = ui::Metrics();
  const bool bordered = Bordered(m);
  // The transfer menu goes behind the terminal, which takes the keys.
  TerminalTransferMenu* menu = nullptr;
  if (mode != TerminalMode::ChatMode) {
    menu = ui::Windows().Open<TerminalTransferMenu>(mode == TerminalMode::HostTerminalMode);
  }
  // A fresh screen before the window first draws it.
  if (mode == TerminalMode::DoorwayMode) TheScreenWriter().SetDoorwayActive(true);
  TerminalModeActive = true;
  TheScreenWriter().ResetScrollCount();
  ScreenWriterInit(AreaRows(m));
  TheScreenWriter().ClearBuffers();
  ScreenWriterSetCursor(0, 0);
  // A chat has begun already: what the host sent with its frame is the chat's first text.
  if (mode == TerminalMode::ChatMode) {
    WriteText(PromptScratch);
    HostSetScratch("");
  }
  auto* w = static_cast<TerminalWindow*>(
      WindowRegistryAdd(kTerminalSlot, std::make_unique<TerminalWindow>(mode, bordered)));
  w->SetTransferMenu(menu);
  // Rearmost, so that the first F6 reaches it (the window's first activation came before
  // it knew its menu).
  if (menu) ui::Windows().SendToBack(menu);
  // What came before the switch is dropped first, then one CR makes the host show its
  // prompt again: dropped afterwards, a fast host's fresh prompt would be lost with it.
  // In a chat, what waits is the sysop's first words.
  if (mode != TerminalMode::ChatMode) HostDiscardInput();
  SerialPutChar(kCr);
  SerialDrain();
  w->View()->SetCursor(ScreenWriterCursorColumn(), ScreenWriterCursorRow(), true);
  // Without the transfer menu in sight nothing else tells how to reach it.
  if (m.rows < kTerminalFrameRows + 3) w->ShowHint(w->KeysHint(), kKeysHintTicks);
}

bool TerminalWindow::CheckCarrier() {
  // Only the event that opens the notice is dropped: the window stays usable behind it.
  bool noticeOpened = false;
  HostCheckCarrier(&noticeOpened);
  return !noticeOpened;
}

bool TerminalWindow::HandleEvent(const ui::Event& ev) {
  if (!CheckCarrier()) return true;
  if (ev.kind == ui::EventKind::Key) {
    if (!HandleViewKey(ev.code)) HandleKey(ev.code);
    return true;
  }
  if (HandleWheel(ev)) return true;
  if (ev.IsCommand(kTerminalHintEndEvent)) {
    HideHint();
    return true;
  }
  // The right button brings the transfer menu forward: on a screen without room beside
  // the terminal it is hidden behind it.
  if (ev.kind == ui::EventKind::Mouse && ev.button == ui::MouseButton::Right &&
      ev.action == ui::MouseAction::Release) {
    ShowTransferMenu();
    return true;
  }
  // Polling pauses while another window is in front (a transfer reads the line then);
  // the next activation starts it again. However many 10000s arrive, one chain runs.
  if (ev.IsCommand(kHostPollEvent)) {
    if (IsFront()) Poll(!chainQueued_);
    return true;
  }
  if (ev.IsCommand(kTerminalRepollEvent)) {
    chainQueued_ = false;
    if (IsFront()) Poll(true);
    return true;
  }
  if (ev.IsCommand(kTerminalEndedEvent)) {
    RedrawMarkedRows();
    WindowRegistryOpen<PressOkWindow>(kPressOkSlot, SlotTaken::Stack, this);
    return true;
  }
  if (ev.IsCommand(kTerminalCloseEvent)) {
    Close();
    return true;
  }
  return Window::HandleEvent(ev);
}

void TerminalWindow::HandleKey(int key) {
  const uint8_t ch = ui::KeyChar(key);  // keys without a character send 0
  const bool chat = mode_ == TerminalMode::ChatMode;
  if (chat) {
    if (ch == kCr) {
      WriteBlock(reinterpret_cast<const uint8_t*>("\r\n"), 2);
    } else {
      WriteChar(ch);
    }
    TerminalRefresh();
  }
  SerialPutChar(ch);
  // The local echo wraps before the host's line limit.
  if (chat && ScreenWriterCursorColumn() >= 77) {
    WriteBlock(reinterpret_cast<const uint8_t*>("\r\n"), 2);
    TerminalRefresh();
  }
}

void TerminalWindow::Poll(bool continueChain) {
  ++stats_.polls;
  uint8_t buffer[79];
  for (int reads = 0; !ended_ && reads < kReadsPerPoll; ++reads) {
    const uint16_t n = SerialRead(buffer, sizeof buffer);
    if (n == 0) break;
    stats_.bytesRead += n;
    LeaveScrollback();  // new output shows the live screen
    if (WriteReceived(buffer, n)) break;
    if (mode_ == TerminalMode::DoorwayMode && !TheScreenWriter().DoorwayActive()) End();
    RefreshReceived();
  }
  if (drawOwed_) RefreshReceived();
  if (!ended_ && continueChain) PostPoll();
  if (HostSession.carrierNoticeOpen) {
    if (ui::Window* notice = WindowRegistry[kCarrierLostSlot];
        notice && ui::Windows().Contains(notice)) {
      ui::Windows().BringToFront(notice);
    }
  }
}

void TerminalWindow::PostPoll() {
  // With nothing waiting it sleeps until bytes come or the carrier goes; a draw held
  // back in this tick is made in the next.
  chainQueued_ = drawOwed_ ? HostPostPoll(this, kTerminalRepollEvent)
                           : HostPostIdlePoll(this, kTerminalRepollEvent, kTenSecondsTicks);
}

ui::Window* TerminalWindow::TransferMenu() const {
  return transferMenu_;
}

void TerminalWindow::ShowTransferMenu() {
  if (transferMenu_ && ui::Windows().Contains(transferMenu_))
    ui::Windows().BringToFront(transferMenu_);
}

void TerminalWindow::End() {
  if (ended_) return;
  ended_ = true;
  Post(kTerminalEndedEvent, ui::QueueEnd::Tail);
}

void TerminalWindow::OnActivated(bool first) {
  Window::OnActivated(first);
  // The transfer menu waits rearmost, so that F6 from here reaches it first.
  if (transferMenu_ && ui::Windows().Contains(transferMenu_))
    ui::Windows().SendToBack(transferMenu_);
  if (viewBack_ > 0) {
    DrawScrolledView();
  } else {
    for (int r = 0; r < TheScreenWriter().Rows(); ++r) DrawRow(r);
    PaintOverlay();
    ShowWriterCursor();
  }
  if (!ended_) Post(kHostPollEvent, ui::QueueEnd::Tail);
}

void TerminalWindow::OnDestroyed() {
  TheScreenWriter().SetLineLeavesHook(nullptr);
  capture_.Stop(TheScreenWriter().ScreenBuffer(), TheScreenWriter().Rows());
  TerminalModeActive = false;
  view_->SetCursor(0, 0, false);
  HideCursor();
  TerminalCloseToHost(mode_);
  TerminalTransferMenu* menu = transferMenu_;
  transferMenu_ = nullptr;
  // Last: at shutdown the window manager may delete this window inside that close.
  if (menu && ui::KitInstalled() && ui::Windows().Contains(menu)) ui::Windows().Close(menu);
}
