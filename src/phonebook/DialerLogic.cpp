/*
 * Works out what to dial and what the modem's reply means, without touching a window or the port.
 * An entry and the configuration become one command string; reply bytes are gathered into lines,
 * each sorted as connect, end of attempt or other; and a connect turns the entry into the record
 * for the host session. Replies are matched by case-sensitive substring, wherever the text stands
 * in the line.
 */
#include "phonebook/DialerLogic.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Speeds count as well as protocol names: "CONNECT 19200" holds "192" and "CONNECT 9600" holds
// "960", so both are taken as error-free, while "CONNECT 2400" matches none.
const char* const kErrorFreeWords[] = {"MNP", "HST", "V32",  "ALT", "REL",  "ARQ", "ERR", "LAP",
                                       "BUF", "V42", "V.42", " EC", "/REC", "192", "960"};

// The array's size bounds the length, so a field filled to its last byte without a terminating
// zero is not read past its end.
template <size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

bool Contains(const char* line, const char* text) {
  return text[0] != '\0' && std::strstr(line, text) != nullptr;
}

}  // namespace

std::string DialerSpeedText(const PhoneBookEntry& entry, const Configuration& config) {
  if (entry.baudRate[0]) return Field(entry.baudRate);
  return Field(config.defaultBaudText);
}

// A flag of just Y or N decides, in either case; anything else leaves it to the speed. A blank
// flag gives off at 2400 and on at 9600.
bool DialerWantsMnp(const PhoneBookEntry& entry, const std::string& speed) {
  char status = static_cast<char>(std::toupper(static_cast<unsigned char>(entry.mnpStatus[0])));
  bool single = entry.mnpStatus[0] != '\0' && entry.mnpStatus[1] == '\0';
  if (single && status == 'Y') return true;
  if (single && status == 'N') return false;
  return std::atol(speed.c_str()) >= 9600;
}

std::string DialerBuildCommand(const PhoneBookEntry& entry, const Configuration& config,
                               const PrefixCode table[kPrefixRows]) {
  std::string command = Field(config.dialPrefix);
  command += DialerWantsMnp(entry, DialerSpeedText(entry, config)) ? Field(config.mnpOnString)
                                                                   : Field(config.mnpOffString);
  command += Field(config.dialSuffix);
  std::string number = PhoneBookEntryNumber(entry);
  ExpandPrefixCodes(number.c_str(), table, command);
  // A cut host name would reach some other host, or none.
  if (command.size() > kDialCommandMax && !NumberIsNetworkAddress(number.c_str()))
    command.resize(kDialCommandMax);
  return command;
}

// Connect is tested first, so a line that also holds a busy or recycle text still counts as a
// connect.
DialerAnswer DialerClassifyAnswer(const char* line, const Configuration& config) {
  // An empty connect string would match every line, so it never matches.
  if (Contains(line, Field(config.connectString).c_str())) return DialerAnswer::Connect;
  const std::string ends[] = {Field(config.busyString),     Field(config.recycleString1),
                              Field(config.recycleString2), Field(config.recycleString3),
                              Field(config.recycleString4), Field(config.abortString)};
  for (const std::string& text : ends)
    if (Contains(line, text.c_str())) return DialerAnswer::Recycle;
  return DialerAnswer::Other;
}

bool DialerErrorFreeConnect(const char* line) {
  for (const char* word : kErrorFreeWords)
    if (std::strstr(line, word)) return true;
  return false;
}

// A finished line stays readable until the next byte, which clears it first. A CR on its own ends
// an empty line and also returns true.
bool DialerAnswerLine::Add(char byte) {
  if (ended_) Clear();
  if (byte == '\n') return false;
  if (byte == '\r') {
    ended_ = true;
    return true;
  }
  // Characters past the line's room are dropped; the line still ends at its CR.
  if (length_ < kAnswerLineMax) {
    text_[length_++] = byte;
    text_[length_] = '\0';
  }
  return false;
}

void DialerAnswerLine::Clear() {
  length_ = 0;
  text_[0] = '\0';
  ended_ = false;
}

DialerLogin DialerMakeLogin(const PhoneBookEntry& entry, int slot, bool errorFree) {
  DialerLogin login{};
  login.entryIndex = static_cast<int16_t>(slot);
  login.errorFree = errorFree;
  // The system name and slot go over in both modes, so no earlier call's name is shown.
  CopyField(login.bbsName, sizeof login.bbsName, Field(entry.bbsName).c_str());
  char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(entry.terminalMode[0])));
  // Only a flag of exactly N passes on names and password; otherwise they stay zeroed. The split
  // is at the first space: "ANN VAN DYK" gives "ANN" and "VAN DYK".
  if (mode == 'N' && entry.terminalMode[1] == '\0') {
    std::string user = Field(entry.userName);
    size_t space = user.find(' ');
    std::string first = space == std::string::npos ? user : user.substr(0, space);
    std::string last = space == std::string::npos ? "" : user.substr(space + 1);
    CopyField(login.firstName, sizeof login.firstName, first.c_str());
    CopyField(login.lastName, sizeof login.lastName, last.c_str());
    CopyField(login.password, sizeof login.password, Field(entry.password).c_str());
  }
  return login;
}

// Digits drop into fixed places around the separators: a time of "1530" goes to positions 9, 10,
// 12 and 13 and reads "15:30".
std::string DialerLastOnText(const PhoneBookEntry& entry) {
  std::string text = "  /  /     :  ";
  const int datePos[] = {0, 1, 3, 4, 6, 7};
  const int timePos[] = {9, 10, 12, 13};
  for (int i = 0; i < 6 && entry.lastOnDate[i]; ++i) text[datePos[i]] = entry.lastOnDate[i];
  for (int i = 0; i < 4 && entry.lastOnTime[i]; ++i) text[timePos[i]] = entry.lastOnTime[i];
  return text;
}
