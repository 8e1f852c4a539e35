#include "platform/ui/MouseDecoder.h"

namespace ui {

void MouseDecoder::EmitPress(const MouseReport& r, uint64_t nowMillis, std::vector<Event>& out) {
  const bool dbl = r.button == MouseButton::Left && havePress_ && r.col == lastCol_ &&
                   r.row == lastRow_ && nowMillis - lastPressMillis_ < kDoubleClickMillis;
  out.push_back(Event::MakeMouse(dbl ? MouseAction::DoubleClick : MouseAction::Press, r.col, r.row,
                                 r.button));
  // A third press starts afresh rather than making another double click.
  havePress_ = !dbl;
  lastPressMillis_ = nowMillis;
  lastCol_ = r.col;
  lastRow_ = r.row;
  buttonDown_ = true;
  downButton_ = r.button;
}

void MouseDecoder::Decode(const MouseReport& r, uint64_t nowMillis, std::vector<Event>& out) {
  auto release = [&] {
    out.push_back(
        Event::MakeMouse(MouseAction::Release, r.col, r.row, buttonDown_ ? downButton_ : r.button));
    buttonDown_ = false;
  };
  if (r.doubleClicked) {
    // Folded by the terminal library: the first click, then the second as a double.
    MouseReport first = r;
    EmitPress(first, nowMillis, out);
    release();
    havePress_ = true;
    lastPressMillis_ = nowMillis;
    EmitPress(r, nowMillis, out);
    release();
  } else if (r.clicked || (r.pressed && r.released)) {
    EmitPress(r, nowMillis, out);
    release();
  } else if (r.pressed) {
    EmitPress(r, nowMillis, out);
  } else if (r.released) {
    release();
  } else if (r.wheelUp) {
    out.push_back(Event::MakeMouse(MouseAction::WheelUp, r.col, r.row, MouseButton::None));
  } else if (r.wheelDown) {
    out.push_back(Event::MakeMouse(MouseAction::WheelDown, r.col, r.row, MouseButton::None));
  } else if (r.moved && buttonDown_) {
    out.push_back(Event::MakeMouse(MouseAction::Drag, r.col, r.row, downButton_));
  }
}

}  // namespace ui
