/*
 * Runs the user interface without a terminal. The input methods only queue events in the headless
 * display; Run then takes them through the event manager to the window manager and refreshes the
 * windows, so the screen should be read after Run or RunTicks, not straight after the input.
 */
#include "platform/ui/TestScreen.h"

#include "platform/clock/Clock.h"
#include "platform/ui/Kit.h"

namespace ui {

// The managers are built from references to the earlier members, so the declaration order in the
// class matters.
TestScreen::TestScreen(int columns, int rows, bool mouse)
    : display_(std::make_unique<HeadlessDisplay>(columns, rows, mouse)),
      events_(std::make_unique<EventManager>(*display_)),
      windows_(std::make_unique<WindowManager>(*display_, *events_)) {
  if (!vt::ClockIsTest()) vt::ClockUseTestClock();
  KitInstall(display_.get(), events_.get(), windows_.get());
}

TestScreen::~TestScreen() {
  // Windows go first, while the kit, the event manager and the display still exist for their
  // closing hooks.
  windows_.reset();
  KitUninstall();
}

void TestScreen::Key(int code) {
  display_->Inject(Event::MakeKey(code));
}

void TestScreen::Type(std::string_view text) {
  // Unsigned, so that CP437 characters above 127 do not become negative key codes.
  for (unsigned char c : text) {
    int code = c == ' ' ? key::kSpace : c == '\r' ? key::kEnter : c;
    Key(code);
  }
}

void TestScreen::Paste(std::string_view text) {
  display_->Inject(Event::MakePaste(std::string(text)));
}

void TestScreen::Alt(char letter) {
  Key(KeyAlt(letter));
}

void TestScreen::Mouse(MouseAction action, int col, int row, MouseButton button) {
  display_->Inject(Event::MakeMouse(action, col, row, button));
}

void TestScreen::Click(int col, int row) {
  Mouse(MouseAction::Press, col, row);
  Mouse(MouseAction::Release, col, row);
}

void TestScreen::DoubleClick(int col, int row) {
  Click(col, row);
  // The second press arrives as DoubleClick in place of Press, followed by its own release.
  Mouse(MouseAction::DoubleClick, col, row);
  Mouse(MouseAction::Release, col, row);
}

void TestScreen::Wheel(int col, int row, int notches) {
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
    Mouse(notches < 0 ? MouseAction::WheelUp : MouseAction::WheelDown, col, row, MouseButton::None);
}

void TestScreen::Drag(int fromCol, int fromRow, int toCol, int toRow) {
  Mouse(MouseAction::Press, fromCol, fromRow);
  Mouse(MouseAction::Drag, toCol, toRow);
  Mouse(MouseAction::Release, toCol, toRow);
}

int TestScreen::Run(int maxEvents) {
  int result = windows_->Count() == 0 ? kNoWindows : 0;
  Event ev;
  // The count is tested first, so no event is taken from the queue and then dropped at the limit.
  for (int i = 0; i < maxEvents && events_->Next(ev, false); ++i) {
    result = windows_->Dispatch(ev);
    if (result == kNoWindows || result == kExitRequest) break;
  }
  windows_->Refresh();
  lastResult_ = result;
  return result;
}

int TestScreen::RunTicks(uint32_t ticks) {
  // Clears what is already due before time moves; with 0 ticks this is the only run.
  int result = Run();
  for (uint32_t i = 0; i < ticks; ++i) {
    vt::ClockSettle();  // bytes still on their way arrive before time moves on
    vt::ClockAdvance(1);
    result = Run();
    if (result == kNoWindows || result == kExitRequest) break;
  }
  return result;
}

// Searches rows from the top, left to right, and matches within one row only. An empty text
// matches at 0, 0; without a match col and row stay untouched.
bool TestScreen::Find(std::string_view text, int* col, int* row) const {
  const CellBuffer& cells = display_->Cells();
  int n = static_cast<int>(text.size());
  for (int r = 0; r < cells.Rows(); ++r)
    for (int c = 0; c + n <= cells.Columns(); ++c) {
      bool match = true;
      for (int i = 0; i < n && match; ++i)
        match = cells.At(c + i, r).ch == static_cast<uint8_t>(text[i]);
      if (match) {
        if (col) *col = c;
        if (row) *row = r;
        return true;
      }
    }
  return false;
}

}  // namespace ui
