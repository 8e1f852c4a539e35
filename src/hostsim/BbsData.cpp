/*
 * Loads a simulated board from a text file and answers lookups on it. BbsDataLoad picks the folder
 * and hands the text to BbsDataParse, which gathers each [kind] section into a key and value map.
 * Build turns that map into a typed record when the next section starts or the text ends.
 * BbsDataShared does this once for the default folder and gives callers the same read-only object.
 * The Find methods scan in file order and return pointers into its vectors, or null.
 */
#include "hostsim/BbsData.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/dos/DataFolder.h"

namespace hostsim {
namespace {

// Holds the section being gathered. Fields are assigned by key, so a repeated key keeps its last
// value.
struct Section {
  std::string kind;
  std::map<std::string, std::string> fields;
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A data text becomes host output: CR LF line ends, \e the escape byte, {TXT n} and
// {TXT n:text} prompt frames.
std::string HostText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      // The parser has already removed a CR at the line end, so a data file with CR LF ends
      // doesn't get two here.
      out += "\r\n";
    } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'e') {
      out += '\033';
      ++i;
    } else if (text.compare(i, 5, "{TXT ") == 0 && text.find('}', i) != std::string::npos) {
      // "{TXT 5:Name}" becomes 01 "TXT5" 03 "Name" 02, and "{TXT 5}" becomes 01 "TXT5" 02. Only
      // the part before the first colon is trimmed. Without a closing brace the text is copied as
      // it stands.
      size_t close = text.find('}', i);
      std::string inner = text.substr(i + 5, close - i - 5);
      size_t colon = inner.find(':');
      out += "\x01TXT";
      if (colon == std::string::npos) {
        out += Trim(inner) + "\x02";
      } else {
        out += Trim(inner.substr(0, colon)) + "\x03" + inner.substr(colon + 1) + "\x02";
      }
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

// The whole value must be a number strictly within a million either side of zero. "12x", "1000000"
// or an empty value gives the fallback, while "0" counts as given.
int Int(const Section& s, const char* key, int fallback) {
  auto it = s.fields.find(key);
  if (it == s.fields.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(it->second.c_str(), &end, 10);
  return (end && *end == 0 && v > -1000000 && v < 1000000) ? int(v) : fallback;
}

std::string Str(const Section& s, const char* key) {
  auto it = s.fields.find(key);
  return it == s.fields.end() ? std::string() : it->second;
}

// The fallback serves only a missing or empty value. Anything else but yes, 1 or true is false, so
// "news = on" turns the news off.
bool Yes(const Section& s, const char* key, bool fallback) {
  std::string v = Str(s, key);
  if (v.empty()) return fallback;
  return BbsSameText(v, "yes") || v == "1" || BbsSameText(v, "true");
}

// Numbers are separated by blanks and reading stops at the first thing that isn't one: "0 3 x 7"
// gives 0 and 3.
std::vector<int> Ints(const std::string& v) {
  std::vector<int> out;
  std::istringstream in(v);
  int n;
  while (in >> n) out.push_back(n);
  return out;
}

std::vector<std::string> Lines(const std::string& v) {
  std::vector<std::string> out;
  std::istringstream in(v);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Appends one record, or for "system" sets fields of the data itself. An unknown kind is passed
// over without an error.
void Build(const Section& s, BbsData* d) {
  const std::string& k = s.kind;
  if (k == "system") {
    if (!Str(s, "name").empty()) d->systemName = Str(s, "name");
    if (!Str(s, "sysop").empty()) d->sysop = Str(s, "sysop");
    d->node = Int(s, "node", d->node);
    d->pageLength = Int(s, "pageLength", d->pageLength);
    d->banner = HostText(Str(s, "banner"));
    d->menu = HostText(Str(s, "menu"));
    d->news = HostText(Str(s, "news"));
    d->uploadFolder = Str(s, "uploads");
    const char* questions[] = {"question265", "question113", "question114", "question2"};
    for (size_t i = 0; i < d->settingsQuestions.size(); ++i) {
      // Presence decides here, not content: an empty value replaces the default question. The key
      // table has four entries, so settingsQuestions must not hold more.
      if (s.fields.count(questions[i])) d->settingsQuestions[i] = Str(s, questions[i]);
    }
  } else if (k == "user") {
    BbsUser u;
    u.first = Str(s, "first");
    u.last = Str(s, "last");
    u.password = Str(s, "password");
    u.security = Int(s, "security", u.security);
    u.minutesPerDay = Int(s, "minutesPerDay", u.minutesPerDay);
    if (!Str(s, "state").empty()) u.state = Str(s, "state");
    u.confirm = Yes(s, "confirm", false);
    u.recheck = Yes(s, "recheck", false);
    u.news = Yes(s, "news", true);
    u.newsEnd = Int(s, "newsEnd", 296) == 396 ? 396 : 296;
    u.loginDoor = Str(s, "loginDoor");
    u.city = Str(s, "city");
    u.conferences = Ints(Str(s, "conferences"));
    // Every user ends up with at least one conference; without a usable list it is number 0.
    if (u.conferences.empty()) u.conferences.push_back(0);
    u.msgsFrom = Int(s, "msgsFrom", 0);
    u.msgsFor = Int(s, "msgsFor", 0);
    u.mailIn = Str(s, "mailIn");
    u.settings = {u.city, Str(s, "phone"), Str(s, "homePhone"), Str(s, "comment")};
    u.lastDate = Str(s, "lastDate");
    u.fixedSettings = BbsSameText(Str(s, "settings"), "fixed");
    // A user without a first name is dropped.
    if (!u.first.empty()) d->users.push_back(u);
  } else if (k == "conference") {
    d->conferences.push_back({Int(s, "number", 0), Str(s, "name"), Int(s, "low", 0),
                              Int(s, "high", 0), Yes(s, "echo", false), Yes(s, "select", true)});
  } else if (k == "message") {
    BbsMessage m;
    m.conference = Int(s, "conference", 0);
    m.number = Int(s, "number", 0);
    m.from = Str(s, "from");
    m.to = Str(s, "to");
    m.subject = Str(s, "subject");
    m.date = Str(s, "date");
    m.time = Str(s, "time");
    m.text = HostText(Str(s, "text"));
    m.isPrivate = Yes(s, "private", false);
    m.refer = Int(s, "refer", 0);
    d->messages.push_back(m);
  } else if (k == "filearea") {
    d->fileAreas.push_back(
        {Int(s, "conference", 0), Int(s, "number", 0), Str(s, "name"), Str(s, "folder")});
  } else if (k == "file") {
    d->files.push_back({Str(s, "area"), Str(s, "name"), Str(s, "date"), Str(s, "description"),
                        Str(s, "password"), Int(s, "security", 0)});
  } else if (k == "bulletin") {
    d->bulletins.push_back(
        {Int(s, "conference", 0), Int(s, "number", 0), Str(s, "title"), HostText(Str(s, "text"))});
  } else if (k == "door") {
    d->doors.push_back({Int(s, "conference", 0), Str(s, "name"), Str(s, "description"),
                        Str(s, "password"), HostText(Str(s, "screen")), Int(s, "closed", 0) != 0});
  } else if (k == "node") {
    d->nodes.push_back({Int(s, "number", 0), Str(s, "status"), Str(s, "user")});
  } else if (k == "script") {
    d->scripts.push_back({Int(s, "number", 0), Str(s, "title"), Lines(Str(s, "questions"))});
  }
}

}  // namespace

// Compares without regard to case, byte by byte. The casts matter because toupper is undefined for
// negative char values.
bool BbsSameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Sections go into `out` as they complete, so after a failure it still holds those before the bad
// one. `why` may be null.
bool BbsDataParse(const std::string& text, BbsData* out, std::string* why) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  Section current;
  bool open = false;
  auto fail = [&](const char* what) {
    if (why) *why = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    // A # starts a comment only at the beginning of a line; later in a value it is kept.
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      if (t.back() != ']' || t.size() < 3) return fail("a section needs [kind]");
      // The previous section must be built before `current` is replaced, or its fields would be
      // lost.
      if (open) Build(current, out);
      current = Section{t.substr(1, t.size() - 2), {}};
      open = true;
      continue;
    }
    if (!open) return fail("a field before the first section");
    // The first = splits the line, so "a = b=c" gives key "a" and value "b=c". This test precedes
    // the colon test, so a line with both is a plain field.
    size_t eq = t.find('=');
    if (eq != std::string::npos) {
      current.fields[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    } else if (t.back() == ':') {
      std::string key = Trim(t.substr(0, t.size() - 1));
      std::string block;
      bool closed = false;
      // Block lines are kept untrimmed, and # or [ has no special meaning in them. Only a line of
      // exactly "." ends the block; the inner loop counts lines too, so error numbers stay right.
      while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == ".") {
          closed = true;
          break;
        }
        block += line + "\n";
      }
      if (!closed) return fail("a text block without its closing \".\"");
      current.fields[key] = block;
    } else {
      return fail("expected \"key = value\" or \"key:\"");
    }
  }
  // No header follows the last section, so it is built here.
  if (open) Build(current, out);
  return true;
}

std::string BbsDataDefaultFolder() {
  const char* env = std::getenv("VANTREL_HOSTSIM_DATA");
  // The variable names the data folder itself; "/demo-bbs" isn't added to it.
  if (env && *env) return env;
#ifdef VANTREL_DATA_DIR
  const char* buildData = VANTREL_DATA_DIR;
#else
  const char* buildData = "data";
#endif
  const std::string shipped = vt::DataFolderFind("demo-bbs/bbs.txt", buildData);
  // Found nowhere: the build's folder, which the load's message then names.
  return (shipped.empty() ? std::string(buildData) : shipped) + "/demo-bbs";
}

bool BbsDataLoad(const std::string& folder, BbsData* out, std::string* why) {
  std::string dir = folder.empty() ? BbsDataDefaultFolder() : folder;
  std::ifstream in(dir + "/bbs.txt", std::ios::binary);
  if (!in) {
    if (why) *why = "cannot read " + dir + "/bbs.txt";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // FindFile builds its paths from this folder.
  out->folder = dir;
  std::string reason;
  if (!BbsDataParse(ss.str(), out, &reason)) {
    if (why) *why = dir + "/bbs.txt: " + reason;
    return false;
  }
  const char* uploads = std::getenv("VANTREL_HOSTSIM_UPLOADS");
  if (uploads && *uploads) {
    out->uploadFolder = uploads;
  } else {
    // The environment variable wins and is taken as given. Otherwise a relative folder is placed
    // under the data folder, so "uploads" becomes dir + "/uploads", and one starting with / stays
    // as it is.
    if (out->uploadFolder.empty()) out->uploadFolder = "uploads";
    if (out->uploadFolder[0] != '/') out->uploadFolder = dir + "/" + out->uploadFolder;
  }
  return true;
}

// The lock lets threads call this at once with a single load. A failed load is reported and its
// data kept all the same, so the result is never null and no retry follows.
std::shared_ptr<const BbsData> BbsDataShared() {
  static std::mutex lock;
  static std::shared_ptr<const BbsData> shared;
  std::lock_guard<std::mutex> hold(lock);
  if (!shared) {
    auto data = std::make_shared<BbsData>();
    std::string why;
    if (!BbsDataLoad("", data.get(), &why)) std::fprintf(stderr, "orvalis-sim: %s\n", why.c_str());
    shared = data;
  }
  return shared;
}

// The first match wins. The pointer stays valid only while the BbsData lives and its users vector
// isn't changed.
const BbsUser* BbsData::FindUser(const std::string& f, const std::string& l) const {
  for (const auto& u : users)
    if (BbsSameText(u.first, f) && BbsSameText(u.last, l)) return &u;
  return nullptr;
}

const BbsConference* BbsData::FindConference(int n) const {
  for (const auto& c : conferences)
    if (c.number == n) return &c;
  return nullptr;
}

const BbsFile* BbsData::FindFile(const std::string& name, std::string* path) const {
  for (const auto& f : files) {
    if (!BbsSameText(f.name, name)) continue;
    // A file may give its area by folder or by name: with an area named "Games" in folder "g1",
    // "Games" leads to "/files/g1/". If no area matches, the text itself serves as the folder; if
    // several do, the last one counts.
    std::string area = f.area;
    for (const auto& a : fileAreas)
      if (BbsSameText(a.folder, f.area) || BbsSameText(a.name, f.area)) area = a.folder;
    // The path is only put together; whether the file exists isn't checked here.
    if (path) *path = folder + "/files/" + area + "/" + f.name;
    return &f;
  }
  return nullptr;
}

const BbsDoor* BbsData::FindDoor(const std::string& name) const {
  for (const auto& d : doors)
    if (BbsSameText(d.name, name)) return &d;
  return nullptr;
}

}  // namespace hostsim
