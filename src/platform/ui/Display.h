// The display: a grid of cells shown somewhere (a terminal, or memory for tests) plus the
// input that comes with it (keyboard and mouse). The window manager composes a whole frame
// and hands it over with Present; a backend sends only the cells that changed.
#pragma once

#include <vector>

#include "platform/ui/Cell.h"
#include "platform/ui/Event.h"

namespace ui {

// Screen size in cells and its centre; windows are placed relative to the centre.
struct ScreenMetrics {
  int columns = 80;
  int rows = 25;
  int centreColumn = 40;
  int centreRow = 12;
  static ScreenMetrics For(int columns, int rows) { return {columns, rows, columns / 2, rows / 2}; }
};

// Smallest size the program draws on; below it the kit asks for a larger terminal.
constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;

struct CursorState {
  bool visible = false;
  int col = 0, row = 0;
  bool operator==(const CursorState&) const = default;
};

class Display {
 public:
  virtual ~Display() = default;
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  ScreenMetrics Metrics() const { return ScreenMetrics::For(Columns(), Rows()); }
  // Shows `frame` (of Columns() x Rows() cells) and the text cursor.
  virtual void Present(const CellBuffer& frame, const CursorState& cursor) = 0;
  // An fd that is readable when input may be waiting, or -1.
  virtual int InputFd() const = 0;
  // Appends the input that is waiting (keys, mouse, resize) without blocking.
  virtual void ReadInput(std::vector<Event>& out) = 0;
  // Sounds the bell (a refused key); a display without one does nothing.
  virtual void Beep() {}
  // Whether mouse input is available (the "mouse driver installed" of the program).
  virtual bool HasMouse() const = 0;
  // Frames after timers and polls go out at most once a clock tick (a terminal under a
  // flood of host bytes); input is always answered at once.
  virtual bool PacedPresents() const { return false; }
  // The window manager checks that a frame it skips (nothing invalidated) really is
  // unchanged, and stops the program when it is not (for tests).
  virtual bool ChecksSkippedFrames() const { return false; }
};

}  // namespace ui
