// The small window a listing capture shows while it stores the host's text: a line
// saying what goes on, the kilobytes stored so far and "~Cancel".
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Window.h"

namespace ui {
class StaticText;
}

class CaptureProgressWindow : public ui::Window {
 public:
  // 50 wide, centred; the counter at row 2, "~Cancel" at column 22 of `cancelRow`.
  CaptureProgressWindow(int height, const std::string& title, const char* waitText, int cancelRow,
                        int cancelWidth, std::function<void()> onCancel);
  // Shows the kilobytes (right-aligned in three places, then " k") when they have grown.
  void ShowKilobytes(int kilobytes);

 private:
  ui::StaticText* counter_;
  int shown_ = 0;
};
