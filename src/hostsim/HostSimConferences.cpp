// Conferences: joining one by name or number (the conference menu and its question 64),
// abandoning back to the main board, the selection of conferences for the message scans,
// and the 46-byte record the host answers to the conference request.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

constexpr int kJoinPrompt = 64;            // text: the highest conference number
constexpr int kNotRegisteredPrompt = 74;   // the caller may not join that conference
constexpr int kRefusedPrompt = 413;        // text: the refused command
constexpr int kNoConferencesPrompt = 278;  // the board has one conference only
constexpr int kInvalidPrompt = 281;        // no conference of that name or number
constexpr int kSelectPrompt = 397;         // which conferences to select?

bool AllDigits(const std::string& w) {
  return !w.empty() && w.size() <= 5 &&
         std::all_of(w.begin(), w.end(), [](char c) { return std::isdigit(uint8_t(c)); });
}

}  // namespace

int HostSim::HighestConference() const {
  int high = 0;
  for (const BbsConference& c : data_->conferences) high = std::max(high, c.number);
  return high;
}

bool HostSim::Registered(int conference) const {
  if (conference == 0) return true;
  if (!user_) return false;
  const auto& mine = user_->conferences;
  return std::find(mine.begin(), mine.end(), conference) != mine.end();
}

bool HostSim::ConferenceSelected(int conference) const {
  const auto it = selected_.find(conference);
  return it != selected_.end() ? it->second : Registered(conference);
}

void HostSim::CmdJoin(const std::vector<std::string>& args) {
  if (data_->conferences.size() <= 1) {
    if (frontEnd_)
      EmitFrame(kNoConferencesPrompt);
    else
      Emit("\r\nThis system has no other conferences.\r\n");
    MainPrompt();
    return;
  }
  if (args.size() > 1) {
    JoinConference(std::vector<std::string>(args.begin() + 1, args.end()));
    return;
  }
  std::string menu = "\r\n  Conferences of " + data_->systemName + "\r\n\r\n";
  for (const BbsConference& c : data_->conferences) {
    char row[80];
    std::snprintf(row, sizeof row, "  %5d  %-13.13s %s\r\n", c.number, c.name.c_str(),
                  Registered(c.number) ? "" : "(not registered)");
    menu += row;
  }
  Listing(menu, &HostSim::AskJoinAfter);
}

void HostSim::AskJoinAfter(const std::string&) {
  AskJoin();
}

void HostSim::AskJoin() {
  const std::string high = std::to_string(HighestConference());
  AskFramed(kJoinPrompt, FrameText(kJoinPrompt, high),
            "\r\nConference to join (0-" + high + "), Enter for none? ", &HostSim::OnJoinChoice,
            Step::Command);
}

void HostSim::OnJoinChoice(const std::string& line) {
  const std::vector<std::string> words = UpperWords(line);
  if (words.empty()) {
    MainPrompt();
    return;
  }
  JoinConference(words);
}

// The words name a conference, by number or by name; a last "Q" joins it quietly.
void HostSim::JoinConference(const std::vector<std::string>& given) {
  std::vector<std::string> words = given;
  if (words.size() > 1 && words.back() == "Q") words.pop_back();
  std::string target;
  for (const std::string& w : words) target += (target.empty() ? "" : " ") + w;
  const BbsConference* found = nullptr;
  if (AllDigits(target)) {
    found = data_->FindConference(std::stoi(target));
  } else {
    for (const BbsConference& c : data_->conferences)
      if (BbsSameText(c.name, target)) found = &c;
  }
  if (!found) {
    if (frontEnd_)
      EmitFrame(kInvalidPrompt);
    else
      Emit("\r\nYou have entered an invalid conference.\r\n");
    AskJoin();
    return;
  }
  if (!Registered(found->number)) {
    if (frontEnd_)
      EmitFrame(kNotRegisteredPrompt);
    else
      Emit("\r\nYou are not registered in that conference.\r\n");
    AskJoin();
    return;
  }
  conference_ = found->number;
  Emit("\r\nConference " + std::to_string(found->number) + " (" + found->name + ") joined.\r\n");
  MainPrompt();
}

void HostSim::CmdAbandon(const std::vector<std::string>&) {
  if (conference_ == 0) {
    Emit("\r\nYou are in the Main Board already.\r\n");
  } else {
    Emit("\r\nConference " + ConferenceName() + " abandoned.  Back in the Main Board.\r\n");
    conference_ = 0;
  }
  MainPrompt();
}

void HostSim::CmdSelect(const std::vector<std::string>& args) {
  const BbsConference* here = data_->FindConference(conference_);
  if (here && !here->selectable) {
    if (frontEnd_)
      EmitFrame(kRefusedPrompt, "SELECT", true);
    else
      Emit("\r\nYou may not select conferences from this conference.\r\n");
    MainPrompt();
    return;
  }
  if (args.size() > 1) {
    ApplySelect(std::vector<std::string>(args.begin() + 1, args.end()));
    MainPrompt();
    return;
  }
  std::string list = "\r\n    Num  Name           Selected\r\n";
  for (const BbsConference& c : data_->conferences) {
    char row[80];
    std::snprintf(row, sizeof row, "  %5d  %-13.13s  %s\r\n", c.number, c.name.c_str(),
                  ConferenceSelected(c.number) ? "Yes" : "No");
    list += row;
  }
  // Without a "More?" between: the caller's "Q" always meets the question.
  Listing(list, &HostSim::AskSelectAfter, true);
}

void HostSim::AskSelectAfter(const std::string&) {
  Ask(kSelectPrompt, "\r\nSelect (#), deselect (#D), all (S), none (D) or (Q)uit? ",
      &HostSim::OnSelectChoice, Step::Command);
}

void HostSim::OnSelectChoice(const std::string& line) {
  const std::vector<std::string> words = UpperWords(line);
  if (words.empty() || words[0] == "Q") {
    MainPrompt();
    return;
  }
  ApplySelect(words);
  AskSelectAfter("");
}

// "S" selects all, "D" deselects all, "n" selects and "nD" deselects one; only the
// conferences the caller is registered in change.
void HostSim::ApplySelect(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "S" || w == "D") {
      for (const BbsConference& c : data_->conferences)
        if (Registered(c.number)) selected_[c.number] = w == "S";
      continue;
    }
    const bool off = w.size() > 1 && w.back() == 'D';
    const std::string digits = off ? w.substr(0, w.size() - 1) : w;
    if (!AllDigits(digits)) continue;
    const int n = std::stoi(digits);
    if (data_->FindConference(n) && Registered(n)) selected_[n] = !off;
  }
}

// Lead byte, number (5), name (13), lowest, highest and last read message (8 each),
// the selected flag ("Y", "N", a blank for no such conference), a spare byte, and the
// sum of bytes 1 to 43 as the check.
std::string HostSim::ConferenceRecordReply(long number) {
  // A number of more than five digits names no conference.
  const bool fits = number >= 0 && number <= 99999;
  const BbsConference* c = fits ? data_->FindConference(int(number)) : nullptr;
  const auto last = c ? lastRead_.find(c->number) : lastRead_.end();
  char record[64];
  std::snprintf(record, sizeof record, "[%5ld%-13.13s%8d%8d%8d%c]", number % 100000,
                c ? c->name.c_str() : "", c ? c->low : 0, c ? HighestNumber(c->number) : 0,
                last != lastRead_.end() ? last->second : 0,
                c ? (ConferenceSelected(c->number) ? 'Y' : 'N') : ' ');
  std::string reply(record, 45);
  unsigned sum = 0;
  for (size_t i = 1; i <= 43; ++i) sum += uint8_t(reply[i]);
  if (faults_.conferenceBadChecks < 0 || badChecksSent_ < faults_.conferenceBadChecks) {
    ++badChecksSent_;
    sum += 1;
  }
  reply += char(sum & 0xFF);
  return reply;
}

}  // namespace hostsim
