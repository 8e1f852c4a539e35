// Turns composed frames into the bytes a terminal needs to show them: only the cells that
// changed, a cursor move only where the next changed cell is not where the last one left
// the cursor, an attribute change only where the colours change. The whole frame comes
// out as one string, so the display sends it with one write.
//
// It knows no terminal library: the control strings come in TerminalCaps (the display
// fills them from the terminal description), which keeps it testable on plain strings.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Cell.h"
#include "platform/ui/Display.h"

namespace ui {

struct TerminalCaps {
  std::string resetAttributes;  // back to the terminal's plain colours
  std::string bold;             // bright foreground where the terminal has 8 colours
  std::string hideCursor, showCursor;
  // Foreground and background for each PC colour; empty when the terminal has none.
  // With only 8 colours, 8-15 are the dark ones and a bright foreground is shown bold.
  std::string foreground[16], background[16];
  bool colours16 = false;
  // A terminal without colours shows the focus in reverse and fields underlined.
  bool monochrome = false;
  std::string reverse, underline;
  // Appends the move to a cell (0-based) to `out`.
  std::function<void(std::string& out, int row, int col)> moveTo;
  // Writing the last column of the last row scrolls the screen (automatic margins
  // without the delayed wrap): that one cell is left alone.
  bool lastCellScrolls = false;
};

// ANSI/xterm control strings (16 colours), for tests and as a fallback.
TerminalCaps AnsiTerminalCaps();

class TerminalOutput {
 public:
  TerminalOutput(TerminalCaps caps, int columns, int rows);

  int Columns() const { return shown_.Columns(); }
  int Rows() const { return shown_.Rows(); }
  // The terminal has a new size and unknown contents: the next frame is drawn whole.
  void Resize(int columns, int rows);
  // What the terminal shows is unknown (e.g. after something else wrote to it).
  void Invalidate() { full_ = true; }

  // The bytes that make the terminal show `frame` and `cursor`, starting from what the
  // previous frames left; empty when nothing changed. Valid until the next call.
  const std::string& Render(const CellBuffer& frame, const CursorState& cursor);
  // Cells sent by the last Render.
  int LastChangedCells() const { return changed_; }
  const CellBuffer& Shown() const { return shown_; }

 private:
  void MoveTo(const CellBuffer& frame, int row, int col);
  void SetAttr(uint8_t attr);
  void PutGlyph(uint8_t ch);

  TerminalCaps caps_;
  std::string glyphs_[256];  // CP437 as UTF-8
  CellBuffer shown_;
  std::string out_;
  bool full_ = true;
  int changed_ = 0;
  int row_ = -1, col_ = -1;  // the terminal's cursor; -1 unknown
  int attr_ = -1;            // attribute in effect; -1 unknown (after a reset)
  bool bold_ = false;
  bool cursorShown_ = false;
};

}  // namespace ui
