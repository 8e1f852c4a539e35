// Checks of a window's layout against the screen it is on, for the resize tests.
#pragma once

#include <string>

#include "platform/ui/MenuBar.h"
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
