#include "terminal/TerminalWindow.h"

#include <algorithm>

#include "platform/line/LineDialAgent.h"
#include "serial/Serial.h"
#include "services/Broadcast.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostSession.h"
#include "session/HostWait.h"
#include "terminal/ScreenWriter.h"
#include "terminal/TerminalClosing.h"
#include "terminal/TerminalKeys.h"
#include "terminal/TerminalTransferMenu.h"

namespace {

constexpr int kScreenColumns = kScreenWriterColumns;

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

TerminalWindow::TerminalWindow(TerminalMode mode, const TerminalLayout& layout)
    : Window(0, 0, layout.width, layout.height, TitleFor(mode), FlagsFor(mode, layout.bordered)),
      mode_(mode),
      layout_(layout),
      scrollback_(std::make_unique<TerminalScrollback>()) {
  // The view keeps cells for the tallest screen; it shows the rows there are.
  view_ = Add<ui::CellView>(0, 0, kScreenColumns, kTerminalRows);
  view_->Resize(kScreenColumns, layout.hostRows);
  statusView_ = Add<ui::CellView>(0, layout.hostRows, kScreenColumns, 1);
  statusView_->SetVisible(layout.statusRow);
  SetDefaultControl(view_);
  TheScreenWriter().SetLineLeavesHook([this](const uint8_t* row) {
    scrollback_->Add(row);
    capture_.AddLine(row);
  });
  // The host's report requests are answered on every kind of line.
  TheScreenWriter().SetAnswerHook(
      [](const uint8_t* bytes, size_t n) { SerialWrite(bytes, static_cast<uint16_t>(n)); });
  // A transfer's session gives the host's text back to the screen.
  SubscribeWhileOpen<HostTextAfterTransfer>(
      this, [this](const HostTextAfterTransfer& note) { ShowReceived(note.bytes); });
  // The host is in its front-end dialogue again: no door runs any more.
  SubscribeWhileOpen<HostMainMenuOpened>(
      this, [](const HostMainMenuOpened&) { TheScreenWriter().SetDoorwayActive(false); });
}

void TerminalWindow::ApplyLayout(const ui::ScreenMetrics& m) {
  layout_ = TerminalLayoutFor(m, TerminalStatusWanted());
  const int rows = layout_.hostRows;
  SetFlags(FlagsFor(mode_, layout_.bordered));
  MoveTo(0, 0);
  Resize(layout_.width, layout_.height);
  view_->Resize(kScreenColumns, rows);
  statusView_->MoveTo(0, rows);
  statusView_->SetVisible(layout_.statusRow);
  statusPainted_.clear();
  ScreenWriterInit(rows);
  vt::LineSetWindowSize(kScreenColumns, rows);
  for (int r = 0; r < rows; ++r) DrawRow(r);
  PaintOverlay();
  ShowWriterCursor();
}

// Laid out again for the new size, with a frame only where it fits; the host's screen
// keeps the cursor's row in sight when it loses rows.
void TerminalWindow::OnScreenResized(const ui::ScreenMetrics&, const ui::ScreenMetrics& after) {
  ApplyLayout(after);
}

void TerminalWindow::ToggleStatusRow() {
  TerminalSetStatusWanted(!TerminalStatusWanted());
  ApplyLayout(ui::Metrics());
}

TerminalWindow::~TerminalWindow() = default;

void TerminalAnnounceRows() {
  vt::LineSetWindowSize(kScreenColumns,
                        TerminalLayoutFor(ui::Metrics(), TerminalStatusWanted()).hostRows);
}

void TerminalWindowOpen(TerminalMode mode, const std::string& chatStart) {
  if (!WindowRegistryMakeRoom(kTerminalSlot, SlotTaken::BringForward)) return;
  const TerminalLayout layout = TerminalLayoutFor(ui::Metrics(), TerminalStatusWanted());
  // The transfer menu goes behind the terminal, which takes the keys.
  TerminalTransferMenu* menu = nullptr;
  if (mode != TerminalMode::ChatMode) {
    menu = ui::Windows().Open<TerminalTransferMenu>(mode == TerminalMode::HostTerminalMode);
  }
  // A fresh screen before the window first draws it.
  if (mode == TerminalMode::DoorwayMode) TheScreenWriter().SetDoorwayActive(true);
  TerminalModeActive = true;
  TheScreenWriter().ResetScrollCount();
  ScreenWriterInit(layout.hostRows);
  vt::LineSetWindowSize(kScreenColumns, layout.hostRows);
  TheScreenWriter().ClearBuffers();
  TheScreenWriter().ResetModes();
  ScreenWriterSetCursor(0, 0);
  // A chat has begun already: what the host sent with its frame is the chat's first text.
  if (mode == TerminalMode::ChatMode) WriteText(chatStart.c_str());
  auto* w = static_cast<TerminalWindow*>(
      WindowRegistryAdd(kTerminalSlot, std::make_unique<TerminalWindow>(mode, layout)));
  w->SetTransferMenu(menu);
  // Rearmost, so that the first F6 reaches it (the window's first activation came before
  // it knew its menu).
  if (menu) ui::Windows().SendToBack(menu);
  // After the host's front-end dialogue what waits is its old output: dropped first, then
  // one CR makes the host show its prompt again (dropped afterwards, a fast host's fresh
  // prompt would be lost with it). In a chat, what waits is the sysop's first words; a
  // host met outside the front-end dialogue may have painted its screen already, which
  // stays, and is asked for its prompt only when it has sent nothing.
  const bool plain = mode == TerminalMode::LoginTerminalMode;
  if (mode != TerminalMode::ChatMode && !plain) HostDiscardInput();
  if (!plain || SerialRxPending() == 0) {
    SerialPutChar(kCr);
    SerialDrain();
  }
  w->View()->SetCursor(ScreenWriterCursorColumn(), ScreenWriterCursorRow(), true);
  w->ShowHint(w->KeysHint(), kKeysHintTicks);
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

void TerminalWindow::SendToHost(const uint8_t* bytes, size_t n) {
  if (n == 1) {
    SerialPutChar(bytes[0]);
  } else {
    SerialWrite(bytes, static_cast<uint16_t>(n));
  }
}

void TerminalWindow::HandleKey(int key) {
  const bool chat = mode_ == TerminalMode::ChatMode;
  // The host's sysop chat takes a NUL for keys without a character; elsewhere the host
  // gets what ANSI-BBS terminals send.
  const std::string bytes = TerminalKeyBytes(key, !chat);
  if (chat) {
    const uint8_t ch = ui::KeyChar(key);
    if (ch == kCr) {
      WriteBlock(reinterpret_cast<const uint8_t*>("\r\n"), 2);
    } else {
      WriteChar(ch);
    }
    TerminalRefresh();
  }
  SendToHost(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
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
  // The time online moves on.
  if (hint_.empty() && viewBack_ == 0) PaintOverlay();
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
  TheScreenWriter().SetAnswerHook(nullptr);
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
