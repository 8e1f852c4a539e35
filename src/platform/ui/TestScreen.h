// A test fixture: installs a headless display, an event manager and a window manager
// as the kit (and removes them again when destroyed), scripts keys and mouse input,
// runs the loop until nothing is due, and reads the screen.
//
//   ui::TestScreen ts;                       // 80 x 25
//   auto* w = ts.Windows().Open<MyWindow>();
//   ts.Key(ui::key::kTab); ts.Type("hello"); ts.Click(30, 12);
//   ts.Run();                                // dispatch all that is due
//   EXPECT_EQ(ts.Text(w->Bounds()), "╔═ Title ═╗\n...");
//
// The fixture switches to the test clock when the real one is in use. Run() does not
// wait for delayed events: advance the test clock (vt::ClockAdvance) and call Run()
// again, or use RunTicks(). Windows still open are destroyed with the fixture (their
// OnDestroyed runs then), so declare what their hooks touch before the fixture.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/EventManager.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowManager.h"

namespace ui {

class HelpSystem;

class TestScreen {
 public:
  explicit TestScreen(int columns = 80, int rows = 25, bool mouse = true);
  ~TestScreen();

  HeadlessDisplay& Display() { return *display_; }
  EventManager& Events() { return *events_; }
  WindowManager& Windows() { return *windows_; }

  // Scripted input (queued as the display's input, in order).
  void Key(int code);
  void Type(std::string_view cp437Text);  // one key per character
  void Alt(char letter);
  void Paste(std::string_view cp437Text);  // one paste event, as a terminal's bracketed paste
  void Click(int col, int row);
  void DoubleClick(int col, int row);
  void Wheel(int col, int row, int notches);  // negative: up
  void Drag(int fromCol, int fromRow, int toCol, int toRow);
  void Mouse(MouseAction action, int col, int row, MouseButton button = MouseButton::Left);

  // Dispatches every due event (input included); returns the last result code, or the
  // first kNoWindows/kExitRequest. Stops after maxEvents as a guard against loops.
  int Run(int maxEvents = 10000);
  // Advances the test clock tick by tick for `ticks` ticks, running after each.
  int RunTicks(uint32_t ticks);
  int LastResult() const { return lastResult_; }

  std::string Text() const { return display_->Text(); }
  std::string Text(const Rect& r) const { return display_->Text(r); }
  std::string Line(int row) const { return display_->Line(row); }
  uint8_t Attr(int col, int row) const { return display_->Attr(col, row); }
  // Finds a CP437 text on the screen; false when absent.
  bool Find(std::string_view text, int* col = nullptr, int* row = nullptr) const;

 private:
  std::unique_ptr<HeadlessDisplay> display_;
  std::unique_ptr<EventManager> events_;
  std::unique_ptr<WindowManager> windows_;
  int lastResult_ = 0;
};

}  // namespace ui
