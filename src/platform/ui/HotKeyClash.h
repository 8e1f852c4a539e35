// Finds highlighted letters shared within one window: among its controls (Alt+letter
// reaches the first only), among its menu bar's titles, and among the items of each
// pull-down.
#pragma once

#include <string>
#include <vector>

namespace ui {

class Window;

// One line per clash, "X: first label / second label"; empty when every letter is unique.
std::vector<std::string> HotKeyClashes(const Window& w);

}  // namespace ui
