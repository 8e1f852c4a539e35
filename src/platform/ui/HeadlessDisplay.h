// A display in memory, for tests: scripted input and a readable dump of what is shown.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "platform/ui/Display.h"

namespace ui {

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(int columns = 80, int rows = 25, bool mouse = true);
  ~HeadlessDisplay() override;

  int Columns() const override { return shown_.Columns(); }
  int Rows() const override { return shown_.Rows(); }
  void Present(const CellBuffer& frame, const CursorState& cursor) override;
  int InputFd() const override { return fd_; }
  void ReadInput(std::vector<Event>& out) override;
  bool HasMouse() const override { return mouse_; }
  void Beep() override { ++beeps_; }
  int Beeps() const { return beeps_; }
  bool PacedPresents() const override { return paced_; }
  bool ChecksSkippedFrames() const override { return true; }
  // Paces frames as a terminal does (off by default, so tests see every frame at once).
  void SetPaced(bool paced) { paced_ = paced; }

  // Scripted input, delivered in order through ReadInput; safe from another thread (a
  // test typing while the program waits inside a handler).
  void Inject(const Event& ev);
  // Changes the size and reports a Resize event as a terminal would.
  void Resize(int columns, int rows);
  void SetHasMouse(bool mouse) { mouse_ = mouse; }

  // What is shown: the whole screen, or a rectangle, as UTF-8 lines each ended by "\n".
  std::string Text() const;
  std::string Text(const Rect& r) const;
  std::string Line(int row) const;  // one row, without the line end
  Cell At(int col, int row) const { return shown_.At(col, row); }
  uint8_t Attr(int col, int row) const { return shown_.At(col, row).attr; }
  const CellBuffer& Cells() const { return shown_; }
  CursorState Cursor() const { return cursor_; }
  // Cells that differed from the previous frame in the last Present, and in all of them.
  int LastChangedCells() const { return lastChanged_; }
  long long PresentCount() const { return presents_; }

 private:
  CellBuffer shown_;
  CursorState cursor_;
  std::mutex inputLock_;
  std::deque<Event> input_;
  int fd_ = -1;
  bool mouse_ = true;
  bool paced_ = false;
  int lastChanged_ = 0;
  long long presents_ = 0;
  int beeps_ = 0;
};

}  // namespace ui
