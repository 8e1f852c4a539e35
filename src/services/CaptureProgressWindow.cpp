/*
 * Builds a centred progress window whose Cancel button runs the caller's callback, and rewrites
 * its counter as the caller reports larger amounts.
 */
#include "services/CaptureProgressWindow.h"

#include <cstdio>

#include "platform/ui/Button.h"
#include "platform/ui/StaticText.h"
#include "services/Globals.h"

CaptureProgressWindow::CaptureProgressWindow(int height, const std::string& title,
                                             const char* waitText, int cancelRow, int cancelWidth,
                                             std::function<void()> onCancel)
    : ui::Window(CentreColumn - 25, CentreRow - height / 2, 50, height, title, ui::kBorder) {
  Add<ui::StaticText>(0, 1, 48, waitText, ui::Align::Centre);
  // The number and its unit in one field, so a wide number pushes the unit along.
  counter_ = Add<ui::StaticText>(23, 2, 12, "  0 k");
  auto* cancel = Add<ui::Button>(22, cancelRow, cancelWidth, "~Cancel", std::move(onCancel));
  cancel->SetSkipsLeaveCheck(true);
  SetDefaultControl(cancel);
}

void CaptureProgressWindow::ShowKilobytes(int kilobytes) {
  // The count only rises: an equal or smaller value returns before the text is touched, so
  // repeated calls within one kilobyte cost no redraw. 7 shows as "  7 k", 1234 as "1234 k".
  if (kilobytes <= shown_) return;
  shown_ = kilobytes;
  char text[16];
  std::snprintf(text, sizeof text, "%3d k", shown_);
  counter_->SetText(text);
}
