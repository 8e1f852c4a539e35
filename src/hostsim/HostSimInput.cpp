// The caller's bytes: escape requests, flow control, line editing with echo.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

constexpr uint8_t kEsc = 0x1B, kBs = 0x08, kDel = 0x7F, kCr = 0x0D, kXoff = 0x13, kXon = 0x11,
                  kCtrlK = 0x0B, kIdle = 0xFF;
constexpr size_t kMaxLine = 160;
constexpr size_t kMaxRequest = 20;
// A request may be followed by up to nine backspaces that belong to it.
constexpr int kRequestBackspaces = 9;

}  // namespace

void HostSim::TakeByte(uint8_t c) {
  if (activity_ == Activity::Gone) return;
  if (escState_ != 0) {
    TakeEscape(c);
    return;
  }
  if (c == kEsc) {
    escState_ = 1;
    escParams_.clear();
    return;
  }
  if (c == kIdle) return;
  bool backspace = c == kBs || c == kDel;
  if (backspace && swallowBs_ > 0) {
    --swallowBs_;
    return;
  }
  swallowBs_ = 0;
  if (paused_) {
    // Held output: backspaces change nothing, any other key resumes; a blank that
    // resumes is echoed and not typed.
    if (backspace || c == kXoff) return;
    paused_ = false;
    if (c == ' ') Echo(" ");
    Resume();
    if (c == ' ' || c == kXon) return;
  }
  if (c == kXoff) {
    paused_ = true;
    return;
  }
  if (c == kXon) return;
  if (c == kCtrlK) {
    if (listingThen_ && (prompt_ == 0 || prompt_ == 196 || prompt_ == 418)) {
      listing_.clear();
      prompt_ = 0;
      handler_ = nullptr;
      Emit("\r\n");
      RunListing();
    }
    return;
  }
  switch (activity_) {
    case Activity::Chat:
      // What the caller types goes to the sysop only: the caller's program shows its own
      // side of a chat, so an echo here would print every key twice.
      if (c == kCr) {
        chatTyped_.push_back('\n');
      } else if (backspace) {
        if (!chatTyped_.empty()) chatTyped_.pop_back();
      } else if (c >= 0x20) {
        chatTyped_.push_back(char(c));
      }
      return;
    case Activity::Door:
      if (c == 'Q' || c == 'q') {
        EndDoor();
      } else if (c == kCr && door_) {
        // Enter repaints the door's screen, as doors do for a caller who joins late.
        Emit(door_->screen);
      }
      return;
    case Activity::Dialogue:
      TakeLineByte(c);
      return;
    case Activity::Transfer:  // Feed hands its bytes to the transfer
    case Activity::Gone:
      return;
  }
}

void HostSim::TakeEscape(uint8_t c) {
  if (c == kEsc) {
    escState_ = 1;
    escParams_.clear();
    return;
  }
  if (escState_ == 1) {
    escState_ = c == '[' ? 2 : 0;
    return;
  }
  if (std::isdigit(c) || c == ';' || c == '[') {
    escParams_ += char(c);
    if (escParams_.size() > kMaxRequest) escState_ = 0;
    return;
  }
  escState_ = 0;
  if (std::isalpha(c)) Request(escParams_, char(c));
}

void HostSim::Request(const std::string& params, char final) {
  requests_.push_back(params + final);
  swallowBs_ = kRequestBackspaces;
  if (params.size() == 1 && faults_.ignoreRequests.find(params[0]) != std::string::npos) return;
  if (final == 'T') {
    if (params == "0") frontEnd_ = false;
    return;
  }
  if (final != 't') return;
  if (params.size() > 1 && params.back() == '[') {
    Emit(ConferenceRecordReply(std::strtol(params.c_str(), nullptr, 10)));
    return;
  }
  if (params == "0") {
    Emit("\x01ORV145a\x02");
    frontEnd_ = true;
  } else if (params == "1") {
    Emit("\x01SEC" + std::to_string(SecondsLeft()) + (faults_.timeLeftNoStx ? "" : "\x02"));
  } else if (params == "2") {
    RepeatPrompt();
  } else if (params == "4") {
    Emit(std::to_string(HighestConference()));
  } else if (params == "5") {
    Emit(StatusRecord());
  } else if (params == "3") {
    Emit(SettingsRecord());
  } else if (params.size() > 1 && params.back() == ';') {
    Emit(PromptWording(std::atoi(params.c_str())) + "\r\n");
  }
  // Other requests belong to dialogues the host does not offer; they stay unanswered.
}

std::string HostSim::StatusRecord() const {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%5d%5d%5d%5d", conference_ % 100000,
                user_ ? user_->msgsFrom % 100000 : 0, user_ ? user_->msgsFor % 100000 : 0, 0);
  std::string name = ConferenceName().substr(0, 13);
  name.resize(13, ' ');
  std::string record = name + numbers;
  record.resize(size_t(faults_.statusLength), ' ');
  unsigned sum = 0;
  for (unsigned char ch : record) sum += ch;
  if (faults_.statusBadCheck) sum += 1;
  return "[" + record + "]" + char(sum & 0xFF);
}

void HostSim::Resume() {
  paused_ = false;
  std::string held;
  held.swap(held_);
  Emit(held);
}

void HostSim::Echo(const std::string& bytes) {
  Emit(bytes);
}

void HostSim::TakeLineByte(uint8_t c) {
  if (c == kCr) {
    if (tryOpen_) {
      tryOpen_ = false;
      if (noEchoLeft_ > 0) --noEchoLeft_;
    }
    Echo("\r\n");
    std::string line;
    line.swap(line_);
    echoed_.clear();
    lines_.push_back(line);
    if (prompt_ != 0 && handler_) {
      LineHandler handler = handler_;
      handler_ = nullptr;
      prompt_ = 0;
      secret_ = false;
      (this->*handler)(line);
    }
    return;
  }
  if (c == kBs || c == kDel) {
    if (tryOpen_) {
      // The caller gave up on a try the host did not echo.
      tryOpen_ = false;
      if (noEchoLeft_ > 0) --noEchoLeft_;
    }
    if (line_.empty()) return;  // nothing to erase: no echo either
    bool wasEchoed = echoed_.back() == '1';
    line_.pop_back();
    echoed_.pop_back();
    if (wasEchoed) Echo("\b \b");
    return;
  }
  if (c < 0x20 || line_.size() >= kMaxLine) return;
  bool echo = !secret_ && noEchoLeft_ == 0;
  if (!secret_ && noEchoLeft_ != 0) tryOpen_ = true;
  line_ += char(c);
  echoed_ += echo ? '1' : '0';
  if (echo) Echo(std::string(1, char(c)));
}

}  // namespace hostsim
