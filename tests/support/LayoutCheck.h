// Checks of a window's layout against the screen it is on, for the resize tests.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Display.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Window.h"

// What is wrong with `w` on a screen of `columns` x `rows`: its frame outside the screen,
// or a shown control outside its client area. Empty when nothing is.
inline std::string LayoutFaults(const ui::Window& w, int columns, int rows) {
  const ui::Rect b = w.Bounds();
  auto place = [](const ui::Rect& r) {
    return std::to_string(r.col) + "," + std::to_string(r.row) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height);
  };
  std::string faults;
  if (b.col < 0 || b.row < 0 || b.width < 1 || b.height < 1 || b.col + b.width > columns ||
      b.row + b.height > rows) {
    faults += "\"" + w.Title() + "\" at " + place(b) + " is off the screen; ";
  }
  if (w.Minimized()) return faults;
  const ui::Rect client = w.ClientRect();
  const ui::Rect inside{0, 0, client.width, client.height};
  for (const auto& c : w.Controls()) {
    if (c.get() == w.GetMenuBar() || !c->Visible()) continue;
    const ui::Rect r = c->ClientRect();
    if (r.Intersect(inside) != r)
      faults += "\"" + w.Title() + "\": a control at " + place(r) + " is outside its " +
                place(inside) + "; ";
  }
  return faults;
}

struct LayoutSize {
  int columns, rows;
};

// The sizes a resize test goes through: large, the smallest, too small to draw on, a
// size between, and back to the fixtures' 80 x 25.
inline const std::vector<LayoutSize> kResizeSizes = {
    {132, 43}, {80, 24}, {20, 5}, {100, 30}, {80, 25}};

// Resizes `ts` through `sizes` (the loop running a little after each) and returns what
// went wrong: at a size that fits, LayoutFaults of every open window, a window that
// covered the screen at the start no longer covering it, a framed front window whose
// title is not shown; at one too small, no request for a larger screen.
inline std::string ResizeFaults(ui::TestScreen& ts,
                                const std::vector<LayoutSize>& sizes = kResizeSizes) {
  ui::WindowManager& wm = ts.Windows();
  std::vector<const ui::Window*> whole;
  const ui::ScreenMetrics start = wm.Metrics();
  for (const auto& w : wm.Windows())
    if (w->Bounds() == ui::Rect{0, 0, start.columns, start.rows}) whole.push_back(w.get());
  std::string faults;
  for (LayoutSize s : sizes) {
    const std::string at = std::to_string(s.columns) + "x" + std::to_string(s.rows) + ": ";
    ts.Display().Resize(s.columns, s.rows);
    ts.RunTicks(2);
    if (s.columns < ui::kMinColumns || s.rows < ui::kMinRows) {
      if (!ts.Find("Please make")) faults += at + "no request for a larger screen; ";
      continue;
    }
    for (const auto& w : wm.Windows()) {
      std::string f = LayoutFaults(*w, s.columns, s.rows);
      if (!f.empty()) faults += at + f;
    }
    for (const ui::Window* w : whole)
      if (wm.Contains(w) && w->Bounds() != ui::Rect{0, 0, s.columns, s.rows})
        faults += at + "\"" + w->Title() + "\" no longer covers the screen; ";
    const ui::Window* front = wm.Front();
    if (front && (front->Flags() & ui::kBorder) && !front->Title().empty() &&
        !ts.Find(front->Title()))
      faults += at + "the title \"" + front->Title() + "\" is not shown; ";
  }
  return faults;
}
