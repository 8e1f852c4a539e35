// The display on a real terminal through ncursesw: CP437 shown as Unicode, 16 colours
// (blink shown as a bright background), xterm mouse, function and Alt keys, resize.
// One TerminalDisplay may exist at a time; it restores the terminal when destroyed.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/ui/Display.h"

namespace ui {

class TerminalDisplay : public Display {
 public:
  // Opens the terminal on stdin/stdout. Returns nullptr (with a reason) when the
  // terminal cannot be driven, e.g. when stdout is not a terminal.
  static std::unique_ptr<TerminalDisplay> Open(std::string* why = nullptr);
  // Opens on given streams (a pty in benchmarks); `term` is the terminal type name.
  static std::unique_ptr<TerminalDisplay> OpenOn(FILE* in, FILE* out, const char* term,
                                                 std::string* why = nullptr);
  ~TerminalDisplay() override;

  int Columns() const override;
  int Rows() const override;
  void Present(const CellBuffer& frame, const CursorState& cursor) override;
  int InputFd() const override;
  void ReadInput(std::vector<Event>& out) override;
  // False when the terminal has no mouse reporting (counts as "no mouse").
  bool HasMouse() const override;
  bool PacedPresents() const override { return true; }
  // Cells sent to the terminal by the last Present.
  int LastChangedCells() const;

  struct Impl;

 private:
  explicit TerminalDisplay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
