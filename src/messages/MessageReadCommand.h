// What the user ticked in "Read Messages", and the one host read command made from it.
// Pure: no windows, no line.
#pragma once

#include <cstddef>
#include <string>

struct ReadSelection {
  // One of these three is ticked (the window keeps it so).
  bool newMessages = true;
  bool backwards = false;
  bool numberRange = false;
  bool allConferences = true;
  bool textSearch = false;
  bool quickScan = false;
  bool yourMail = false;
  bool fromYou = false;
  bool toFromUser = false;
  std::string userName;    // at most kReadUserNameLength
  std::string searchText;  // at most kReadSearchLength
  std::string range = "1+";
};

constexpr size_t kReadUserNameLength = 24;
constexpr size_t kReadSearchLength = 78;
constexpr size_t kReadRangeLength = 79;
constexpr size_t kReadCommandLength = 254;

// "R " and the options in the host's order; cut to kReadCommandLength characters. With
// none of the three group items ticked, "New messages" counts as ticked.
std::string MessageReadCommand(const ReadSelection& s);
