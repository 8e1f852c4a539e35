// Downloads in the front-end dialogue. "D name... Y|G" sends the named files; "D Y|G"
// alone offers the flagged files (prompt 500: "Y" sends them, "N" clears the list) and
// then asks for a name (prompt 61; an empty answer goes back to the prompt). "FL name"
// flags a file (550 asks for a CR). A file may be refused: 177 not on the board, 326
// listed but missing, 428 above the caller's level, 138 longer than the time left, 555
// flagged already; a file with a password asks for it (417, then 315 when wrong).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

constexpr int64_t kLineBytesPerSecond = 960;  // what the time estimate takes the line for

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsProtocol(const std::string& word) {
  return word == "Y" || word == "G";
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string w;
  for (char c : line + " ") {
    if (c != ' ') {
      w += char(std::toupper(static_cast<unsigned char>(c)));
    } else if (!w.empty()) {
      out.push_back(w);
      w.clear();
    }
  }
  return out;
}

}  // namespace

void HostSim::Tell(int number, const std::string& text, const std::string& plainText) {
  if (frontEnd_) {
    EmitFrame(number, text, true);
  } else {
    Emit("\r\n" + plainText + "\r\n");
  }
}

void HostSim::CmdDownload(const std::vector<std::string>& args) {
  std::vector<std::string> names(args.begin() + 1, args.end());
  downloadStreaming_ = false;
  if (!names.empty() && IsProtocol(names.back())) {
    downloadStreaming_ = names.back() == "G";
    names.pop_back();
  }
  if (!names.empty()) {
    DownloadNamed(names);
  } else if (!flagged_.empty()) {
    Ask(500, "\r\nDownload the " + std::to_string(flagged_.size()) + " flagged file(s) (Y/N)? ",
        &HostSim::OnFlaggedAnswer, Step::Command);
  } else {
    Ask(61, "\r\nFile name to download (Enter for none): ", &HostSim::OnDownloadName,
        Step::Command);
  }
}

void HostSim::OnFlaggedAnswer(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (!words.empty() && words[0] == "Y") {
    SendDownloads(flagged_);
    return;
  }
  flagged_.clear();
  Ask(61, "\r\nFile name to download (Enter for none): ", &HostSim::OnDownloadName, Step::Command);
}

void HostSim::OnDownloadName(const std::string& line) {
  const std::vector<std::string> names = Words(line);
  if (names.empty()) {
    MainPrompt();
    return;
  }
  DownloadNamed(names);
}

int HostSim::DownloadRefusal(const std::string& name, std::string* path) const {
  if (!faults_.refuseFile.empty() && BbsSameText(faults_.refuseFile, name))
    return faults_.refuseWith;
  const BbsFile* f = data_->FindFile(name, path);
  if (!f) return 177;
  struct stat st {};
  if (stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 326;
  if (f->security > (user_ ? user_->security : 0)) return 428;
  if (st.st_size / kLineBytesPerSecond > SecondsLeft()) return 138;
  return 0;
}

void HostSim::DownloadNamed(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::string path;
    const int refusal = DownloadRefusal(name, &path);
    if (refusal != 0) {
      Tell(refusal, refusal == 413 ? "D" : name, name + " cannot be downloaded.");
      MainPrompt();
      return;
    }
  }
  // One file password at a time: the first file that has one holds the rest back.
  for (const std::string& name : names) {
    const BbsFile* f = data_->FindFile(name, nullptr);
    if (f && !f->password.empty()) {
      pendingDownload_ = names;
      AskFilePassword(name, false);
      return;
    }
  }
  SendDownloads(names);
}

void HostSim::AskFilePassword(const std::string& name, bool flagging) {
  passwordFlagging_ = flagging;
  passwordFile_ = name;
  // The frame's text is the file, the caller's title for its question.
  AskFramed(417, FrameText(417, name),
            "\r\n" + name + " needs a password: ", &HostSim::OnFilePassword, Step::Command, true);
}

void HostSim::OnFilePassword(const std::string& line) {
  const BbsFile* f = data_->FindFile(passwordFile_, nullptr);
  if (!f || !BbsSameText(f->password, line)) {
    pendingDownload_.clear();
    Ask(315, "\r\nWrong password!  Press Enter: ", &HostSim::OnWrongFilePassword, Step::Command);
    return;
  }
  if (passwordFlagging_) {
    flagged_.push_back(f->name);
    Tell(554, f->name, f->name + " is flagged for download.");
    MainPrompt();
    return;
  }
  std::vector<std::string> names;
  names.swap(pendingDownload_);
  SendDownloads(names);
}

void HostSim::OnWrongFilePassword(const std::string&) {
  MainPrompt();
}

void HostSim::CmdFlag(const std::vector<std::string>& args) {
  Enter(Step::Check);
  if (!online_ || hangupQueued_ || silent_) return;
  if (args.size() < 2) {
    MainPrompt();
    return;
  }
  const std::string& name = args[1];
  std::string path;
  int refusal = DownloadRefusal(name, &path);
  const bool flaggedAlready = std::any_of(
      flagged_.begin(), flagged_.end(), [&](const std::string& n) { return BbsSameText(n, name); });
  if (refusal == 0 && flaggedAlready) refusal = 555;
  if (refusal != 0) {
    Tell(refusal, refusal == 413 ? "FL" : name, name + " cannot be flagged.");
    MainPrompt();
    return;
  }
  const BbsFile* f = data_->FindFile(name, nullptr);
  if (!f->password.empty()) {
    AskFilePassword(f->name, true);
    return;
  }
  flagged_.push_back(f->name);
  Ask(550, "\r\n" + f->name + " is flagged for download.  Press Enter: ", &HostSim::MainPromptAfter,
      Step::Command);
}

void HostSim::SendDownloads(const std::vector<std::string>& names) {
  std::vector<YmodemSendFile> files;
  int64_t bytes = 0;
  for (const std::string& name : names) {
    std::string path;
    const BbsFile* f = data_->FindFile(name, &path);
    struct stat st {};
    if (!f || stat(path.c_str(), &st) != 0) continue;
    files.push_back({Lower(f->name), path});
    bytes += st.st_size;
  }
  if (files.empty()) {
    MainPrompt();
    return;
  }
  // What the host tells before its sender starts: the size, the time it takes.
  Tell(
      153, std::to_string(files.size()) + " file(s), " + std::to_string(bytes) + " bytes",
      "Sending " + std::to_string(files.size()) + " file(s), " + std::to_string(bytes) + " bytes.");
  Tell(390, std::to_string(bytes / kLineBytesPerSecond / 60 + 1) + " minute(s)",
       "Start your download now.");
  if (frontEnd_) EmitFrame(downloadStreaming_ ? 496 : 217);
  // The caller's program pauses and clears its input before it starts receiving: the
  // host gives it three minutes.
  StartSending(std::move(files), &HostSim::AfterDownload, 3);
}

void HostSim::AfterDownload() {
  // The files sent leave the list; those the transfer did not reach stay on it.
  for (const std::string& sent : lastTransfer_.files) {
    auto at = std::find_if(flagged_.begin(), flagged_.end(),
                           [&](const std::string& n) { return BbsSameText(n, sent); });
    if (at != flagged_.end()) flagged_.erase(at);
  }
  AfterPlainTransfer();
}

}  // namespace hostsim
