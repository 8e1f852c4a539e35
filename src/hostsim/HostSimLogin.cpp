// The call from the pre-login screen to the main prompt: language, graphics, name,
// password, the checks on the account, the login messages.
#include <cctype>
#include <sstream>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

// Leads the caller from the banner to the main prompt as a chain of questions, where Ask names the
// handler for the next line and that handler asks the next question, repeats its own or ends the
// call. user_ is set once the name is found, and the later steps rely on it. AfterPassword is the
// gate before the news and is entered again after the second password and the rules question;
// rechecked_ and confirmed_ keep it from asking those twice. Callers who fail too often or whose
// account is refused are hung up after byeDropTicks.
std::string Upper(const std::string& s) {
  std::string out;
  for (char c : s) out += char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

void HostSim::Start(uint64_t now) {
  now_ = now;
  connectTick_ = now;
  Enter(Step::Connect);
  // The sequences reset the colours, clear the screen and put the cursor at the top left before
  // the banner.
  Emit("\033[0m\033[2J\033[H" + data_->banner + "\r\nWelcome to " + data_->systemName + ", node " +
       std::to_string(node_) + ".\r\n");
  AskLanguage();
}

void HostSim::AskLanguage() {
  Ask(387,
      "\r\nLanguages available:\r\n  (1) English\r\n  (2) Deutsch\r\n\r\n"
      "Select language # (Enter)=English? ",
      &HostSim::OnLanguage, Step::Language);
}

void HostSim::OnLanguage(const std::string& line) {
  std::vector<std::string> w = Words(line);
  // An empty answer stands for English. Only the first word counts, and both languages go on with
  // the same texts.
  if (!w.empty() && w[0] != "1" && w[0] != "2") {
    Emit("\r\nThat language is not available.\r\n");
    AskLanguage();
    return;
  }
  Ask(149, "\r\nDo you want graphics (Enter)=no? ", &HostSim::OnGraphics, Step::Graphics);
}

void HostSim::OnGraphics(const std::string& line) {
  // The answer may carry stacked options: "NQ NS" is no graphics, quick, non-stop.
  std::vector<std::string> w = Words(Upper(line));
  // Words yields no empty words, so the first letter can be read. "Y NS" turns on graphics and
  // non-stop login together.
  graphics_ = !w.empty() && w[0][0] == 'Y';
  for (const auto& word : w)
    if (word == "NS") loginNonstop_ = true;
  AskName();
}

void HostSim::AskName() {
  Ask(259, "\r\nWhat is your full name? ", &HostSim::OnName, Step::Name);
}

void HostSim::OnName(const std::string& line) {
  std::vector<std::string> w = Words(Upper(line));
  if (w.empty()) {
    AskName();
    return;
  }
  // The first word is the first name and the rest, joined by single blanks, the last name: "ANNA
  // VAN DAM" is looked up as "ANNA" and "VAN DAM". A single word leaves the last name empty.
  std::string last;
  for (size_t i = 1; i < w.size(); ++i) last += (i > 1 ? " " : "") + w[i];
  const BbsUser* u = data_->FindUser(w[0], last);
  if (!u) {
    ++wrongNames_;
    std::string name = w[0] + (last.empty() ? "" : " " + last);
    if (frontEnd_) {
      EmitFrame(208, name, true);
    } else {
      Emit("\r\n" + name + " was not found in the user file.\r\n");
    }
    // Tested before question 53, so with nameTries 3 the third unknown name ends the call without
    // that question. The count runs over the whole call.
    if (wrongNames_ >= faults_.nameTries) {
      Emit(frontEnd_ ? "" : "Too many invalid names.  Goodbye!\r\n");
      Hangup(uint64_t(faults_.byeDropTicks));
      return;
    }
    Ask(53, "\r\n(R)e-enter name, (C)ontinue as a new user, (G)oodbye? ", &HostSim::OnUnknownName,
        Step::Name);
    return;
  }
  // Set before the password is checked, so a user_ that is not null does not yet mean a logged-in
  // caller.
  user_ = u;
  Ask(148, "\r\nPassword (it is not shown)? ", &HostSim::OnPassword, Step::Password, true);
}

// Only the first character counts and blanks are not trimmed, so an empty line or " R" brings the
// same question again.
void HostSim::OnUnknownName(const std::string& line) {
  std::string a = Upper(line);
  char c = a.empty() ? 0 : a[0];
  if (c == 'R') {
    // A blank line before the question again, as the caller's two-line read expects.
    Emit("\r\n");
    AskName();
  } else if (c == 'G') {
    Emit(frontEnd_ ? "" : "\r\nGoodbye!\r\n");
    Hangup(uint64_t(faults_.byeDropTicks));
  } else if (c == 'C') {
    Emit("\r\nThis board takes no new users.  Please enter your name again.\r\n");
    AskName();
  } else {
    Ask(53, "\r\n(R)e-enter name, (C)ontinue as a new user, (G)oodbye? ", &HostSim::OnUnknownName,
        Step::Name);
  }
}

// The first password and the repeated one share this counter: one miss at each makes two. The last
// miss hangs up instead of asking again.
void HostSim::WrongPassword() {
  ++wrongPasswords_;
  if (frontEnd_) {
    EmitFrame(92);
  } else {
    Emit("\r\nWrong password.\r\n");
  }
  if (wrongPasswords_ >= faults_.passwordTries) {
    // The host's last word before it logs the caller off.
    if (frontEnd_) EmitFrame(7);
    Emit("\r\nToo many invalid passwords.  You are logged off!\r\n");
    Hangup(uint64_t(faults_.byeDropTicks));
    return;
  }
  Ask(148, "\r\nPassword (it is not shown)? ", &HostSim::OnPassword, Step::Password, true);
}

void HostSim::OnPassword(const std::string& line) {
  if (!user_ || !BbsSameText(line, UserPassword())) {
    WrongPassword();
    return;
  }
  AfterPassword();
}

// A miss here leads to the normal password question. A correct answer to that is enough, since
// rechecked_ is already set.
void HostSim::OnRecheck(const std::string& line) {
  OnPassword(line);
}

void HostSim::OnConfirm(const std::string& line) {
  std::string a = Upper(line);
  if (a.empty() || (a[0] != 'Y' && a[0] != 'N')) {
    Ask(598, "\r\nHave you read the rules of this board (Y/N)? ", &HostSim::OnConfirm,
        Step::Password);
    return;
  }
  // Yes and no both count as an answer; no only adds the advice. AfterPassword then runs from the
  // top and passes this question by.
  confirmed_ = true;
  if (a[0] == 'N') Emit("Please read bulletin 1 soon.\r\n");
  AfterPassword();
}

void HostSim::Refuse(int number, const std::string& why) {
  if (frontEnd_) {
    EmitFrame(number);
  } else {
    Emit("\r\n" + why + "\r\n");
  }
  Hangup(uint64_t(faults_.byeDropTicks));
}

// The order matters: the second password comes before the account state, so a refusal is told only
// to a caller who gave it, and the rules question is spared to callers who are refused. A state
// other than the four named lets the caller in.
void HostSim::AfterPassword() {
  if (user_->recheck && !rechecked_) {
    rechecked_ = true;
    Ask(148, "\r\nPlease enter your password again? ", &HostSim::OnRecheck, Step::Password, true);
    return;
  }
  const std::string& state = user_->state;
  if (state == "busy") return Refuse(10, "You are already logged in on another node.");
  if (state == "locked") return Refuse(6, "You have been locked out of this system.");
  if (state == "timeup") return Refuse(4, "You have used up your time for today.");
  if (state == "security") return Refuse(457, "Your security level is not served here.");
  if (user_->confirm && !confirmed_) {
    Ask(598, "\r\nHave you read the rules of this board (Y/N)? ", &HostSim::OnConfirm,
        Step::Password);
    return;
  }
  LoginNews();
}

void HostSim::LoginNews() {
  Enter(Step::News);
  // Enter comes first, so a call that ended or is due to hang up at this step gets no news.
  if (!online_ || hangupQueued_) return;
  conference_ = 0;
  std::string text;
  if (user_->news) {
    text = data_->news;
    if (!user_->mailIn.empty()) text += Frame(566) + user_->mailIn + "\r\n";
  }
  // Listing is called even with an empty text, so that users without news also reach AfterNews.
  Listing(text, &HostSim::AfterNews, loginNonstop_);
}

void HostSim::AfterNews(const std::string&) {
  // A login door needs the question even when newsEnd is 396, because the door is started from its
  // answer.
  if (user_->newsEnd == 396 && user_->loginDoor.empty()) {
    MainPrompt();
    return;
  }
  Ask(296, "\r\nPress (Enter) to continue? ", &HostSim::OnLoginEnd, Step::News);
}

void HostSim::OnLoginEnd(const std::string&) {
  // A door name that is not found gives null, and the caller goes on to the main prompt.
  const BbsDoor* door = user_->loginDoor.empty() ? nullptr : data_->FindDoor(user_->loginDoor);
  if (door) {
    StartDoor(*door);
    return;
  }
  MainPrompt();
}

// Keeps the address of the door, which must therefore outlive its use. From here TakeByte sends
// keys to the door: Q ends it and Enter repaints it. The open question is dropped, so no line is
// taken as its answer.
void HostSim::StartDoor(const BbsDoor& door) {
  door_ = &door;
  if (frontEnd_) Emit(Frame(594) + door.name + "\x02");
  activity_ = Activity::Door;
  prompt_ = 0;
  handler_ = nullptr;
  Emit(door.screen);
}

void HostSim::EndDoor() {
  // The escape sequence ending in t tells the caller's terminal that the door is over.
  Emit("\r\nReturning to the board...\r\n\033[2t");
  // The activity must be back to Dialogue before MainPrompt, or the caller's answer would still be
  // read as door keys.
  door_ = nullptr;
  activity_ = Activity::Dialogue;
  // Set whatever it was before the door, so the main prompt finds the front end on.
  frontEnd_ = true;
  MainPrompt();
}

}  // namespace hostsim
