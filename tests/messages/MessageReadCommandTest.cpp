// The read command for combinations of ticks.
#include <gtest/gtest.h>

#include "messages/MessageReadCommand.h"

namespace {

// Each case changes a fresh ReadSelection through its function, and the whole command string is
// compared. New messages and all conferences are ticked at first, which gives S and A, so cases
// that want something else clear them. The last test checks the length limit.
struct Case {
  const char* name;
  void (*tick)(ReadSelection&);
  const char* command;
};

const Case kCases[] = {
    {"the initial ticks", [](ReadSelection&) {}, "R A S "},
    {"plus your mail", [](ReadSelection& s) { s.yourMail = true; }, "R A S Y "},
    {"a search over the default range",
     [](ReadSelection& s) {
       s.textSearch = true;
       s.searchText = "BBS";
     },
     "R A S TS BBS 1+"},
    {"backwards in this conference",
     [](ReadSelection& s) {
       s.newMessages = false;
       s.backwards = true;
       s.allConferences = false;
     },
     "R L "},
    {"a range",
     [](ReadSelection& s) {
       // The range takes the place of S, and no blank follows it, though one follows each option
       // letter.
       s.newMessages = false;
       s.numberRange = true;
       s.range = "3-7";
     },
     "R A 3-7"},
    {"every option in the host's order",
     [](ReadSelection& s) {
       s.newMessages = false;
       s.backwards = true;
       // The order of setting doesn't matter: quickScan is set before toFromUser, yet Q comes
       // last.
       s.yourMail = s.fromYou = s.quickScan = true;
       s.toFromUser = true;
       s.userName = "JOHN SMITH";
     },
     "R A Y F USER JOHN SMITH L Q "},
    {"none of the group: new messages",
     [](ReadSelection& s) {
       s.newMessages = false;
       s.allConferences = false;
       s.quickScan = true;
     },
     "R S Q "},
    // The search's range is the one the number window asked for; it is not typed twice.
    {"a search with a range ticked",
     [](ReadSelection& s) {
       s.newMessages = false;
       s.numberRange = true;
       s.textSearch = true;
       s.searchText = "MODEM";
       s.range = "2+";
     },
     "R A TS MODEM 2+"},
};

TEST(MessageReadCommand, TicksMakeTheCommandInTheHostsOrder) {
  for (const Case& c : kCases) {
    ReadSelection s;
    c.tick(s);
    EXPECT_EQ(MessageReadCommand(s), c.command) << c.name;
  }
}

TEST(MessageReadCommand, CutAt254Characters) {
  ReadSelection s;
  s.toFromUser = true;
  s.userName = std::string(kReadUserNameLength, 'U');
  s.textSearch = true;
  // These 300 characters alone exceed the limit, so the cut falls inside the search text and no
  // range follows it.
  s.searchText = std::string(300, 'X');
  const std::string c = MessageReadCommand(s);
  EXPECT_EQ(c.size(), kReadCommandLength);
  // "R A S USER " takes 11 characters, which leaves four letters of the name.
  EXPECT_EQ(c.substr(0, 15), "R A S USER UUUU");
  EXPECT_EQ(c.back(), 'X');
}

}  // namespace
