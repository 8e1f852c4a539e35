/*
 * Turns a selection into one command line by appending each ticked option in a fixed order; the
 * defaults, new messages in all conferences, give "R A S " with its trailing space.
 */
#include "messages/MessageReadCommand.h"

std::string MessageReadCommand(const ReadSelection& s) {
  const bool fresh = s.newMessages || (!s.backwards && !s.numberRange);
  std::string c = "R ";
  if (s.allConferences) c += "A ";
  if (fresh) c += "S ";
  if (s.yourMail) c += "Y ";
  if (s.fromYou) c += "F ";
  if (s.toFromUser) c += "USER " + s.userName + " ";
  if (s.backwards) c += "L ";
  if (s.quickScan) c += "Q ";
  if (s.textSearch)
    c += "TS " + s.searchText + " " + s.range;
  else if (s.numberRange)
    c += s.range;  // a search carries the range already
  if (c.size() > kReadCommandLength) c.resize(kReadCommandLength);
  return c;
}
