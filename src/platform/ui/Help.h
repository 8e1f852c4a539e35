// The help system over the help file. Format (plain text, CP437):
//   lines before the first topic and lines starting with "#" are comments;
//   "@<number> <title>" starts a topic; the lines up to the next "@" line are its text.
//   Lines should be at most kHelpTextColumns long.
// F1 shows the front window's topic in a help window (read-only text, "~Ok", Esc).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ui {

struct HelpTopic {
  int number = 0;
  std::string title;
  std::string text;  // lines joined with "\r\n"
};

class HelpSystem {
 public:
  HelpSystem() = default;
  // Reads the file; false when it cannot be read (topics stay empty).
  bool Load(const std::string& path);
  // Parses help text (a whole file's contents).
  void Parse(std::string_view contents);
  const HelpTopic* Find(int number) const;
  // The topic titled as given (a window without a topic number of its own); nullptr
  // when none is.
  const HelpTopic* FindTitled(std::string_view title) const;
  int TopicCount() const { return static_cast<int>(topics_.size()); }

 private:
  std::map<int, HelpTopic> topics_;
};

// Columns of help text shown on a line; longer lines wrap at a blank.
constexpr int kHelpTextColumns = 74;

class WindowManager;
// Opens the help window for a topic (a "no help" text when the topic is missing). The
// help window's own help topic is -1, so F1 inside it opens nothing more.
void HelpShow(WindowManager& windows, const HelpSystem& help, int topic);

}  // namespace ui
