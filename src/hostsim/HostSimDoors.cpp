// Doors, the sysop page and the statistics screen, as the host offers them at its main
// prompt: "OPEN [name]", "O" and "V".
#include <cstdio>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

// Puts the words from index from onwards back together with single blanks: {"OPEN", "STAR",
// "BASE"} from 1 gives "STAR BASE". An index past the end gives an empty string.
std::string Joined(const std::vector<std::string>& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) out += (out.empty() ? "" : " ") + words[i];
  return out;
}

}  // namespace

// There is one timer slot, so a new call replaces whatever was pending. The due time is absolute:
// 36 ticks asked for at 1000 fall due at 1036. Setting timed_ to null cancels it.
void HostSim::After(uint64_t ticks, Timed what) {
  timed_ = what;
  timedAt_ = now_ + ticks;
}

void HostSim::CmdOpen(const std::vector<std::string>& args) {
  if (args.size() > 1) {
    OpenDoorNamed(Joined(args, 1));
    return;
  }
  std::string menu = "\r\n  Doors of " + ConferenceName() + "\r\n\r\n";
  int shown = 0;
  for (const BbsDoor& d : data_->doors) {
    if (d.conference != conference_) continue;
    char row[120];
    std::snprintf(row, sizeof row, "  %-10.10s %s%s\r\n", d.name.c_str(), d.description.c_str(),
                  d.closed ? " (closed)" : "");
    menu += row;
    ++shown;
  }
  // The menu text already holds its heading, so the count is what tells whether this conference
  // has a door.
  if (shown == 0) {
    if (frontEnd_) {
      EmitFrame(276);
    } else {
      Emit("\r\nSorry, no doors are available in this conference.\r\n");
    }
    MainPrompt();
    return;
  }
  Listing(menu, &HostSim::AskDoorName);
}

void HostSim::AskDoorName(const std::string&) {
  Ask(69, "\r\nDoor to open (Enter)=none? ", &HostSim::OnDoorName, Step::Command);
}

// Blanks are taken out of the answer, so a line of blanks alone counts as none and goes back to
// the prompt.
void HostSim::OnDoorName(const std::string& line) {
  std::string name;
  for (char c : line)
    if (c != ' ') name += c;
  if (name.empty()) {
    MainPrompt();
    return;
  }
  OpenDoorNamed(name);
}

void HostSim::OpenDoorNamed(const std::string& name) {
  const BbsDoor* door = data_->FindDoor(name);
  // A door of another conference is treated as unknown, so the caller is told there is no such
  // door even when it is also closed.
  if (door && door->conference != conference_) door = nullptr;
  if (!door || door->closed) {
    // A door that is still set at this point can only be a closed one.
    const int number = door ? 120 : 282;
    if (frontEnd_) {
      EmitFrame(number);
    } else {
      Emit(door ? "\r\nThat door is closed right now.\r\n" : "\r\nNo such door here.\r\n");
    }
    MainPrompt();
    return;
  }
  if (!door->password.empty()) {
    // Remembered across the question, because the answer handler receives only the typed line.
    askedDoor_ = door;
    Ask(415, "\r\nPassword for this door? ", &HostSim::OnDoorPassword, Step::Command, true);
    return;
  }
  StartDoor(*door);
}

void HostSim::OnDoorPassword(const std::string& line) {
  const BbsDoor* door = askedDoor_;
  // Cleared before any of the exits below, so no door stays waiting after the answer. A wrong
  // password goes back to the main prompt, and the door has to be opened again for another try.
  askedDoor_ = nullptr;
  if (!door) {
    MainPrompt();
    return;
  }
  if (!BbsSameText(line, door->password)) {
    if (frontEnd_) {
      EmitFrame(318);
    } else {
      Emit("\r\nWrong password for that door.\r\n");
    }
    MainPrompt();
    return;
  }
  StartDoor(*door);
}

// Leaves without a prompt. The page lasts until PageEnds, CancelPage or a sysop chat takes over;
// with pageTicks at zero or below no timer is set and only the other two end it.
void HostSim::CmdPage(const std::vector<std::string>&) {
  if (frontEnd_) EmitFrame(97);
  Emit("\r\nPaging " + data_->sysop + " for a chat... (Ctrl-K to stop)\r\n");
  activity_ = Activity::Page;
  prompt_ = 0;
  handler_ = nullptr;
  // By default a little less than the caller's countdown, so that the host's answer
  // arrives while it runs.
  if (faults_.pageTicks > 0) After(uint64_t(faults_.pageTicks), &HostSim::PageEnds);
}

void HostSim::PageEnds() {
  // A page that has already turned into something else must not be answered.
  if (activity_ != Activity::Page) return;
  activity_ = Activity::Dialogue;
  if (frontEnd_) EmitFrame(128);
  Emit("\r\n" + data_->sysop + " is not available right now.\r\n");
  MainPrompt();
}

void HostSim::CancelPage() {
  // Without this PageEnds would stay scheduled, and could cut short a second page started soon
  // after.
  timed_ = nullptr;
  activity_ = Activity::Dialogue;
  Emit("\r\nPage stopped.\r\n");
  MainPrompt();
}

void HostSim::CmdStatistics(const std::vector<std::string>&) {
  struct Field {
    int number;
    const char* plain;
    std::string value;
  };
  const int security = user_ ? user_->security : 0;
  const Field fields[] = {
      {369, "Caller Number  :", " 1042"},
      {371, "Last Date On   :", " 12-18-26"},
      {372, "Expiration Date:", " 12-31-27"},
      {373, "Times On       :", " 57"},
      {374, "Page Length    :", " " + std::to_string(data_->pageLength)},
      {375, "Expert Mode    :", ""},
      {377, "Security Level :", " " + std::to_string(security)},
      {378, "Downloads      :", " 12"},
      {379, "Uploads        :", " 3"},
      {380, "Bytes Available:", " 512000"},
      {381, "Last Msg. Read :", " 5"},
      {382, "High Msg. #    :", " 12"},
      {383, "Active Msgs    :", " 12"},
      {384, "Protocol       :", " Ymodem"},
  };
  std::string text = "\r\n";
  for (const Field& f : fields) {
    // In front-end mode the numbered frame takes the place of the plain label. The values bring
    // their own leading blank, so both forms are joined the same way.
    text += (frontEnd_ ? Frame(f.number) : std::string(f.plain)) + f.value + "\r\n";
  }
  Emit(text);
  // With this fault set the screen ends without a prompt, which leaves the caller's program
  // waiting for one.
  if (!faults_.statisticsNoPrompt) MainPrompt();
}

}  // namespace hostsim
