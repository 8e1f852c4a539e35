// Script questionnaires ("S"): the list, the number, the introduction and "Fill out this
// script?", then each question (framed as prompt 0) until the answers are saved. A
// question written with a leading "*" in the data set needs a response (prompt 117).
//
// What the caller reads in front of each text: the CR's line end before the list; the
// number's echo and a blank line before the introduction; after "Y" a line end, after a
// response (or the 117 line) a blank line, before each question.
#include <cctype>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

struct Question {
  std::string text;
  bool required = false;
};

Question QuestionOf(const std::string& line) {
  Question q;
  std::string text = line;
  if (!text.empty() && text[0] == '*') {
    q.required = true;
    text.erase(0, 1);
  }
  size_t b = text.find_first_not_of(' ');
  q.text = b == std::string::npos ? "" : text.substr(b);
  return q;
}

bool Blank(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

void HostSim::CmdScripts(const std::vector<std::string>&) {
  if (data_->scripts.empty()) {
    Emit("No scripts are available.\r\n");
    MainPrompt();
    return;
  }
  std::string list = "Scripts available:\r\n\r\n";
  for (const BbsScript& s : data_->scripts)
    list += "  " + std::to_string(s.number) + "  " + s.title + "\r\n";
  Emit(list);
  Ask(67, "\r\nScript number to answer (Enter)=none? ", &HostSim::OnScriptNumber, Step::Command);
}

void HostSim::OnScriptNumber(const std::string& line) {
  if (Blank(line)) {
    MainPrompt();
    return;
  }
  script_ = nullptr;
  for (const BbsScript& s : data_->scripts) {
    if (std::to_string(s.number) == line.substr(line.find_first_not_of(' '))) script_ = &s;
  }
  if (!script_) {
    Emit("\r\nThere is no such script.\r\n");
    Ask(67, "\r\nScript number to answer (Enter)=none? ", &HostSim::OnScriptNumber, Step::Command);
    return;
  }
  Emit("\r\nScript " + std::to_string(script_->number) + ": " + script_->title + "\r\n" +
       std::to_string(script_->questions.size()) + " questions, answered one by one.\r\n");
  Ask(84, "\r\nFill out this script (Y/N)? ", &HostSim::OnScriptConfirm, Step::Command);
}

void HostSim::OnScriptConfirm(const std::string& line) {
  const char c = line.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(line[0])));
  if (c != 'Y' || !script_) {
    MainPrompt();
    return;
  }
  scriptAt_ = 0;
  AskScriptQuestion("\r\n");
}

void HostSim::AskScriptQuestion(const std::string& before) {
  if (scriptAt_ >= script_->questions.size()) {
    Emit(before + "Thank you.  Your answers have been saved.\r\n");
    script_ = nullptr;
    MainPrompt();
    return;
  }
  Emit(before + QuestionOf(script_->questions[scriptAt_]).text);
  AskFramed(kScriptQuestionPrompt, Frame(0), "? ", &HostSim::OnScriptAnswer, Step::Command);
}

void HostSim::OnScriptAnswer(const std::string& line) {
  if (Blank(line) && QuestionOf(script_->questions[scriptAt_]).required) {
    if (frontEnd_) {
      EmitFrame(117);
    } else {
      Emit("A response is required.");
    }
    AskScriptQuestion("\r\n\r\n\r\n");
    return;
  }
  ++scriptAt_;
  AskScriptQuestion("\r\n\r\n");
}

}  // namespace hostsim
