#include "platform/ui/Help.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/WindowManager.h"

namespace ui {

bool HelpSystem::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  Parse(ss.str());
  return true;
}

void HelpSystem::Parse(std::string_view contents) {
  topics_.clear();
  HelpTopic* current = nullptr;
  size_t pos = 0;
  while (pos <= contents.size()) {
    size_t end = contents.find('\n', pos);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    if (!line.empty() && line[0] == '@') {
      std::string head(line.substr(1));
      char* rest = nullptr;
      long number = std::strtol(head.c_str(), &rest, 10);
      current = nullptr;
      if (rest == head.c_str() || number <= 0 || number > 100000) continue;  // not a topic line
      while (*rest == ' ') ++rest;
      HelpTopic& t = topics_[static_cast<int>(number)];
      t = {static_cast<int>(number), rest, {}};
      current = &t;
      continue;
    }
    if (!current || (!line.empty() && line[0] == '#')) continue;
    if (!current->text.empty()) current->text += "\r\n";
    current->text += line;
  }
  // Blank lines at a topic's end are the file's spacing, not text.
  for (auto& [n, t] : topics_)
    while (t.text.size() >= 2 && t.text.ends_with("\r\n")) t.text.resize(t.text.size() - 2);
}

const HelpTopic* HelpSystem::Find(int number) const {
  auto it = topics_.find(number);
  return it == topics_.end() ? nullptr : &it->second;
}

const HelpTopic* HelpSystem::FindTitled(std::string_view title) const {
  if (title.empty()) return nullptr;
  for (const auto& [number, topic] : topics_)
    if (topic.title == title) return &topic;
  return nullptr;
}

namespace {

class HelpWindow : public Window {
 public:
  HelpWindow(const ScreenMetrics& m, const ui::HelpTopic* topic)
      : Window(m.centreColumn - 39, m.centreRow - 8, 78, 17,
               topic && !topic->title.empty() ? "Help: " + topic->title : "Help",
               kBorder | kSystemButton | kModal) {
    SetHelpTopic(-1);
    // As wide as the screen allows: the help file's lines are laid out for 74 columns.
    auto* text = Add<TextArea>(0, 0, kHelpTextColumns, 12, 65535, true);
    text->SetText(topic ? topic->text : "There is no help for this window.");
    Add<ScrollBar>(kHelpTextColumns + 1, 0, 12, text);
    Add<Button>(35, 13, 6, "~Ok", [this] { Close(); });
    // The text has the keys first, so PgDn and the arrows scroll it; Esc or Alt+O close.
    SetDefaultControl(text);
  }
  bool HandleEvent(const Event& ev) override {
    // Enter closes the help from the text as well as from Ok.
    if (ev.IsKey(key::kEnter)) {
      Close();
      return true;
    }
    return Window::HandleEvent(ev);
  }
};

}  // namespace

void HelpShow(WindowManager& windows, const HelpSystem& help, int topic) {
  windows.Open<HelpWindow>(windows.Metrics(), help.Find(topic));
}

}  // namespace ui
