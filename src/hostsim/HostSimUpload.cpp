// After an upload in the front-end dialogue the host asks for each file's description
// (prompt 161 with the file's name, lines up to an empty one), then checks the file:
// prompt 575 while it works, 576 when the file passed, 577 when it failed. The file stays
// in the upload folder either way; the outcome is kept with the upload.
#include <sys/stat.h>

#include <cctype>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void HostSim::AfterUpload() {
  if (!lastTransfer_.done) {
    if (!frontEnd_) Emit("\r\nUpload aborted: " + lastTransfer_.reason + ".\r\n");
    MainPrompt();
    return;
  }
  if (!frontEnd_) {
    Emit("\r\nUpload complete: " + std::to_string(lastTransfer_.files.size()) + " file(s).\r\n");
    MainPrompt();
    return;
  }
  describing_ = uploads_.size();
  for (const std::string& name : lastTransfer_.files) uploads_.push_back({name, {}, false});
  AskUploadDescription();
}

void HostSim::AskUploadDescription() {
  if (describing_ >= uploads_.size()) {
    MainPrompt();
    return;
  }
  const std::string name = Upper(uploads_[describing_].name);
  AskFramed(161, FrameText(161, name), "\r\nDescription of " + name + ": ",
            &HostSim::OnUploadDescription, Step::Command);
}

void HostSim::OnUploadDescription(const std::string& line) {
  if (line.empty()) {
    VerifyUpload();
    return;
  }
  // The next line is taken without a frame of its own: a 161 would ask for the next file.
  uploads_[describing_].description.push_back(line);
  prompt_ = 161;
  handler_ = &HostSim::OnUploadDescription;
}

void HostSim::VerifyUpload() {
  HostSimUpload& u = uploads_[describing_];
  struct stat st {};
  const bool stored = stat((data_->uploadFolder + "/" + u.name).c_str(), &st) == 0;
  u.passed = stored && st.st_size > 0 && Upper(u.name) != Upper(faults_.verifyFail);
  EmitFrame(575);
  // The check takes its time: the answer and what follows come after it.
  if (online_ && !hangupQueued_ && !silent_) {
    Queue(Frame(u.passed ? 576 : 577), now_ + uint64_t(faults_.verifyTicks), false);
  }
  ++describing_;
  AskUploadDescription();
}

}  // namespace hostsim
