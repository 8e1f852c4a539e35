// The main command prompt and its command table, and the session's timed events.
// A dialogue of its own (conferences, mail, files, bulletins, doors, ...) gets a row in
// kCommands and a handler; the handler ends by asking a prompt, usually MainPrompt().
#include <cctype>
#include <cstdio>
#include <sstream>

#include "hostsim/HostSim.h"

namespace hostsim {

// name, lowest security level, handler; a row without a handler is refused (413).
const HostSim::CommandRow HostSim::kCommands[] = {
    {"BYE", 0, &HostSim::CmdBye},
    {"G", 0, &HostSim::CmdBye},
    {"GOODBYE", 0, &HostSim::CmdBye},
    {"M", 0, &HostSim::CmdMenu},
    {"MENU", 0, &HostSim::CmdMenu},
    {"?", 0, &HostSim::CmdMenu},
    {"NEWS", 0, &HostSim::CmdNews},
    {"WHO", 0, &HostSim::CmdWho},
    {"ART", 0, &HostSim::CmdArt},
    {"ANSI", 0, &HostSim::CmdArt},
    {"SZ", 0, &HostSim::CmdSendFiles},
    {"RZ", 0, &HostSim::CmdReceiveFiles},
    {"U", 0, &HostSim::CmdUpload},
    {"UPLOAD", 0, &HostSim::CmdUpload},
    {"F", 0, &HostSim::CmdFiles},
    {"Z", 0, &HostSim::CmdSearch},
    {"L", 0, &HostSim::CmdLocate},
    {"N", 0, &HostSim::CmdNewFiles},
    {"B", 0, &HostSim::CmdBulletins},
    {"R", 0, &HostSim::CmdRead},
    {"READ", 0, &HostSim::CmdRead},
    {"E", 20, &HostSim::CmdEnter},
    {"ENTER", 20, &HostSim::CmdEnter},
    {"C", 0, &HostSim::CmdComment},
    {"USERS", 0, &HostSim::CmdUsers},
    {"W", 20, &HostSim::CmdWrite},
    {"S", 20, &HostSim::CmdScripts},
    {"J", 0, &HostSim::CmdJoin},
    {"JOIN", 0, &HostSim::CmdJoin},
    {"A", 0, &HostSim::CmdAbandon},
    {"ABANDON", 0, &HostSim::CmdAbandon},
    {"SELECT", 0, &HostSim::CmdSelect},
    {"OPEN", 0, &HostSim::CmdOpen},
    {"DOOR", 0, &HostSim::CmdOpen},
    {"O", 0, &HostSim::CmdPage},
    {"CHAT", 0, &HostSim::CmdChat},
    {"V", 0, &HostSim::CmdStatistics},
    {"D", 0, &HostSim::CmdDownload},
    {"DOWNLOAD", 0, &HostSim::CmdDownload},
    {"FL", 0, &HostSim::CmdFlag},
    {"DOS", 0, nullptr},  // the sysop's shell: never offered to callers
};

// A conference number the data set does not hold still gives a printable name, so the prompt and
// the status record never have to deal with a null.
std::string HostSim::ConferenceName() const {
  const BbsConference* c = data_->FindConference(conference_);
  return c ? c->name : std::string("Main Board");
}

// Asking stores OnCommand as the handler for the next line, so a handler that ends here hands
// control back to the command table. The minutes are rounded down: 359 seconds left shows as 5.
void HostSim::MainPrompt() {
  Ask(396,
      "\r\n(" + std::to_string(SecondsLeft() / 60) + " min left) " + ConferenceName() +
          " Command? ",
      &HostSim::OnCommand, Step::Main);
}

// Listing wants a handler that takes a line; this one drops the line and goes back to the prompt.
void HostSim::MainPromptAfter(const std::string&) {
  MainPrompt();
}

// Runs of white space count as one separator, so "  r  12 " gives "R" and "12", and a blank line
// gives an empty vector. Callers must test for that before they read words[0].
std::vector<std::string> HostSim::UpperWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    // The cast keeps bytes above 0x7F from reaching toupper as negative values, for which its
    // result is undefined.
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    words.push_back(w);
  }
  return words;
}

void HostSim::OnCommand(const std::string& line) {
  const std::vector<std::string> words = UpperWords(line);
  if (words.empty()) {
    MainPrompt();
    return;
  }
  // The whole first word must equal a row's name; abbreviations match only where they have a row
  // of their own. The handler gets all the words, its own name at index 0.
  for (const CommandRow& row : kCommands) {
    if (words[0] != row.name) continue;
    // Without a user record the caller counts as level 0, so rows at 20, such as "E", are refused.
    int level = user_ ? user_->security : 0;
    if (!row.run || level < row.security) {
      if (frontEnd_) {
        EmitFrame(413, words[0], true);
      } else {
        Emit("\r\nSorry, that function is not available to you.\r\n");
      }
      MainPrompt();
      return;
    }
    Enter(Step::Command);
    // Entering the step can leave the call ended or about to end; the handler must not start a
    // dialogue then.
    if (!online_ || hangupQueued_) return;
    (this->*row.run)(words);
    return;
  }
  Emit("\r\nInvalid entry!  Please try again, or type M for the menu.\r\n");
  MainPrompt();
}

void HostSim::CmdBye(const std::vector<std::string>&) {
  Enter(Step::Bye);
  if (!online_ || hangupQueued_) return;
  std::string minutes = std::to_string(MinutesConnected());
  if (frontEnd_) {
    EmitFrame(192, minutes, true);
    // The prompt is set by hand, not through Ask, because no answer is expected: the line handler
    // was cleared before this command ran, so an Enter typed now starts nothing.
    prompt_ = 166;
    promptFrame_ = Frame(166);
    EmitFrame(166);
  } else {
    Emit("\r\nYou were on for " + minutes + " minutes.  Thank you for calling!\r\n");
  }
  Hangup(uint64_t(faults_.byeDropTicks));
}

void HostSim::CmdMenu(const std::vector<std::string>&) {
  // A copy, since the added lines must not end up in the data set. A menu that already names
  // "(ART)" gets none of the three.
  std::string menu = data_->menu;
  // The colour screen is offered on the plain terminal only; front-end callers have
  // windows of their own.
  if (!frontEnd_ && menu.find("(ART)") == std::string::npos) {
    menu += "  (ART) A screen in colour\r\n";
    menu += "  (SZ name...) Send files to you by Ymodem   (RZ) Receive your files by Ymodem\r\n";
    menu += "  (SZ -Z name...) and (RZ -Z): the same by Zmodem\r\n";
  }
  Listing("\r\n" + menu, &HostSim::MainPromptAfter);
}

void HostSim::CmdNews(const std::vector<std::string>&) {
  Listing(data_->news, &HostSim::MainPromptAfter);
}

void HostSim::SendNotice(Notice notice, uint64_t now, const std::string& text, int node) {
  // The clock only moves forward: a notice stamped earlier than the last event does not turn it
  // back.
  now_ = std::max(now_, now);
  Flush();
  if (!online_ || hangupQueued_) return;
  switch (notice) {
    case Notice::TimeWarning: {
      // Text given with the notice wins; otherwise the minutes come from the clock, rounded down.
      std::string minutes = text.empty() ? std::to_string(SecondsLeft() / 60) : text;
      if (frontEnd_) {
        EmitFrame(76, minutes, true);
      } else {
        Emit("\r\nWarning: you have " + minutes + " minutes left.\r\n");
      }
      break;
    }
    case Notice::ChatRequest: {
      std::string name = text.empty() ? "BUSY BEE" : text;
      // Both frames in one write, as the host sends them.
      Emit(FrameText(225, name) + FrameText(226, std::to_string(node)));
      break;
    }
    case Notice::NewMail: {
      std::string conference = text;
      // With no text, the user's own mail conference is named, and the main board if there is
      // none.
      if (conference.empty())
        conference = user_ && !user_->mailIn.empty() ? user_->mailIn : "Main Board";
      // The name stands alone on the line after the frame, followed by " ...".
      Emit(Frame(566) + "\r\n" + conference + " ...\r\n");
      break;
    }
    case Notice::SysopChat:
      StartChat();
      break;
    case Notice::SysopChatEnd:
      EndChat();
      break;
  }
}

void HostSim::SendRaw(const std::string& bytes, uint64_t now) {
  now_ = std::max(now_, now);
  Flush();
  Emit(bytes);
}

void HostSim::StartChat() {
  // A chat can break into a dialogue or a page, but a door or a transfer keeps the line and the
  // request is dropped.
  if (activity_ != Activity::Dialogue && activity_ != Activity::Page) return;
  timed_ = nullptr;
  if (frontEnd_) EmitFrame(175);
  activity_ = Activity::Chat;
  // The open question is forgotten, not kept for later: during the chat typed keys go to
  // chatTyped_, and EndChat asks the main prompt afresh.
  prompt_ = 0;
  handler_ = nullptr;
  Emit("\r\n\r\n*** " + data_->sysop + " is breaking in for a chat.  Go ahead! ***\r\n\r\n");
}

void HostSim::EndChat() {
  if (activity_ != Activity::Chat) return;
  // The chat's end marker, then the host is back at its prompt in front-end mode.
  Emit("\r\n*** " + data_->sysop + " has left the chat. ***\r\n" + Frame(219) + "\r\n");
  // This must come before the prompt, as TakeByte passes keys to the line editor only in a
  // dialogue.
  activity_ = Activity::Dialogue;
  frontEnd_ = true;
  MainPrompt();
}

void HostSim::CheckTime() {
  // Time counts only for a known user who has reached the main prompt, and only when the limit is
  // switched on.
  if (!online_ || hangupQueued_ || !user_ || step_ < Step::Main || !faults_.enforceTimeLimit)
    return;
  int left = SecondsLeft();
  if (left <= 0) {
    Emit("\r\nYour time is up.  Thank you for calling!\r\n");
    Hangup(uint64_t(faults_.byeDropTicks));
    return;
  }
  if (left <= 300 && !warned_) {
    // Set even when nothing is sent, so a caller who is in a door or a chat at this moment gets no
    // late warning afterwards. At 300 seconds the notice says 5 minutes, at 299 it says 4.
    warned_ = true;
    if (activity_ == Activity::Dialogue) SendNotice(Notice::TimeWarning, now_);
  }
}

}  // namespace hostsim
