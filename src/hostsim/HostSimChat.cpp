// Who's online and internode chat: "WHO", "CHAT A" / "CHAT U" (the caller's own chat
// status) and "CHAT n" with the user on node n, who accepts or refuses by the status
// the data set gives the node, and types back a line for each line of the caller.
#include <cctype>
#include <cstdio>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

constexpr uint64_t kAnswerTicks = 36;  // the other user takes two seconds to accept
constexpr uint64_t kReplyTicks = 18;   // and a second to type a line back
constexpr size_t kMaxChatLine = 160;

std::string Upper(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string HostSim::NodeList() const {
  // The two header lines are frames that the caller replaces by its own texts.
  // On the plain terminal the host writes them out itself.
  std::string text = frontEnd_ ? Frame(286) + "\r\n" + Frame(279) + "\r\n"
                               : std::string(
                                     "Node   Status                  User\r\n"
                                     "----   ---------------------   ----\r\n");
  char row[120];
  std::snprintf(row, sizeof row, "%4d   %-21s   %s %s\r\n", node_,
                chatAvailable_ ? "Available for Chat" : "Unavailable for Chat",
                user_ ? user_->first.c_str() : "", user_ ? user_->last.c_str() : "");
  text += row;
  for (const BbsNode& n : data_->nodes) {
    std::snprintf(row, sizeof row, "%4d   %-21.21s   %.30s\r\n", n.number, n.status.c_str(),
                  n.user.c_str());
    text += row;
  }
  return text;
}

void HostSim::CmdWho(const std::vector<std::string>&) {
  if (faults_.noNetwork) {
    if (frontEnd_) {
      Emit(Frame(121) + "\r\n");
    } else {
      Emit("\r\nThis system has no other nodes.\r\n");
    }
    MainPrompt();
    return;
  }
  Listing(NodeList(), &HostSim::MainPromptAfter);
}

void HostSim::CmdChat(const std::vector<std::string>& args) {
  if (faults_.noNetwork || args.size() < 2) {
    CmdWho(args);
    return;
  }
  const std::string what = args[1];
  if (what == "A" || what == "U") {
    chatAvailable_ = what == "A";
    Listing(NodeList(), &HostSim::OnChatStatusShown);
    return;
  }
  const BbsNode* node = nullptr;
  if (AllDigits(what)) {
    const int number = std::stoi(what);
    for (const BbsNode& n : data_->nodes)
      if (n.number == number && number != node_) node = &n;
  }
  if (!node || node->user.empty()) {
    if (frontEnd_) EmitFrame(56);
    Emit("\r\nThere is nobody on that node.\r\n");
    MainPrompt();
    return;
  }
  Emit("\r\nPaging " + node->user + " on node " + std::to_string(node->number) + "...\r\n");
  if (node->status.find("Unavailable") != std::string::npos) {
    if (frontEnd_) EmitFrame(229);
    Emit("\r\n" + node->user + " is not available for chat.\r\n");
    MainPrompt();
    return;
  }
  chatWith_ = node;
  chatLine_.clear();
  chatLines_ = 0;
  activity_ = Activity::NodeChat;
  prompt_ = 0;
  handler_ = nullptr;
  After(kAnswerTicks, &HostSim::NodeChatAccepted);
}

void HostSim::OnChatStatusShown(const std::string&) {
  if (chatAvailable_) {
    Ask(227, "\r\nYou are available for chat.  Press (Enter)? ", &HostSim::MainPromptAfter,
        Step::Command);
  } else {
    Ask(228, "\r\nYou are unavailable for chat.  Press (Enter)? ", &HostSim::MainPromptAfter,
        Step::Command);
  }
}

void HostSim::NodeChatAccepted() {
  if (activity_ != Activity::NodeChat || !chatWith_) return;
  if (frontEnd_) {
    EmitFrame(248);
    Emit("\r\n");
    EmitFrame(122);
  }
  Emit("\r\n*** Chat with " + chatWith_->user + " on node " + std::to_string(chatWith_->number) +
       ".  Type Q alone on a line to end. ***\r\n");
}

void HostSim::NodeChatByte(uint8_t c) {
  if (c == '\r') {
    std::string line;
    line.swap(chatLine_);
    lines_.push_back(line);
    NodeChatLine(line);
  } else if (c == 0x08 || c == 0x7F) {
    if (!chatLine_.empty()) chatLine_.pop_back();
  } else if (c >= 0x20 && chatLine_.size() < kMaxChatLine) {
    chatLine_ += char(c);
  }
}

void HostSim::NodeChatLine(const std::string& line) {
  const std::string word = Upper(line);
  if (word.empty() || !chatWith_) return;
  const bool waiting = timed_ == &HostSim::NodeChatAccepted;
  if (word == "Q") {
    timed_ = nullptr;
    EndNodeChat(waiting ? "Chat request withdrawn." : "Chat ended.");
    return;
  }
  if (waiting) return;  // the other user has not answered yet
  const std::string who = chatWith_->user + ": ";
  if (word == "BYE") {
    Queue(who + "Bye then!\r\n", now_ + kReplyTicks, false);
    EndNodeChat(chatWith_->user + " has left the chat.");
    return;
  }
  const std::string reply = chatLines_++ == 0 ? "Hello! Nice of you to call." : "You said: " + line;
  Queue(who + reply + "\r\n", now_ + kReplyTicks, false);
}

void HostSim::EndNodeChat(const std::string& why) {
  activity_ = Activity::Dialogue;
  chatWith_ = nullptr;
  Emit("\r\n" + why + "\r\n");
  MainPrompt();
}

}  // namespace hostsim
