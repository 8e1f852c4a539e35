#include "platform/ui/HotKeyClash.h"

#include <map>

#include "platform/ui/Button.h"
#include "platform/ui/Choice.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Painter.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::string LabelOf(const Control* c) {
  if (auto* b = dynamic_cast<const Button*>(c)) return b->Text();
  if (auto* l = dynamic_cast<const Label*>(c)) return l->Text();
  if (auto* t = dynamic_cast<const StaticText*>(c)) return t->Text();
  if (auto* i = dynamic_cast<const ChoiceItem*>(c)) return i->Text();
  return "a control at " + std::to_string(c->Col()) + "," + std::to_string(c->Row());
}

// Adds a clash line for each label whose letter an earlier one holds.
void Collect(const std::vector<std::string>& labels, const std::string& where,
             std::vector<std::string>& out) {
  std::map<char, std::string> seen;
  for (const std::string& l : labels) {
    const char k = HotKeyOf(l);
    if (!k) continue;
    auto [it, fresh] = seen.emplace(k, l);
    if (!fresh)
      out.push_back(where + std::string(1, k) + ": \"" + it->second + "\" / \"" + l + "\"");
  }
}

}  // namespace

std::vector<std::string> HotKeyClashes(const Window& w) {
  std::vector<std::string> out;
  std::map<char, std::string> seen;
  for (const auto& c : w.Controls()) {
    if (c.get() == w.GetMenuBar() || !c->Shown() || !c->HotKey()) continue;
    auto [it, fresh] = seen.emplace(c->HotKey(), LabelOf(c.get()));
    if (!fresh)
      out.push_back(w.Title() + ": " + std::string(1, c->HotKey()) + ": \"" + it->second +
                    "\" / \"" + LabelOf(c.get()) + "\"");
  }
  if (MenuBar* bar = w.GetMenuBar()) {
    std::vector<std::string> titles;
    for (int m = 0; m < bar->MenuCount(); ++m) {
      titles.push_back(bar->MenuTitle(m));
      std::vector<std::string> items;
      for (const MenuItem& i : bar->MenuItems(m)) items.push_back(i.text);
      Collect(items, w.Title() + " menu" + bar->MenuTitle(m) + ": ", out);
    }
    Collect(titles, w.Title() + " menu bar: ", out);
  }
  return out;
}

}  // namespace ui
