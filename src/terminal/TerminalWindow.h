// The terminal window: a live screen of 80 x 25 (or the rows there are) onto the host, fed from the
// serial port through the screen writer, in one of four modes, with a status row of its own where
// there is room. Keys go to the host as ANSI-BBS terminals send them. The window polls the port on
// event 10000 while it is in front, redraws only what changed, answers the host's report requests,
// and watches the stream for the end of a door or of a sysop chat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Ui.h"
#include "services/Kinds.h"
#include "services/ProgramEvents.h"
#include "services/WindowSlots.h"
#include "session/HostFrameFilter.h"
#include "session/HostPrompts.h"
#include "terminal/TerminalCapture.h"
#include "terminal/TerminalLayout.h"
#include "terminal/TerminalScrollback.h"
#include "terminal/ZmodemDetector.h"

// The window with its border: the 25 rows of the screen area, the status row and two of frame.
constexpr int kTerminalFrameRows = 28;
constexpr const char kEndOfChatMarker[] = "\x01TXT219";

// Tells the line the rows the window would give the host on this screen, so that a host
// that asks at connect learns them before the window opens.
void TerminalAnnounceRows();

// Creates the window in slot 52 (with its transfer menu beside it, except in chat mode)
// and shows it. Its first activation starts the polling. A sysop chat's screen starts
// with `chatStart`, what the host said with its frame.
void TerminalWindowOpen(TerminalMode mode, const std::string& chatStart = {});

// Counts of drawing work, for tests and benchmarks.
struct TerminalDrawStats {
  long rowsDrawn = 0;    // whole rows redrawn
  long cellsDrawn = 0;   // single cells redrawn
  long viewScrolls = 0;  // times the shown screen was moved up
  long polls = 0;        // poll events handled
  long bytesRead = 0;    // bytes taken from the serial port
};

class TerminalTransferMenu;

class TerminalWindow : public ui::Window {
 public:
  TerminalWindow(TerminalMode mode, const TerminalLayout& layout);
  ~TerminalWindow() override;

  bool HandleEvent(const ui::Event& ev) override;
  void OnActivated(bool first) override;
  void OnDestroyed() override;
  void OnScreenResized(const ui::ScreenMetrics& before, const ui::ScreenMetrics& after) override;

  TerminalMode Mode() const { return mode_; }
  bool Ended() const { return ended_; }
  const TerminalDrawStats& Stats() const { return stats_; }
  ui::CellView* View() const { return view_; }
  void SetTransferMenu(TerminalTransferMenu* menu) { transferMenu_ = menu; }
  ui::Window* TransferMenu() const;
  // Brings the transfer menu (if any) in front of the terminal.
  void ShowTransferMenu();

  // Draws what the writer changed, in batches while bytes keep arriving.
  void TerminalRefresh();
  // The same for what the host sent: at most once a clock tick.
  void RefreshReceived();
  // Bytes the host sent that a transfer read past its end: shown as if just received.
  void ShowReceived(std::string_view bytes);

  // Looking back: `lines` further into the scrollback (negative: towards the live screen,
  // which 0 lines back is). New output and any other key return to the live screen.
  void ScrollView(int lines);
  void LeaveScrollback();
  int ViewBack() const { return viewBack_; }
  const TerminalScrollback& Scrollback() const { return *scrollback_; }
  // Starts the capture to CAPTURE.TXT in the working folder, or stops it.
  void CaptureToggle();
  const TerminalCapture& Capture() const { return capture_; }
  // The text on the status row for a while (the status comes back after it); without a
  // status row it is not shown, since no hint covers a host row.
  void ShowHint(const std::string& text, uint32_t ticks);
  const std::string& Hint() const { return hint_; }
  // The keys that reach the transfer menu, capture and scrollback, as the hint names them.
  std::string KeysHint() const;
  // The status row's text: system, connection, time online, capture, keys.
  std::string StatusText() const;
  const TerminalLayout& Layout() const { return layout_; }
  // Alt+S: the status row on or off where it costs the host a row.
  void ToggleStatusRow();

 private:
  bool CheckCarrier();
  void HandleKey(int key);
  void Poll(bool continueChain);
  void PostPoll();
  void End();
  void RedrawMarkedRows();
  void DrawRow(int row);
  void DrawCell(int row, int column);
  void MarkCellsShownWrong();
  // The column where the row holds the end-of-chat marker, or -1.
  int EndOfChatColumn(int row) const;
  // Ends the chat when the row holds the marker, which is not shown.
  bool EndChatAt(int row);
  void ShowWriterCursor();
  bool HandleViewKey(int key);
  bool HandleWheel(const ui::Event& ev);
  void PutRowCells(int viewRow, const uint8_t* cells);
  void DrawScrolledView();
  void PaintStatusRow(const std::string& text);
  void PaintOverlay();
  void HideHint();
  // The host's bytes to the screen, watching for a Zmodem start: true when one started a
  // transfer (which now reads the line).
  bool WriteReceived(const uint8_t* bytes, size_t n);
  void ShowFiltered(const std::string& bytes);
  // Lays the window out for the screen, binds the writer to the host's rows and tells
  // the line how many there are.
  void ApplyLayout(const ui::ScreenMetrics& m);
  void SendToHost(const uint8_t* bytes, size_t n);

  TerminalMode mode_;
  ui::CellView* view_ = nullptr;
  ui::CellView* statusView_ = nullptr;  // the status row, hidden when it has no row
  TerminalLayout layout_;
  std::string statusPainted_;  // what the status row shows now
  TerminalTransferMenu* transferMenu_ = nullptr;
  bool ended_ = false;
  // The host's frames are not drawn: only the chat's end marker goes to the screen.
  HostFrameFilter frames_{kChatEndPrompt};
  bool chainQueued_ = false;  // a repoll event is on its way
  TerminalDrawStats stats_;
  std::unique_ptr<TerminalScrollback> scrollback_;
  TerminalCapture capture_;
  int viewBack_ = 0;
  std::string hint_;
  uint64_t drawnTick_ = UINT64_MAX;  // the clock tick the view was last drawn in
  bool drawOwed_ = false;            // changes came after that, in the same tick
  ZmodemDetector zmodem_;
};
