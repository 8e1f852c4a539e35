// Writing messages: the enter, comment and reply dialogues (recipient, subject, security,
// password, echo), then the host's own line editor with its command prompt, whose upload
// takes a whole text at once; a saved message joins this call's messages.
#include <algorithm>
#include <cctype>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

// Collects a message in draft_ through a chain of questions and adds it to messages_ when the
// caller saves it. New messages, replies and comments fill the draft differently but meet at the
// editor question; comments skip the security and echo questions. The editor moves between text
// lines, upload and its command menu, and an empty line leads from either kind of input to the
// menu. Saving and aborting both end in EndEntry, which clears the draft and returns to reading
// after a reply, or else to the main prompt.
constexpr size_t kMaxTextLines = 200;

// Strips blanks only, not tabs. For "  AB " a is 2 and the last non-blank is at 3, so 3 - 2 + 1 =
// 2 characters are taken.
std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A line editor keeps no blanks at line ends.
std::string RightTrimmed(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

}  // namespace

void HostSim::CmdEnter(const std::vector<std::string>&) {
  // Starts from an empty draft, so no security, password or text of an earlier message carries
  // over.
  draft_ = {};
  draft_.message.conference = conference_;
  draft_.message.from = Upper(UserName());
  AskRecipient();
}

void HostSim::AskRecipient() {
  Ask(199, "\r\nTo whom (Enter)=ALL? ", &HostSim::OnRecipient, Step::Command);
}

void HostSim::OnRecipient(const std::string& line) {
  std::string name = Upper(Trimmed(line));
  if (name.empty()) name = "ALL";
  // Stored before the name is checked, so that (C)ontinue can go on to the subject without asking
  // for it again.
  draft_.message.to = name;
  size_t blank = name.find(' ');
  // A name is known as ALL, as the sysop or as a user split at the first blank. A single word
  // other than the first two counts as unknown, and the test for a blank keeps substr from a
  // position that is not there.
  bool known = name == "ALL" || BbsSameText(name, data_->sysop) ||
               (blank != std::string::npos &&
                data_->FindUser(name.substr(0, blank), Trimmed(name.substr(blank + 1))));
  if (!known) {
    Ask(610, "\r\nNo user of that name.  (R)e-enter, (C)ontinue anyway? ",
        &HostSim::OnUnknownRecipient, Step::Command);
    return;
  }
  Ask(200, "\r\nSubject: ", &HostSim::OnSubject, Step::Command);
}

// Only C goes on; an empty line or other text asks for the recipient again.
void HostSim::OnUnknownRecipient(const std::string& line) {
  if (Upper(Trimmed(line)) == "C")
    Ask(200, "\r\nSubject: ", &HostSim::OnSubject, Step::Command);
  else
    AskRecipient();
}

void HostSim::OnSubject(const std::string& line) {
  std::string subject = Trimmed(line);
  if (subject.empty()) {
    Emit("\r\nMessage abandoned.\r\n");
    MainPrompt();
    return;
  }
  // Longer subjects are cut to 25 characters without a notice.
  draft_.message.subject = subject.substr(0, 25);
  AskSecurity();
}

// Needs readAt_ to be a valid place in reading_, which holds indexes into messages_. The reply
// goes to the conference of the original, which need not be the current one.
void HostSim::StartReply() {
  const BbsMessage& original = messages_[reading_[readAt_]];
  draft_ = {};
  draft_.reply = true;
  draft_.message.conference = original.conference;
  draft_.message.from = Upper(UserName());
  draft_.message.to = original.from;
  draft_.message.subject = original.subject;
  draft_.message.refer = original.number;
  Ask(193, "\r\nSubject (Enter)=" + original.subject + "? ", &HostSim::OnReplySubject,
      Step::Command);
}

void HostSim::OnReplySubject(const std::string& line) {
  std::string subject = Trimmed(line);
  // An empty answer keeps the subject copied from the original.
  if (!subject.empty()) draft_.message.subject = subject.substr(0, 25);
  AskSecurity();
}

void HostSim::CmdComment(const std::vector<std::string>&) {
  Ask(1, "\r\nLeave a comment for the sysop (Y/N)? ", &HostSim::OnCommentConfirm, Step::Command);
}

void HostSim::OnCommentConfirm(const std::string& line) {
  if (Upper(Trimmed(line)) != "Y") {
    MainPrompt();
    return;
  }
  // The draft is made after the Y, complete with recipient, subject and privacy, so the next
  // question is already the one about the editor.
  draft_ = {};
  draft_.message.conference = conference_;
  draft_.message.from = Upper(UserName());
  draft_.message.to = Upper(data_->sysop);
  draft_.message.subject = "Comment";
  draft_.message.isPrivate = true;
  AskEditorChoice();
}

void HostSim::AskSecurity() {
  // A message to everyone cannot be for its receiver only.
  std::string choices = draft_.message.to == "ALL" ? "(N)one, (G)roup, (S)ender"
                                                   : "(N)one, (G)roup, (R)eceiver, (S)ender";
  Ask(194, "\r\nMessage security: " + choices + "? ", &HostSim::OnSecurity, Step::Command);
}

void HostSim::OnSecurity(const std::string& line) {
  std::string w = Upper(Trimmed(line));
  // An empty answer means no security. R is accepted only for a named recipient; for ALL it falls
  // through to the last branch and the question comes again.
  if (w.empty() || w == "N") {
    AfterSecurity();
  } else if (w == "R" && draft_.message.to != "ALL") {
    draft_.message.isPrivate = true;
    AfterSecurity();
  } else if (w == "G") {
    Ask(15, "\r\nProtect the message with a password (Y/N)? ", &HostSim::OnGroupConfirm,
        Step::Command);
  } else if (w == "S") {
    draft_.message.security = 'S';
    Ask(21, "\r\nPassword: ", &HostSim::OnMessagePassword, Step::Command, true);
  } else {
    AskSecurity();
  }
}

void HostSim::OnGroupConfirm(const std::string& line) {
  // Without a Y the security field stays as the new draft had it, and the message goes on without
  // a password.
  if (Upper(Trimmed(line)) != "Y") {
    AfterSecurity();
    return;
  }
  draft_.message.security = 'G';
  Ask(21, "\r\nPassword: ", &HostSim::OnMessagePassword, Step::Command, true);
}

void HostSim::OnMessagePassword(const std::string& line) {
  std::string password = Trimmed(line);
  // The question repeats until a password is given, so a message marked G or S does not go on
  // without one. Blanks alone count as empty.
  if (password.empty()) {
    Ask(21, "\r\nPassword: ", &HostSim::OnMessagePassword, Step::Command, true);
    return;
  }
  draft_.message.password = password.substr(0, 12);
  AfterSecurity();
}

void HostSim::AfterSecurity() {
  // Looks at the conference of the draft, since a reply may belong to another than the current
  // one. If it is not found, the echo question is skipped.
  const BbsConference* c = data_->FindConference(draft_.message.conference);
  if (c && c->echo) {
    Ask(221, "\r\nSend this message to other systems (Y/N)? ", &HostSim::OnEcho, Step::Command);
    return;
  }
  AskEditorChoice();
}

void HostSim::OnEcho(const std::string&) {
  AskEditorChoice();
}

void HostSim::AskEditorChoice() {
  Ask(498, "\r\nUse the full-screen editor (Y/N)? ", &HostSim::OnEditorChoice, Step::Command);
}

// Both answers lead to the line editor; Y only gets the notice first.
void HostSim::OnEditorChoice(const std::string& line) {
  if (Upper(Trimmed(line)) == "Y") Emit("\r\nThe full-screen editor is not installed.\r\n");
  draft_.lines.clear();
  Emit("\r\nEnter your text.  An empty line ends it.\r\n");
  AskTextLine();
}

void HostSim::AskTextLine() {
  // The number is that of the line to come: with three lines in the draft the prompt is "4: ",
  // also when the caller continues from the menu.
  std::string prompt = std::to_string(draft_.lines.size() + 1) + ": ";
  AskFramed(kEditorPrompt, prompt, prompt, &HostSim::OnTextLine, Step::Command);
}

void HostSim::OnTextLine(const std::string& line) {
  // Tested before trimming, so a line of blanks does not end the text but is kept as an empty
  // line. This is how a caller leaves a gap between paragraphs.
  if (line.empty()) {
    EditorMenu();
    return;
  }
  draft_.lines.push_back(RightTrimmed(line));
  // Tested after the line is added, so the line that fills the message is kept.
  if (draft_.lines.size() >= kMaxTextLines) {
    Emit("\r\nThe message is full.\r\n");
    EditorMenu();
    return;
  }
  AskTextLine();
}

void HostSim::EditorMenu() {
  static const std::string kMenu = "\r\n(A)bort, (C)ontinue, (L)ist, (S)ave, (U)pload? ";
  AskFramed(kEditorPrompt, kMenu, kMenu, &HostSim::OnEditorCommand, Step::Command);
}

void HostSim::OnEditorCommand(const std::string& line) {
  std::string w = Upper(Trimmed(line));
  if (w == "A") {
    // The draft stays as it is until the abort is confirmed; an answer other than Y returns to the
    // menu with the text intact.
    Ask(403, "\r\nAbort this message (Y/N)? ", &HostSim::OnAbortConfirm, Step::Command);
  } else if (w == "C") {
    AskTextLine();
  } else if (w == "L") {
    std::string text;
    for (size_t i = 0; i < draft_.lines.size(); ++i)
      text += std::to_string(i + 1) + ": " + draft_.lines[i] + "\r\n";
    Emit("\r\n" + text);
    EditorMenu();
  } else if (w == "S") {
    SaveDraft();
  } else if (w == "U") {
    // The caller sends its text as lines without prompts; an empty line ends it.
    Emit("\r\nSend your text now.  An empty line ends it.\r\n");
    AskFramed(kEditorPrompt, "", "", &HostSim::OnTextUpload, Step::Command);
  } else {
    EditorMenu();
  }
}

void HostSim::OnTextUpload(const std::string& line) {
  if (line.empty()) {
    EditorMenu();
    return;
  }
  // Lines over the limit are read and dropped. Leaving the upload here would let the rest of the
  // text be taken as editor commands.
  if (draft_.lines.size() < kMaxTextLines) draft_.lines.push_back(RightTrimmed(line));
  // Must be asked again for each line, because TakeLineByte clears the handler before it calls it.
  // The empty prompts keep the host silent between lines.
  AskFramed(kEditorPrompt, "", "", &HostSim::OnTextUpload, Step::Command);
}

void HostSim::OnAbortConfirm(const std::string& line) {
  if (Upper(Trimmed(line)) != "Y") {
    EditorMenu();
    return;
  }
  Emit("\r\nMessage aborted.\r\n");
  EndEntry();
}

void HostSim::SaveDraft() {
  BbsMessage m = draft_.message;
  // Counts in the message's own conference: if the highest number there is 41, this becomes 42.
  m.number = HighestNumber(m.conference) + 1;
  // Date and time are fixed, so saved messages do not depend on the clock.
  m.date = "01-01-96";
  m.time = "12:00";
  for (const std::string& l : draft_.lines) m.text += l + "\r\n";
  // Adding may move the stored messages, so references into messages_ must not be used after this.
  // The indexes in reading_ stay valid.
  messages_.push_back(m);
  Emit("\r\nSaving message " + std::to_string(m.number) + "...\r\n");
  EndEntry();
}

void HostSim::EndEntry() {
  // Must be read before the draft is cleared, which resets it. An aborted reply also returns to
  // reading through here.
  bool reply = draft_.reply;
  draft_ = {};
  if (reply && !reading_.empty())
    AskReadCommand(612);
  else
    MainPrompt();
}

}  // namespace hostsim
