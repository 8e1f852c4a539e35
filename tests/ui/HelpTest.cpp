// The help file and the help window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

// Checks topic parsing, then the shipped help file, then the window that F1 opens. Topics get into
// HelpSystem through Parse or Load and come out of Find by number. A window holds such a number,
// and the window manager, given the help by SetHelp, shows the matching topic. Keys wait in a
// queue, so the screen is checked only after Run.
std::string HelpPath() {
  const char* dir = std::getenv("VANTREL_DATA");
  return std::string(dir ? dir : "data") + "/VANTREL.HLP";
}

TEST(Help, ParsesTopicsAndIgnoresJunk) {
  HelpSystem help;
  help.Parse(
      "# comment\r\nbefore any topic\n@1 First\nline one\r\n# not shown\n\nline three\n\n"
      "@x not a topic\nstill first? no: dropped\n@0 zero\n@7\nseven\n");
  ASSERT_NE(help.Find(1), nullptr);
  EXPECT_EQ(help.Find(1)->title, "First");
  // The "#" line is dropped, the blank line inside the topic stays and the trailing one goes; line
  // ends come out as CR LF even where the input had a bare LF. The malformed "@x" line ends topic
  // 1, so the text after it belongs to no topic.
  EXPECT_EQ(help.Find(1)->text, "line one\r\n\r\nline three");
  EXPECT_EQ(help.Find(0), nullptr);
  ASSERT_NE(help.Find(7), nullptr);
  EXPECT_EQ(help.Find(7)->text, "seven");
  EXPECT_EQ(help.TopicCount(), 2);
  // The first byte is zero, so the length must be given: built from the pointer alone, the string
  // would be empty.
  static const char kRubbish[] = "\0@\xff@99999999999\n@";
  help.Parse(std::string(kRubbish, sizeof kRubbish - 1));  // no crash on rubbish
  EXPECT_EQ(help.TopicCount(), 0);
}

TEST(Help, ShippedFileHasTheWindowsTopics) {
  HelpSystem help;
  ASSERT_TRUE(help.Load(HelpPath())) << HelpPath();
  for (int topic : {1, 2, 5, 6, 7, 8, 10, 11, 12, 16, 26, 27, 31, 32, 34, 36, 52})
    EXPECT_NE(help.Find(topic), nullptr) << topic;
  EXPECT_EQ(help.Find(2)->title, "Main Menu");
  EXPECT_NE(help.Find(1)->text.find("F6 / Shift-F6"), std::string::npos);
  // Every line fits the help window, so the key tables are not broken by wrapping.
  for (int topic = 0; topic < 1000; ++topic) {
    const HelpTopic* t = help.Find(topic);
    if (!t) continue;
    size_t start = 0;
    // With "<=" an empty last line is measured too. For "ab\r\ncd" start runs 0, 4, 8, and 8 is
    // past the size of 6.
    while (start <= t->text.size()) {
      size_t end = t->text.find("\r\n", start);
      if (end == std::string::npos) end = t->text.size();
      EXPECT_LE(end - start, static_cast<size_t>(kHelpTextColumns))
          << "topic " << topic << ": " << t->text.substr(start, end - start);
      start = end + 2;
    }
  }
  EXPECT_FALSE(HelpSystem().Load("/nonexistent/VANTREL.HLP"));
}

TEST(Help, F1ShowsTheFrontWindowsTopic) {
  TestScreen ts;
  HelpSystem help;
  help.Parse("@2 Main Menu\nPhone Book opens the phone book.\n");
  ts.Windows().SetHelp(&help);
  struct W : Window {
    W() : Window(0, 0, 40, 10, "W") {
      SetHelpTopic(2);
      Add<Button>(1, 1, 8, "~Go");
    }
  };
  auto* w = ts.Windows().Open<W>();
  ts.Run();
  ts.Key(key::kF1);
  ts.Run();
  ASSERT_NE(ts.Windows().Front(), w);
  EXPECT_TRUE(ts.Find(" Help: Main Menu "));
  EXPECT_TRUE(ts.Find("Phone Book opens the phone book."));
  ts.Key(key::kF1);  // no second help window
  ts.Run();
  EXPECT_EQ(ts.Windows().Count(), 2);
  ts.Key(key::kEsc);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), w);
  w->SetHelpTopic(3);  // missing topic: a window that says so
  ts.Key(key::kF1);
  ts.Run();
  EXPECT_TRUE(ts.Find("There is no help for this window."));
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(ts.Windows().Count(), 1);
}

}  // namespace
}  // namespace ui
