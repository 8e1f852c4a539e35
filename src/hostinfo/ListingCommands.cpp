/*
 * Builds host command text from typed entries and picked menu words, and checks them, using
 * nothing but the strings passed in. PromptLineCount recovers the limit from a prompt line,
 * EntryCommand applies it and forms the command, and EntryWithPick prepares a field that
 * EntryCommand will read later.
 */
#include "hostinfo/ListingCommands.h"

#include <cctype>

namespace {

bool HasLetterOrDigit(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalnum(c)) return true;
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Whether every run of digits in `s` is at most `count`.
bool NumbersWithin(const std::string& s, int count) {
  // -1 means that no number is being read. The loop runs one step past the end so that a number at
  // the very end is checked too: with a count of 12, "3 15" fails there.
  long value = -1;
  for (size_t i = 0; i <= s.size(); ++i) {
    const bool digit = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
    if (digit) {
      value = (value < 0 ? 0 : value) * 10 + (s[i] - '0');
      // The cap keeps a long run of digits from overflowing.
      if (value > 99999) value = 99999;
    } else if (value >= 0) {
      if (value > count) return false;
      value = -1;
    }
  }
  return true;
}

}  // namespace

EntryResult EntryCommand(EntryKind kind, const std::string& prefix, const std::string& typed,
                         int count) {
  // "--" is Invalid for directories but passes for bulletins.
  const bool usable = kind == EntryKind::Directories
                          ? HasLetterOrDigit(typed)
                          : typed.find_first_not_of(' ') != std::string::npos;
  if (!usable) return {EntryVerdict::Invalid, {}};
  std::string text = Upper(typed);
  // Tested before the range check, so "3 A 99" becomes "F A NS" whatever the count.
  if (text.find('A') != std::string::npos) return {EntryVerdict::Ok, prefix + "A NS"};
  const size_t d = text.find('D');
  if (d != std::string::npos) text.erase(d, 1);
  if (count >= 0 && !NumbersWithin(text, count)) return {EntryVerdict::OutOfRange, {}};
  return {EntryVerdict::Ok, prefix + text + " NS"};
}

std::string SearchPrefix(char letter, const std::string& typed) {
  // Leading blanks and signs are skipped: "  *abc" gives "Z abc".
  for (size_t i = 0; i < typed.size(); ++i) {
    if (std::isalnum(static_cast<unsigned char>(typed[i]))) {
      return std::string(1, letter) + " " + typed.substr(i);
    }
  }
  return {};
}

// An empty field passes.
bool NewFilesDateValid(const std::string& typed) {
  for (unsigned char c : typed)
    if (!std::isdigit(c) && c != 'S' && c != 's') return false;
  return true;
}

std::string NewFilesPrefix(const std::string& typed) {
  if (!HasLetterOrDigit(typed)) return {};
  if (typed.find('S') != std::string::npos) return "N S";
  return "N " + typed;
}

// A digit must follow "1-" directly: "(1-12): " gives 12, "(1-): " gives -1.
int PromptLineCount(const std::string& promptLine) {
  const size_t at = promptLine.find("1-");
  if (at == std::string::npos) return -1;
  size_t i = at + 2;
  if (i >= promptLine.size() || !std::isdigit(static_cast<unsigned char>(promptLine[i]))) return -1;
  long v = 0;
  for (; i < promptLine.size() && std::isdigit(static_cast<unsigned char>(promptLine[i])); ++i) {
    v = v * 10 + (promptLine[i] - '0');
    if (v > 99999) v = 99999;
  }
  return static_cast<int>(v);
}

// An A left in the field would make EntryCommand list everything and ignore the pick: "A" with "7"
// gives "7", "3 5" with "7" gives "3 5 7".
std::string EntryWithPick(const std::string& field, const std::string& pick) {
  std::string text;
  for (char c : field)
    if (c != 'A' && c != 'a') text += c;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text.empty() ? pick : text + " " + pick;
}
