// Drawing the terminal window's screen from the writer's buffer: only what changed, and
// in batches while the host keeps sending.
#include <cstring>

#include "platform/clock/Clock.h"
#include "serial/Serial.h"
#include "terminal/ScreenWriter.h"
#include "terminal/TerminalWindow.h"

namespace {

constexpr int kColumns = kScreenWriterColumns;
constexpr int kBatchScrollLines = 15;

// The writer's screen and change flags, as this window reads them.
inline const uint8_t* ScreenBuffer() {
  return TheScreenWriter().ScreenBuffer();
}
inline DirtyRow* DirtyMap() {
  return TheScreenWriter().DirtyMap();
}

// The rows the writer is bound to: 25, or fewer on a smaller screen.
inline int Rows() {
  return TheScreenWriter().Rows();
}

inline ui::Cell BufferCell(int row, int column) {
  const uint8_t* cell = ScreenBuffer() + row * kScreenRowBytes + column * 2;
  return ui::Cell{cell[0], cell[1]};
}

}  // namespace

// Every cell of the row, a character 0 shown as a blank in its own attribute: a cleared
// screen keeps its background, and text placed later into a cleared row shows.
void TerminalWindow::DrawRow(int row) {
  for (int c = 0; c < kColumns; ++c) view_->Put(c, row, BufferCell(row, c));
  ++stats_.rowsDrawn;
}

void TerminalWindow::DrawCell(int row, int column) {
  view_->Put(column, row, BufferCell(row, column));
  ++stats_.cellsDrawn;
}

int TerminalWindow::EndOfChatColumn(int row) const {
  char text[kColumns];
  for (int c = 0; c < kColumns; ++c)
    text[c] = static_cast<char>(ScreenBuffer()[row * kScreenRowBytes + 2 * c]);
  const void* at = memmem(text, sizeof text, kEndOfChatMarker, sizeof kEndOfChatMarker - 1);
  return at ? static_cast<int>(static_cast<const char*>(at) - text) : -1;
}

bool TerminalWindow::EndChatAt(int row) {
  const int column = EndOfChatColumn(row);
  if (column < 0) return false;
  // The marker and what came after it belong to the host's dialogue, not to the chat.
  TheScreenWriter().EraseFrom(row, column);
  End();
  return true;
}

// Cells written after a scroll in the same batch were marked at their final rows, and
// moving the marks up with the scroll loses them: mark every cell whose shown content
// differs from the buffer.
void TerminalWindow::MarkCellsShownWrong() {
  for (int r = 0; r < Rows(); ++r) {
    if (DirtyMap()[r][0]) continue;  // the whole row is drawn anyway
    for (int c = 0; c < kColumns; ++c) {
      if (!(view_->At(c, r) == BufferCell(r, c))) DirtyMap()[r][c] = 1;
    }
  }
}

void TerminalWindow::ShowWriterCursor() {
  view_->SetCursor(ScreenWriterCursorColumn(), ScreenWriterCursorRow(),
                   TheScreenWriter().CursorVisible());
}

void TerminalWindow::TerminalRefresh() {
  // Looking back: the live screen is drawn whole on the way back.
  if (viewBack_ > 0) return;
  // The next poll draws: a fast stream is drawn in batches.
  if (SerialRxPending() != 0 && TheScreenWriter().ScrollCount() < kBatchScrollLines) return;
  drawnTick_ = vt::ClockMonoTicks();
  drawOwed_ = false;
  const int scrolled = TheScreenWriter().ScrollCount();
  if (scrolled >= 1 && scrolled < Rows()) {
    std::memmove(DirtyMap()[0], DirtyMap()[scrolled], sizeof(DirtyRow) * (Rows() - scrolled));
    std::memset(DirtyMap()[Rows() - scrolled], 0, sizeof(DirtyRow) * scrolled);
    view_->ScrollUp(scrolled, ui::Cell{0, 0x00});
    ++stats_.viewScrolls;
    for (int r = Rows() - scrolled; r < Rows(); ++r) DirtyMap()[r][0] = 1;
    MarkCellsShownWrong();
    if (mode_ == TerminalMode::ChatMode) {
      for (int r = 0; r < Rows(); ++r) {
        if (EndChatAt(r)) break;
      }
    }
    TheScreenWriter().ResetScrollCount();
  } else if (scrolled >= Rows()) {
    for (int r = 0; r < Rows(); ++r) DirtyMap()[r][0] = 1;
    TheScreenWriter().ResetScrollCount();
  }
  for (int r = 0; r < Rows(); ++r) {
    if (ended_ || SerialRxPending() != 0) break;
    // The chat's end shows "Press OK to continue." like a door's end does.
    if (mode_ == TerminalMode::ChatMode && EndChatAt(r)) break;
    if (DirtyMap()[r][0]) {
      DrawRow(r);
      std::memset(DirtyMap()[r], 0, sizeof(DirtyRow));
    } else {
      for (int c = 1; c < kColumns; ++c) {
        if (DirtyMap()[r][c]) {
          DrawCell(r, c);
          DirtyMap()[r][c] = 0;
        }
      }
    }
  }
  PaintOverlay();
  ShowWriterCursor();
}

// The host's bytes are drawn at most once a tick, as often as the display shows a frame:
// what comes later in the tick is drawn by the next tick's poll.
void TerminalWindow::RefreshReceived() {
  if (vt::ClockMonoTicks() == drawnTick_) {
    drawOwed_ = true;
    return;
  }
  TerminalRefresh();
}

// After a door or chat end: draw what is still marked, whatever waits on the line.
void TerminalWindow::RedrawMarkedRows() {
  if (TheScreenWriter().ScrollCount() != 0) {
    // The view was not moved for these lines yet; draw it all.
    for (int r = 0; r < Rows(); ++r) DirtyMap()[r][0] = 1;
    TheScreenWriter().ResetScrollCount();
  }
  for (int r = 0; r < Rows(); ++r) {
    if (DirtyMap()[r][0]) {
      DrawRow(r);
      std::memset(DirtyMap()[r], 0, sizeof(DirtyRow));
      continue;
    }
    for (int c = 1; c < kColumns; ++c) {
      if (DirtyMap()[r][c]) {
        DrawCell(r, c);
        DirtyMap()[r][c] = 0;
      }
    }
  }
  ShowWriterCursor();
}
