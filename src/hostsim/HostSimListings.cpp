// The file directories and bulletins of the current conference: the directory and
// bulletin menus with their count questions (223, 224), the listings with their end
// questions (585, 611), the text search, the locate by name and the new files scan.
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

// Builds the directory and bulletin menus and the file listings as one text, then hands that text
// to Listing with the handler that asks the next question. Typed commands and answers to those
// questions are split the same way, into leading words, directory choices and a closing NS, so an
// answer runs the same listing code as a command. listingEnded_ links the steps: it is set before
// a listing, picks the number of the question that follows, and is then cleared. A blank answer,
// or a conference with nothing to list, leads to the main prompt.
bool DirectoryToken(const std::string& w) {
  if (w == "A" || w == "U") return true;
  for (char c : w)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !w.empty();
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "*" and "?" as wildcards; without them a part of the name is enough.
bool NameMatches(const std::string& name, const std::string& pattern) {
  if (pattern.find_first_of("*?") == std::string::npos)
    return name.find(pattern) != std::string::npos;
  // star is the place of the latest "*" in the pattern, back the place in the name where the text
  // that "*" covers ends for now. Pattern "*AC" on "ABAC": A fits, B is not C, so the star takes
  // over "A", then "AB", and "AC" fits the rest.
  size_t n = 0, p = 0, star = std::string::npos, back = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      back = n;
    } else if (star != std::string::npos) {
      // On a mismatch the latest star covers one character more and the pattern restarts behind
      // it. Earlier stars need no second try, because their shortest fit leaves the most name for
      // the rest.
      p = star + 1;
      n = ++back;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so what is left of the pattern may only be stars: "AB" fits "AB*" but not
  // "AB?".
  return p == pattern.size();
}

// MM-DD-YY as a number that sorts by date; -1 when it is no date.
long DateKey(const std::string& date) {
  // Only digits are kept, so "02-01-95" from a file and "020195" from a command give the same key.
  std::string digits;
  for (char c : date)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  // The fixed length also keeps stol from an empty string, on which it would throw. Month and day
  // are not checked for range.
  if (digits.size() != 6) return -1;
  const long mm = std::stol(digits.substr(0, 2)), dd = std::stol(digits.substr(2, 2)),
             yy = std::stol(digits.substr(4, 2));
  // Years below 80 count as 20xx: "020195" gives 1995 * 10000 + 200 + 1 = 19950201, and "020105"
  // gives 20050201.
  return (yy < 80 ? 2000 + yy : 1900 + yy) * 10000 + mm * 100 + dd;
}

// A split command: the words before the directory choice, the choice, and "NS".
struct Split {
  std::vector<std::string> head, dirs;
  bool nonstop = false;
};

// Reads the words from the end; args[0] is the command itself and is left out. {"Z", "DOOR", "2",
// "3", "NS"} with headWords 1 gives head "DOOR", dirs "2" and "3", and nonstop.
Split SplitArgs(const std::vector<std::string>& args, size_t headWords) {
  Split s;
  size_t end = args.size();
  if (end > 1 && args[end - 1] == "NS") {
    s.nonstop = true;
    --end;
  }
  // The first headWords words are not taken as directories even when they look like one: "Z 1995"
  // searches for the text 1995. The scan stops at the first word from the end that is no directory
  // choice.
  size_t first = end;
  while (first > 1 + headWords && DirectoryToken(args[first - 1])) --first;
  for (size_t i = 1; i < first; ++i) s.head.push_back(args[i]);
  for (size_t i = first; i < end; ++i) s.dirs.push_back(args[i]);
  // No choice means all directories, so callers can count on at least one entry in dirs.
  if (s.dirs.empty()) s.dirs.push_back("A");
  return s;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The words of an answer to a count question, as a command of `letter`.
std::vector<std::string> AnswerWords(const char* letter, const std::string& line) {
  // The letter fills the place of the command word, which SplitArgs skips. A result of size 1
  // therefore means that the answer was empty or blank.
  std::vector<std::string> args = {letter};
  std::string word;
  // The added blank closes the last word; without it "1 2" would lose the 2.
  for (char c : line + " ") {
    if (c == ' ') {
      if (!word.empty()) args.push_back(Upper(word));
      word.clear();
    } else {
      word += c;
    }
  }
  return args;
}

}  // namespace

// The pointers refer to entries of data_->fileAreas, so they hold only while that list is left
// unchanged.
std::vector<const BbsFileArea*> HostSim::ConferenceAreas() const {
  std::vector<const BbsFileArea*> out;
  for (const BbsFileArea& a : data_->fileAreas)
    if (a.conference == conference_) out.push_back(&a);
  return out;
}

std::vector<const BbsBulletin*> HostSim::ConferenceBulletins() const {
  std::vector<const BbsBulletin*> out;
  for (const BbsBulletin& b : data_->bulletins)
    if (b.conference == conference_) out.push_back(&b);
  return out;
}

void HostSim::AskText(int number, const std::string& text, LineHandler handler) {
  Enter(Step::Command);
  // Checked after Enter, so that a call that is over or about to end gets no new question.
  if (!online_ || hangupQueued_) return;
  // The unexpected prompt goes out once per call, ahead of the real question. prompt_ is not set
  // to it, so the caller's next line still answers the real one.
  if (faults_.unexpectedPrompt != 0 && faults_.unexpectedAt == Step::Command && !unexpectedSent_) {
    unexpectedSent_ = true;
    EmitFrame(faults_.unexpectedPrompt);
  }
  prompt_ = number;
  // Both forms are stored although one is sent, because a request from the caller can switch
  // frontEnd_ while the question is open.
  promptFrame_ = FrameText(number, text);
  promptText_ = "\r\nYour choice (1-" + text + "), Enter for none? ";
  handler_ = handler;
  secret_ = false;
  if (frontEnd_) {
    EmitFrameBytes(promptFrame_);
  } else {
    Emit(promptText_);
  }
}

// With words behind the command the menu is skipped and the listing starts at once. listingEnded_
// is not set for the menu, so question 223 follows it.
void HostSim::CmdFiles(const std::vector<std::string>& args) {
  const auto areas = ConferenceAreas();
  if (areas.empty()) {
    if (frontEnd_)
      EmitFrame(277);
    else
      Emit("\r\nThere are no file directories in this conference.\r\n");
    MainPrompt();
    return;
  }
  if (args.size() > 1) {
    const Split s = SplitArgs(args, 0);
    ListFiles(s.dirs, 'F', "", s.nonstop);
    return;
  }
  std::string menu = "\r\n  File directories of " + ConferenceName() + "\r\n\r\n";
  for (const BbsFileArea* a : areas) {
    char row[80];
    // The name is cut at 60 characters so that the row keeps its line end: even with an
    // 11-character number it takes 77 of the 80 bytes.
    std::snprintf(row, sizeof row, "  %3d  %.60s\r\n", a->number, a->name.c_str());
    menu += row;
  }
  Listing(menu, &HostSim::AfterFileListing);
}

// Words ahead of the directory choice form one search text: "Z FOO BAR 2" looks for "FOO BAR" in
// directory 2. Without a text the empty string is searched for, which every file contains.
void HostSim::CmdSearch(const std::vector<std::string>& args) {
  const Split s = SplitArgs(args, 1);
  ListFiles(s.dirs, 'Z', Join(s.head), s.nonstop);
}

void HostSim::CmdLocate(const std::vector<std::string>& args) {
  const Split s = SplitArgs(args, 1);
  ListFiles(s.dirs, 'L', Join(s.head), s.nonstop);
}

void HostSim::CmdNewFiles(const std::vector<std::string>& args) {
  // The first word is held back as the date, since "020195" would otherwise pass for a directory
  // number.
  const Split s = SplitArgs(args, 1);
  // "S": since the last call, which the demo user made on the first of February 1995.
  std::string since = s.head.empty() ? "S" : s.head[0];
  if (since == "S") since = "020195";
  ListFiles(s.dirs, 'N', since, s.nonstop);
}

void HostSim::ListFiles(const std::vector<std::string>& dirs, char filter, const std::string& what,
                        bool nonstop) {
  const auto areas = ConferenceAreas();
  if (areas.empty()) {
    if (frontEnd_) EmitFrame(277);
    MainPrompt();
    return;
  }
  // Directories are listed in the order asked for, and one named twice is listed twice. Notes on
  // uploads and unknown numbers go straight into text, so they stand ahead of the listings.
  std::vector<const BbsFileArea*> chosen;
  std::string text = "\r\n";
  for (const std::string& d : dirs) {
    if (d == "A") {
      chosen.insert(chosen.end(), areas.begin(), areas.end());
    } else if (d == "U") {
      text += frontEnd_ ? Frame(57) + "\r\n" : "Uploads are private on this system.\r\n";
    } else {
      const BbsFileArea* found = nullptr;
      // Numbers are compared as text, so "01" does not find directory 1.
      for (const BbsFileArea* a : areas)
        if (std::to_string(a->number) == d) found = a;
      if (found) {
        chosen.push_back(found);
      } else {
        text += frontEnd_ ? Frame(292) + "\r\n" : "Directory " + d + " does not exist.\r\n";
      }
    }
  }
  // A date that cannot be read gives -1, and as no key is lower, the listing then shows files of
  // any date.
  const long since = filter == 'N' ? DateKey(what) : -1;
  int shown = 0;
  for (const BbsFileArea* a : chosen) {
    const std::string title = std::to_string(a->number) + " - " + a->name;
    text += frontEnd_ ? FrameText(283, title) + "\r\n" : "Scanning Directory:  " + title + "\r\n";
    for (const BbsFile& f : data_->files) {
      // Files belong to a directory by its folder name, not by its number.
      if (f.area != a->folder) continue;
      // The file's text is in upper case here, so what must be too, or nothing with letters is
      // found.
      if (filter == 'Z' && Upper(f.name + " " + f.description).find(what) == std::string::npos)
        continue;
      if (filter == 'L' && !NameMatches(Upper(f.name), what)) continue;
      if (filter == 'N' && DateKey(f.date) < since) continue;
      std::error_code ec;
      // With the error code given, a file missing on disk does not throw; its row shows size 0.
      const auto size = std::filesystem::file_size(
          std::filesystem::path(data_->folder) / "files" / a->folder / f.name, ec);
      char row[160];
      std::snprintf(row, sizeof row, "%-12s %7lu  %s  %s\r\n", f.name.c_str(),
                    ec ? 0ul : static_cast<unsigned long>(size), f.date.c_str(),
                    f.description.c_str());
      text += row;
      ++shown;
    }
    text += "\r\n";
  }
  if (filter != 'F' && shown == 0) text += "No files were found.\r\n";
  // Must be set before Listing, whose handler reads it to choose between the end question and the
  // menu question.
  listingEnded_ = true;
  Listing(text, &HostSim::AfterFileListing, nonstop);
}

// The question text is only the highest choice: with three directories "3" becomes "(1-3)" in the
// plain prompt. The flag is cleared after use, so that a later menu gets 223 again.
void HostSim::AfterFileListing(const std::string&) {
  AskText(listingEnded_ ? 585 : 223, std::to_string(ConferenceAreas().size()),
          &HostSim::OnDirectoryChoice);
  listingEnded_ = false;
}

void HostSim::OnDirectoryChoice(const std::string& line) {
  const std::vector<std::string> args = AnswerWords("F", line);
  if (args.size() == 1) {
    MainPrompt();
    return;
  }
  const Split s = SplitArgs(args, 0);
  ListFiles(s.dirs, 'F', "", s.nonstop);
}

void HostSim::CmdBulletins(const std::vector<std::string>& args) {
  const auto bulletins = ConferenceBulletins();
  if (bulletins.empty()) {
    if (frontEnd_)
      EmitFrame(275);
    else
      Emit("\r\nThere are no bulletins in this conference.\r\n");
    MainPrompt();
    return;
  }
  if (args.size() > 1) {
    const Split s = SplitArgs(args, 0);
    ShowBulletins(s.dirs, s.nonstop);
    return;
  }
  std::string menu = "\r\n  Bulletins of " + ConferenceName() + "\r\n\r\n";
  for (const BbsBulletin* b : bulletins) {
    char row[80];
    std::snprintf(row, sizeof row, "  %3d  %.60s\r\n", b->number, b->title.c_str());
    menu += row;
  }
  Listing(menu, &HostSim::AfterBulletins);
}

// Shows bulletins in the order asked for. The words come from the directory split, so "U" gets
// this far too and is answered as a bulletin that does not exist.
void HostSim::ShowBulletins(const std::vector<std::string>& which, bool nonstop) {
  const auto bulletins = ConferenceBulletins();
  std::string text = "\r\n";
  for (const std::string& w : which) {
    bool any = false;
    for (const BbsBulletin* b : bulletins) {
      if (w != "A" && std::to_string(b->number) != w) continue;
      any = true;
      text += "Bulletin " + std::to_string(b->number) + ": " + b->title + "\r\n" + b->text + "\r\n";
    }
    if (!any) text += "Bulletin " + w + " does not exist.\r\n";
  }
  listingEnded_ = true;
  Listing(text, &HostSim::AfterBulletins, nonstop);
}

// Works as AfterFileListing does, with 611 after bulletin texts and 224 after the menu.
void HostSim::AfterBulletins(const std::string&) {
  AskText(listingEnded_ ? 611 : 224, std::to_string(ConferenceBulletins().size()),
          &HostSim::OnBulletinChoice);
  listingEnded_ = false;
}

void HostSim::OnBulletinChoice(const std::string& line) {
  const std::vector<std::string> args = AnswerWords("B", line);
  if (args.size() == 1) {
    MainPrompt();
    return;
  }
  const Split s = SplitArgs(args, 0);
  ShowBulletins(s.dirs, s.nonstop);
}

}  // namespace hostsim
