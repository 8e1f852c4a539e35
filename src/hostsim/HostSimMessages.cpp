// Reading messages: the read command with its selections, one message at a time with its
// header block, the reading prompt's short commands, and the quick scan of headers.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "hostsim/HostSim.h"

namespace hostsim {

// What one read command selects. The filters narrow together: a message must pass each one that is
// set, and an empty user or search sets none. all widens the conferences searched, and quick lists
// headers instead of showing messages.
struct HostSim::ReadOptions {
  bool all = false, fresh = false, yours = false, fromYou = false, backwards = false;
  bool quick = false;
  std::string user, search;
  bool ranged = false;
  int low = 0, high = 0;  // the range, both ends included
};

namespace {

// Above any number ParseRange accepts, as those have six digits at most, so "5+" has no upper end
// in practice.
constexpr int kNoEnd = 1 << 30;
constexpr char kReadQuestion[] =
    "\r\n(R)eply, (+)Forwards, (-)Backwards, (/)Again, (JUMP) next conference, (Q)uit, "
    "(Enter)=continue? ";

// "5", "5+" (from 5 up), "5-" (from 5 down), "3-7". Sets backwards for "5-".
bool ParseRange(const std::string& w, int* low, int* high, bool* backwards) {
  size_t digits = 0;
  while (digits < w.size() && std::isdigit(static_cast<unsigned char>(w[digits]))) ++digits;
  // Six digits keep std::stoi within an int; a longer number is refused, not thrown on.
  if (digits == 0 || digits > 6) return false;
  int first = std::stoi(w.substr(0, digits));
  std::string rest = w.substr(digits);
  // "5-" gives 0 to 5 and sets backwards, which is never cleared here, so an earlier "L" survives
  // a plain range. A second number also has six digits at most. "7-3" is accepted, but no message
  // lies in it.
  if (rest.empty()) {
    *low = *high = first;
  } else if (rest == "+") {
    *low = first;
    *high = kNoEnd;
  } else if (rest == "-") {
    *low = 0;
    *high = first;
    *backwards = true;
  } else if (rest[0] == '-' && rest.size() <= 7 &&
             rest.find_first_not_of("0123456789", 1) == std::string::npos) {
    *low = first;
    *high = std::stoi(rest.substr(1));
  } else {
    return false;
  }
  return true;
}

// The words that end a name after USER. Ranges end it too, but CmdRead tests those with
// ParseRange.
bool IsOption(const std::string& w) {
  return w == "A" || w == "S" || w == "Y" || w == "F" || w == "L" || w == "Q" || w == "TS" ||
         w == "USER";
}

// Ignores case. The casts matter because std::toupper is undefined for negative char values.
bool Contains(const std::string& text, const std::string& part) {
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

std::string Joined(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += (out.empty() ? "" : " ") + words[i];
  return out;
}

}  // namespace

std::string HostSim::UserName() const {
  return user_ ? user_->first + " " + user_->last : std::string();
}

// Takes the larger of the data set's high mark and the numbers really held, so messages numbered
// above that mark count too.
int HostSim::HighestNumber(int conference) const {
  const BbsConference* c = data_->FindConference(conference);
  int high = c ? c->high : 0;
  for (const BbsMessage& m : messages_)
    if (m.conference == conference) high = std::max(high, m.number);
  return high;
}

// The current conference's numbers, "low-high", as the range question shows them.
std::string HostSim::RangeText() const {
  const BbsConference* c = data_->FindConference(conference_);
  return std::to_string(c ? c->low : 1) + "-" + std::to_string(HighestNumber(conference_));
}

// A private message is open to its sender, its receiver and the sysop; the selection skips it for
// others.
bool HostSim::CanSee(const BbsMessage& m) const {
  if (!m.isPrivate) return true;
  std::string me = UserName();
  return BbsSameText(m.from, me) || BbsSameText(m.to, me) || BbsSameText(data_->sysop, me);
}

// Options are matched in upper case, and words that fit nothing are passed over. A and Q do not
// set chosen: A only widens the search, and Q alone scans the whole current conference.
void HostSim::CmdRead(const std::vector<std::string>& args) {
  ReadOptions o;
  bool chosen = false;  // something says where to start
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& w = args[i];
    if (w == "A") {
      o.all = true;
    } else if (w == "S") {
      o.fresh = chosen = true;
    } else if (w == "Y") {
      o.yours = chosen = true;
    } else if (w == "F") {
      o.fromYou = chosen = true;
    } else if (w == "L") {
      o.backwards = chosen = true;
    } else if (w == "Q") {
      o.quick = true;
    } else if (w == "USER") {
      // A name of one or two words.
      size_t end = i + 1;
      while (end < args.size() && end < i + 3 && !IsOption(args[end])) {
        int a, b;
        bool back = false;
        // The range is parsed into scratch variables, since this only finds where the name stops.
        // In "USER FIRST LAST 5+" the name takes two words and "5+" is left over.
        if (ParseRange(args[end], &a, &b, &back)) break;
        ++end;
      }
      o.user = Joined(args, i + 1, end);
      chosen = true;
      // Stepping back one lets the loop's own increment land on the first word not used.
      i = end - 1;
    } else if (w == "TS") {
      // The text runs to the range that ends the command, or to its end.
      size_t end = args.size();
      int a, b;
      bool back = false;
      // A range is split off only if another word stands between it and TS, so "TS 1995" searches
      // for 1995, while "TS MODEM 5+" searches for MODEM from message 5 up.
      if (end > i + 2 && ParseRange(args[end - 1], &a, &b, &back)) --end;
      o.search = Joined(args, i + 1, end);
      chosen = true;
      i = end - 1;
    } else if (ParseRange(w, &o.low, &o.high, &o.backwards)) {
      o.ranged = chosen = true;
    }
  }
  if (!chosen && !o.quick) {
    // Nothing says what to read: ask for the numbers.
    AskFramed(584, FrameText(584, RangeText()),
              "\r\nMessage number to read (" + RangeText() + ")? ", &HostSim::OnReadRange,
              Step::Command);
    return;
  }
  StartReading(o);
}

// Answers the range question, whether asked by CmdRead or after a quick scan. Spaces are dropped,
// so "3 - 7" works as "3-7"; an empty or malformed line returns to the main prompt.
void HostSim::OnReadRange(const std::string& line) {
  ReadOptions o;
  std::string w;
  for (char c : line)
    if (c != ' ') w += c;
  if (w.empty() || !ParseRange(w, &o.low, &o.high, &o.backwards)) {
    MainPrompt();
    return;
  }
  o.ranged = true;
  StartReading(o);
}

// Returns indexes into messages_, not message numbers. They are grouped by conference, and
// OnReadCommand's JUMP relies on that.
std::vector<size_t> HostSim::SelectMessages(const ReadOptions& o) const {
  std::vector<int> conferences;
  if (o.all && user_)
    conferences = user_->conferences;
  else
    conferences.push_back(conference_);
  const std::string me = UserName();
  std::vector<size_t> out;
  for (int conf : conferences) {
    std::vector<size_t> here;
    for (size_t i = 0; i < messages_.size(); ++i) {
      const BbsMessage& m = messages_[i];
      if (m.conference != conf || !CanSee(m)) continue;
      auto last = lastRead_.find(conf);
      // A conference with no last-read entry counts as wholly new.
      if (o.fresh && last != lastRead_.end() && m.number <= last->second) continue;
      if (o.yours && !BbsSameText(m.to, me)) continue;
      if (o.fromYou && !BbsSameText(m.from, me)) continue;
      if (!o.user.empty() && !BbsSameText(m.to, o.user) && !BbsSameText(m.from, o.user)) continue;
      if (!o.search.empty() && !Contains(m.subject, o.search) && !Contains(m.text, o.search) &&
          !Contains(m.from, o.search) && !Contains(m.to, o.search))
        continue;
      if (o.ranged && (m.number < o.low || m.number > o.high)) continue;
      here.push_back(i);
    }
    // Sorting each conference on its own means backwards turns the numbers round but leaves the
    // order of the conferences alone.
    std::sort(here.begin(), here.end(), [this, &o](size_t a, size_t b) {
      return o.backwards ? messages_[a].number > messages_[b].number
                         : messages_[a].number < messages_[b].number;
    });
    out.insert(out.end(), here.begin(), here.end());
  }
  return out;
}

void HostSim::StartReading(const ReadOptions& o) {
  reading_ = SelectMessages(o);
  readAt_ = 0;
  readBackwards_ = o.backwards;
  // No conference shown yet, so the first message gets its conference heading.
  shownConference_ = -1;
  if (o.quick) {
    QuickScan(reading_);
    return;
  }
  // ShowMessage indexes reading_ unchecked, so an empty selection has to end here.
  if (reading_.empty()) {
    NoMoreMessages();
    return;
  }
  ShowMessage(0);
}

void HostSim::NoMoreMessages() {
  if (frontEnd_)
    EmitFrame(425);
  else
    Emit("\r\nNo more messages.\r\n");
  reading_.clear();
  MainPrompt();
}

std::string HostSim::MessageHeader(const BbsMessage& m) const {
  std::string refer = m.refer ? std::to_string(m.refer) : "None";
  bool forMe = BbsSameText(m.to, UserName());
  // The position comes from the address, so m must be an element of messages_ itself; a copy would
  // give a meaningless index into received_.
  size_t at = size_t(&m - messages_.data());
  std::string read = received_.count(at) ? "Yes" : "No";
  // The private flag wins over the security letter.
  std::string status = m.isPrivate         ? "Receiver only"
                       : m.security == 'G' ? "Password protected"
                       : m.security == 'S' ? "Sender only may kill"
                                           : "Public";
  if (forMe) status += ", for you";
  std::string number =
      std::to_string(m.number) + " of " + std::to_string(HighestNumber(m.conference));
  if (frontEnd_) {
    // The block the caller's reader takes apart: one value a line after the marker.
    return "\x01MSG" + m.date + " " + m.time + "\r\n" + number + "\r\n" + m.to + "\r\n" + refer +
           "\r\n" + m.from + "\r\n" + read + "\r\n" + m.subject + "\r\n" + status + "\r\n";
  }
  return "\r\nDate: " + m.date + " " + m.time + "   Number: " + number + "\r\n" + "  To: " + m.to +
         "   Refer#: " + refer + "\r\nFrom: " + m.from + "   Read: " + read +
         "\r\nSubj: " + m.subject + "   Status: " + status + "\r\n\r\n";
}

// Shows the message at a position in reading_, which must be in range. The header is built before
// the message is marked received, so its addressee first sees "Read: No" and, on showing it again,
// "Yes".
void HostSim::ShowMessage(size_t at) {
  readAt_ = at;
  const size_t index = reading_[at];
  const BbsMessage& m = messages_[index];
  std::string head;
  if (m.conference != shownConference_) {
    shownConference_ = m.conference;
    const BbsConference* c = data_->FindConference(m.conference);
    std::string name = c ? c->name : "Main Board";
    head += frontEnd_ ? Frame(397) + name + "\r\n" : "\r\nReading in " + name + "\r\n";
  }
  Emit(head + MessageHeader(m));
  // The misbehaviours of a capture start here: silence, or the line dropped mid-message.
  Enter(Step::Message);
  // If the line dropped or went silent after the header, the message counts neither as received
  // nor as last read.
  if (!online_ || hangupQueued_ || silent_) return;
  if (BbsSameText(m.to, UserName())) received_.insert(index);
  int& last = lastRead_[m.conference];
  // The mark only rises: with 12 read, going back to 5 leaves it at 12. A new entry starts at 0.
  last = std::max(last, m.number);
  std::string text = m.text;
  // The size test comes first because size() - 2 would wrap round on a shorter text.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  Listing(text, &HostSim::AfterMessage);
}

void HostSim::AfterMessage(const std::string&) {
  AskReadCommand(197);
}

// 197 after a message; 612 when a reply written from here is done.
void HostSim::AskReadCommand(int number) {
  Ask(number, kReadQuestion, &HostSim::OnReadCommand, Step::Command);
}

// Turns the caller's command into a step along reading_. Case and spaces do not matter, and an
// unknown command brings the same question again.
void HostSim::OnReadCommand(const std::string& line) {
  std::string w;
  for (char c : line)
    if (c != ' ') w += char(std::toupper(static_cast<unsigned char>(c)));
  if (reading_.empty() || w == "Q" || w == "QUIT") {
    MainPrompt();
    return;
  }
  // The reading order may run backwards: + and - go by message number.
  const bool backwards = readBackwards_;
  long step = 0;
  if (w.empty()) {
    step = 1;
  } else if (w == "+") {
    // Read backwards, the list may be 9, 8, 7; from 8, "+" must step back one place to reach 9.
    // Enter follows the list either way.
    step = backwards ? -1 : 1;
  } else if (w == "-") {
    step = backwards ? 1 : -1;
  } else if (w == "/") {
    step = 0;
  } else if (w == "JUMP") {
    int conf = messages_[reading_[readAt_]].conference;
    // Passes over the rest of this conference's messages; the first one beyond them belongs to the
    // next conference with a selection.
    size_t next = readAt_;
    while (next < reading_.size() && messages_[reading_[next]].conference == conf) ++next;
    if (next >= reading_.size()) {
      NoMoreMessages();
      return;
    }
    ShowMessage(next);
    return;
  } else if (w == "RE") {
    StartReply();
    return;
  } else {
    AskReadCommand(197);
    return;
  }
  // Signed, so that stepping back from position 0 gives -1 and ends the reading instead of
  // wrapping round.
  long next = long(readAt_) + step;
  if (next < 0 || next >= long(reading_.size())) {
    NoMoreMessages();
    return;
  }
  ShowMessage(size_t(next));
}

// Lists one row a message, with a heading whenever the conference changes. With nothing selected
// it skips the column titles and goes straight on to the closing question.
void HostSim::QuickScan(const std::vector<size_t>& selected) {
  if (!selected.empty()) {
    Emit("\r\n  Msg  Date      From            To              Subject\r\n");
    // A scan's faults start after its heading, as a message's after its header block.
    Enter(Step::Message);
    if (!online_ || hangupQueued_ || silent_) return;
  }
  std::string text;
  int conf = -1;
  for (size_t i : selected) {
    const BbsMessage& m = messages_[i];
    if (m.conference != conf) {
      conf = m.conference;
      const BbsConference* c = data_->FindConference(conf);
      std::string name = c ? c->name : "Main Board";
      text += frontEnd_ ? Frame(397) + name + "\r\n" : "Scanning: " + name + "\r\n";
    }
    // A row fits a scrolling text area on a screen of 80 columns.
    char row[160];
    // The precisions cut long fields as the widths pad short ones: 5, 8, 14, 14 and 25 characters
    // with two spaces between make at most 74 columns for numbers up to five digits.
    std::snprintf(row, sizeof row, "%5d  %-8.8s  %-14.14s  %-14.14s  %.25s\r\n", m.number,
                  m.date.c_str(), m.from.c_str(), m.to.c_str(), m.subject.c_str());
    text += row;
  }
  Listing(text, &HostSim::AfterQuickScan);
}

// The scan ends at the range question: a number reads from there, Enter goes back.
void HostSim::AfterQuickScan(const std::string&) {
  // The scanned list is not kept for reading; the range answered next makes its own selection.
  reading_.clear();
  AskFramed(584, FrameText(584, RangeText()), "\r\nMessage number to read (" + RangeText() + ")? ",
            &HostSim::OnReadRange, Step::Command);
}

}  // namespace hostsim
