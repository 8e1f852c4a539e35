// The dialer's pieces that need no window: the dial command, the modem's answers, the
// connect words, and the login data handed to the host link on a connect.
#pragma once

#include <cstddef>
#include <string>

#include "phonebook/PhoneBook.h"
#include "services/Configuration.h"

// Longer dial commands and answer lines are cut at these lengths; a command that dials
// a network address goes whole (the configured strings and the number bound it).
constexpr size_t kDialCommandMax = 40;
constexpr size_t kAnswerLineMax = 80;

// The entry's speed, or the configured default when the entry has none.
std::string DialerSpeedText(const PhoneBookEntry& entry, const Configuration& config);
// True when the MNP ON string goes into the dial command.
bool DialerWantsMnp(const PhoneBookEntry& entry, const std::string& speed);
// Prefix, MNP string, suffix and the number with its prefix codes expanded.
std::string DialerBuildCommand(const PhoneBookEntry& entry, const Configuration& config,
                               const PrefixCode table[kPrefixRows]);

enum class DialerAnswer { Other, Connect, Recycle };
// A connect holds the connect string; busy, recycle and abort strings end the attempt.
DialerAnswer DialerClassifyAnswer(const char* line, const Configuration& config);
// True when a connect line names an error-correcting link.
bool DialerErrorFreeConnect(const char* line);

// Collects the modem's answer bytes into lines: LF ignored, CR ends the line.
class DialerAnswerLine {
 public:
  // True when the byte ended a line; the line is then in Text() until the next Add.
  bool Add(char byte);
  const char* Text() const { return text_; }
  void Clear();

 private:
  char text_[kAnswerLineMax + 1] = {};
  size_t length_ = 0;
  bool ended_ = false;
};

// What a connect hands to the host session.
struct DialerLogin {
  char firstName[26];
  char lastName[26];
  char password[13];
  char bbsName[27];
  int16_t entryIndex;
  bool errorFree;
};
DialerLogin DialerMakeLogin(const PhoneBookEntry& entry, int slot, bool errorFree);

// "MM/DD/YY HH:MM" from the stored digits (blanks where digits are missing).
std::string DialerLastOnText(const PhoneBookEntry& entry);
