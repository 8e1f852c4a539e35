// The demo board's data set: users, conferences, messages, file areas, bulletins,
// doors, nodes and scripts, read from the readable text file data/demo-bbs/bbs.txt.
// The simulated host only reads it; one loaded set may serve many nodes at once.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hostsim {

struct BbsUser {
  std::string first, last, password;  // compared without regard to case
  int security = 10;
  int minutesPerDay = 60;
  // "ok", or a refusal: "locked", "timeup", "security" (level not served), "busy"
  // (logged in on another node).
  std::string state = "ok";
  bool confirm = false;   // asks the confirmation question after the password
  bool recheck = false;   // asks for the password a second time
  bool news = true;       // shows the login news
  int newsEnd = 296;      // the prompt that ends the login: 296 or 396
  std::string loginDoor;  // a door opened straight after the news
  std::string city;
  std::vector<int> conferences;  // conferences the user is registered in
  int msgsFrom = 0, msgsFor = 0;
  std::string mailIn;  // conference holding new mail for the user, announced at login
  // The four settings "W" changes (city, two phone numbers, a comment), the date of the
  // last call shown in the user list, and "settings = fixed" (the user may not change them).
  std::array<std::string, 4> settings;
  std::string lastDate;
  bool fixedSettings = false;
};

// What callers changed with "W", by user ("FIRST LAST"). It lives as long as the data
// set and is shared by every node serving it: a new password counts from the next login.
struct BbsUserChange {
  std::string password;  // empty: unchanged
  std::array<std::string, 4> settings;
  bool settingsChanged = false;
};
struct BbsChanges {
  std::mutex mutex;
  std::map<std::string, BbsUserChange> users;
};

struct BbsConference {
  int number = 0;
  std::string name;
  int low = 0, high = 0;   // message number range
  bool echo = false;       // messages may be sent on to other systems (the echo question)
  bool selectable = true;  // the conference selection may be changed from inside it
};

struct BbsMessage {
  int conference = 0, number = 0;
  std::string from, to, subject, date, time, text;
  bool isPrivate = false;  // only its sender and receiver see it
  int refer = 0;           // the message it answers, 0 for none
  // Written in a call: 'N' anyone reads it, 'G' a password reads it, 'S' only the sender
  // kills it ('R' is isPrivate).
  char security = 'N';
  std::string password;
};

struct BbsFileArea {
  int conference = 0, number = 0;
  std::string name, folder;  // folder below files/
};

struct BbsFile {
  std::string area, name, date, description;
  std::string password;  // asked before a download; empty: none
  int security = 0;      // the lowest level that may download it
};

struct BbsBulletin {
  int conference = 0, number = 0;
  std::string title, text;
};

struct BbsDoor {
  int conference = 0;
  std::string name, description, password, screen;
  bool closed = false;  // listed, but the sysop has closed it
};

struct BbsNode {
  int number = 0;
  std::string status, user;
};

struct BbsScript {
  int number = 0;
  std::string title;
  std::vector<std::string> questions;
};

struct BbsData {
  std::string systemName = "Orvalis";
  std::string sysop = "Sysop";
  int node = 1;                    // the node number callers get
  int pageLength = 23;             // lines before a continuation question; 0 never asks
  std::string banner, menu, news;  // texts with host line ends (CR LF)
  std::string folder;              // the data set's folder, for the file areas' files
  // Where callers' uploads go: [system] uploads (below the data set's folder unless
  // absolute; default "uploads"), or $VANTREL_HOSTSIM_UPLOADS. Empty: no uploads.
  std::string uploadFolder;
  std::vector<BbsUser> users;
  std::vector<BbsConference> conferences;
  std::vector<BbsMessage> messages;
  std::vector<BbsFileArea> fileAreas;
  std::vector<BbsFile> files;
  std::vector<BbsBulletin> bulletins;
  std::vector<BbsDoor> doors;
  std::vector<BbsNode> nodes;
  std::vector<BbsScript> scripts;
  // The wording of the settings questions 265, 113, 114 and 2 ([system] question265 ...;
  // the questions end at the first empty one).
  std::array<std::string, 4> settingsQuestions = {"City", "Business or data phone number",
                                                  "Home or voice phone number", "Comment"};
  // A copy shares its changes; give it a fresh store for a board of its own.
  std::shared_ptr<BbsChanges> changes = std::make_shared<BbsChanges>();

  const BbsUser* FindUser(const std::string& first, const std::string& last) const;
  const BbsConference* FindConference(int number) const;
  const BbsDoor* FindDoor(const std::string& name) const;
  // A file of the file areas by name (any case), and where it lies; null when none.
  const BbsFile* FindFile(const std::string& name, std::string* path) const;
};

// Parses the text of a data set. Unknown kinds and keys are skipped; a malformed line
// ends the parse with false and a reason naming its line number.
bool BbsDataParse(const std::string& text, BbsData* out, std::string* why);
// Loads <folder>/bbs.txt; folder empty means the default: $VANTREL_HOSTSIM_DATA, else
// demo-bbs in the program's data folder (DataFolder.h), else the build's data/demo-bbs.
bool BbsDataLoad(const std::string& folder, BbsData* out, std::string* why);
std::string BbsDataDefaultFolder();
// The shipped data set, loaded once; an empty board (and a message on stderr) when
// it cannot be read, so a caller always gets a usable host.
std::shared_ptr<const BbsData> BbsDataShared();

// Case-insensitive comparison of two names or passwords.
bool BbsSameText(const std::string& a, const std::string& b);

}  // namespace hostsim
