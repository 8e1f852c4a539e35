// The user list ("USERS [text]"), the user's settings ("W": a new password and four
// settings) and the requests that go with them: the settings record ("\e[3t") and the
// wording of a prompt ("\e[n;t"). Changes go to the data set's change store, so a new
// password counts from the next login.
#include <cctype>
#include <cstdio>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

// Both arrays share their index with settingsQuestions and newSettings_, so a setting's prompt,
// width, wording and value must keep the same position in each.
constexpr int kSettingsPrompts[4] = {265, 113, 114, 2};
constexpr size_t kSettingsWidths[4] = {24, 13, 13, 30};
constexpr size_t kPasswordMax = 12;
constexpr int kNewPasswordPrompt = 271;
constexpr int kPasswordNotePrompt = 272;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// This is also the key of the change store: reading and saving must both build it here, or a
// user's saved changes would not be found.
std::string Key(const BbsUser& u) {
  return Upper(u.first + " " + u.last);
}

std::string Padded(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace

void HostSim::CmdUsers(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    Ask(559, "\r\nText to scan for (Enter)=all? ", &HostSim::OnUsersText, Step::Command);
    return;
  }
  std::string text;
  for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
  ListUsers(text);
}

void HostSim::OnUsersText(const std::string& line) {
  ListUsers(Upper(Trimmed(line)));
}

// The text must already be in upper case, because it is sought in upper-case names and cities; an
// empty text lists every user.
void HostSim::ListUsers(const std::string& text) {
  // The header is a frame the caller replaces with its own line.
  std::string out = frontEnd_ ? Frame(558) + "\r\n"
                              : std::string(
                                    "       User name                  City"
                                    "                 Last Date\r\n");
  int number = 0;
  for (const BbsUser& u : data_->users) {
    // Counting comes before the filter, so a row shows the user's place in the whole list: if just
    // the third user matches, the row is numbered 3.
    ++number;
    const std::string name = Key(u);
    if (!text.empty() && name.find(text) == std::string::npos &&
        Upper(u.city).find(text) == std::string::npos)
      continue;
    char row[120];
    std::snprintf(row, sizeof row, "%5d  %-27.27s%-21.21s%s\r\n", number, name.c_str(),
                  u.city.c_str(), u.lastDate.empty() ? "--" : u.lastDate.c_str());
    out += row;
  }
  Listing(out, &HostSim::MainPromptAfter);
}

std::string HostSim::UserPassword() const {
  if (!user_) return "";
  std::lock_guard<std::mutex> lock(data_->changes->mutex);
  auto it = data_->changes->users.find(Key(*user_));
  // An entry may exist for changed settings alone, so an empty stored password means the data
  // set's one still holds. The result is copied before the lock is released.
  return it != data_->changes->users.end() && !it->second.password.empty() ? it->second.password
                                                                           : user_->password;
}

std::array<std::string, 4> HostSim::UserSettings() const {
  if (!user_) return {};
  std::lock_guard<std::mutex> lock(data_->changes->mutex);
  auto it = data_->changes->users.find(Key(*user_));
  // The flag is needed because an entry can hold a new password alone, as SaveSettings leaves it
  // for a user with fixed settings.
  return it != data_->changes->users.end() && it->second.settingsChanged ? it->second.settings
                                                                         : user_->settings;
}

void HostSim::CmdWrite(const std::vector<std::string>&) {
  newPassword_.clear();
  // Answers go into this copy and reach the change store in SaveSettings, so quitting at the
  // password question changes nothing.
  newSettings_ = UserSettings();
  settingAt_ = 0;
  // 273 tells the caller the settings may change; the password question follows with
  // its line end.
  if (frontEnd_) {
    EmitFrame(273);
  } else {
    Emit("\r\nChanging your settings.\r\n");
  }
  AskFramed(kNewPasswordPrompt, Frame(kNewPasswordPrompt) + "\r\n",
            "\r\nNew password (Enter)=no change, (N)=quit? ", &HostSim::OnNewPassword,
            Step::Command, true);
}

void HostSim::OnNewPassword(const std::string& line) {
  const std::string answer = Upper(Trimmed(line));
  if (answer == "N") {
    MainPrompt();
    return;
  }
  newPassword_ = answer.substr(0, kPasswordMax);
  // With the index past the last setting, AskSetting saves at once, so a user with fixed settings
  // is asked for the password alone.
  if (user_->fixedSettings) settingAt_ = newSettings_.size();
  if (newPassword_.empty()) {
    AskSetting();
    return;
  }
  Ask(kPasswordNotePrompt,
      "\r\nThe new password counts from your next call.  Press (Enter) to continue? ",
      &HostSim::OnPasswordNote, Step::Command);
}

void HostSim::OnPasswordNote(const std::string&) {
  AskSetting();
}

// The questions end at the first without a wording.
void HostSim::AskSetting() {
  // The size test must come first, since the index is 4 after the last answer.
  if (settingAt_ >= newSettings_.size() || data_->settingsQuestions[settingAt_].empty()) {
    SaveSettings();
    Emit("\r\nYour settings have been saved.\r\n");
    MainPrompt();
    return;
  }
  Ask(kSettingsPrompts[settingAt_], "\r\n" + data_->settingsQuestions[settingAt_] + "? ",
      &HostSim::OnSetting, Step::Command);
}

void HostSim::OnSetting(const std::string& line) {
  // Enter alone keeps what was there.
  const std::string answer = Upper(Trimmed(line));
  if (!answer.empty()) newSettings_[settingAt_] = answer.substr(0, kSettingsWidths[settingAt_]);
  ++settingAt_;
  AskSetting();
}

void HostSim::SaveSettings() {
  std::lock_guard<std::mutex> lock(data_->changes->mutex);
  // This creates the entry if there is none. UserSettings and UserPassword take the same
  // non-recursive mutex and must not be called while it is held.
  BbsUserChange& change = data_->changes->users[Key(*user_)];
  if (!newPassword_.empty()) change.password = newPassword_;
  if (!user_->fixedSettings) {
    change.settings = newSettings_;
    change.settingsChanged = true;
  }
}

// The record is "[", four fields of 24 + 13 + 13 + 30 = 80 characters, two spaces, a flag, "]" and
// a check byte, 86 bytes in all. The check sums the 83 characters between the brackets and keeps
// the low byte: all blanks give 83 * 32 = 2656, sent as 0x60.
std::string HostSim::SettingsRecord() {
  const std::array<std::string, 4> values = UserSettings();
  std::string record = "[";
  for (size_t i = 0; i < values.size(); ++i) record += Padded(values[i], kSettingsWidths[i]);
  record += "  ";
  record += user_ && user_->fixedSettings ? 'N' : ' ';
  unsigned sum = 0;
  for (size_t i = 1; i < record.size(); ++i) sum += static_cast<unsigned char>(record[i]);
  // With a fault count of 2, the first two records carry a check that is one too high.
  if (settingsRecords_++ < faults_.settingsBadChecks) sum += 1;
  return record + "]" + char(sum & 0xFF);
}

std::string HostSim::PromptWording(int number) const {
  for (size_t i = 0; i < 4; ++i) {
    if (kSettingsPrompts[i] == number) return data_->settingsQuestions[i];
  }
  return "";
}

}  // namespace hostsim
