// Turns the terminal's mouse reports into the kit's mouse events. A report may carry a
// press and its release together (both arrived in one read, or the terminal library
// folded them into a click): it still gives a press and a release. A second press on the
// same cell within the double-click time is a double click.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Event.h"

namespace ui {

struct MouseReport {
  int col = 0, row = 0;
  MouseButton button = MouseButton::None;
  bool pressed = false, released = false, clicked = false, doubleClicked = false;
  bool wheelUp = false, wheelDown = false, moved = false;
};

class MouseDecoder {
 public:
  static constexpr uint64_t kDoubleClickMillis = 400;
  // `nowMillis`: a monotonic time of the report.
  void Decode(const MouseReport& r, uint64_t nowMillis, std::vector<Event>& out);

 private:
  void EmitPress(const MouseReport& r, uint64_t nowMillis, std::vector<Event>& out);
  bool buttonDown_ = false;
  MouseButton downButton_ = MouseButton::Left;
  int lastCol_ = -1, lastRow_ = -1;
  bool havePress_ = false;
  uint64_t lastPressMillis_ = 0;
};

}  // namespace ui
