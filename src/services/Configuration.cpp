// "VANTREL.CFG": load, save and the built-in defaults.
#include "services/Configuration.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos/Dos.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/SettingsChecks.h"

Configuration Config;

namespace {

constexpr const char* kFileName = kConfigFileName;

// What the last damaged load found, until the notice has told the user.
struct Damage {
  bool pending = false;
  std::string why;
  std::string keptAs;  // empty when the file could not be renamed
} damage;

template <size_t N>
void Put(char (&field)[N], const char* text) {
  strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

// A field of width w holds w - 1 characters; a file without the terminator is cut there.
template <size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

void TerminateTexts(Configuration& c) {
  Terminate(c.programDir);
  Terminate(c.downloadDir);
  Terminate(c.uploadDir);
  Terminate(c.workDir);
  Terminate(c.iconDir);
  Terminate(c.initString);
  Terminate(c.connectString);
  Terminate(c.recycleString1);
  Terminate(c.recycleString2);
  Terminate(c.recycleString3);
  Terminate(c.recycleString4);
  Terminate(c.abortString);
  Terminate(c.hangupString);
  Terminate(c.dialPrefix);
  Terminate(c.dialSuffix);
  Terminate(c.mnpOnString);
  Terminate(c.mnpOffString);
  Terminate(c.busyString);
  Terminate(c.defaultBaudText);
}

bool Taken(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0;
}

// Renames the damaged file to "VANTREL.CFG.damaged" (".damaged.1", ... when that is
// taken), so that the next save cannot overwrite what the user may still want.
std::string KeepAside() {
  for (int n = 0; n < 1000; ++n) {
    std::string name = std::string(kFileName) + ".damaged";
    if (n > 0) name += "." + std::to_string(n);
    if (Taken(name)) continue;
    return vt::DosRename(kFileName, name.c_str()) == 0 ? name : std::string();
  }
  return std::string();
}

ConfigStatus Damaged(std::string why) {
  damage = {true, std::move(why), KeepAside()};
  ConfigDefaults();
  return ConfigStatus::Damaged;
}

}  // namespace

ConfigStatus ConfigLoad() {
  if (!FileExists(kFileName)) return ConfigStatus::Absent;
  BufferedFile file;
  if (FileOpen(kFileName, FileModeRead | FileShareDenyWrite, &file) != 0) {
    // Unreadable counts as absent: the caller then starts from the defaults instead of
    // running on all-zero settings.
    ShowFileError(ErrorKindOpen, kFileName);
    return ConfigStatus::Absent;
  }
  // One byte more than the record tells a long file from a whole one.
  uint8_t bytes[sizeof(Configuration) + 1];
  const int got = FileRead(bytes, sizeof bytes, &file);
  const bool readToEnd = (file.flags & FileFlagEof) != 0 || got == static_cast<int>(sizeof bytes);
  FileClose(&file);
  // A failed read has been reported; the file itself may be sound.
  if (!readToEnd) return ConfigStatus::Absent;
  if (got != static_cast<int>(sizeof(Configuration))) {
    return Damaged(got <= 0 ? "it is empty" : "it has the wrong size");
  }
  Configuration loaded;
  memcpy(&loaded, bytes, sizeof loaded);
  TerminateTexts(loaded);
  std::string what;
  if (!ConfigurationValid(loaded, &what)) return Damaged("bad " + what);
  Config = loaded;
  return ConfigStatus::Present;
}

void ConfigDamageNoticeShow() {
  if (!damage.pending) return;
  damage.pending = false;
  std::string first = std::string(kFileName) + " is damaged (" + damage.why + ").";
  std::string second = damage.keptAs.empty()
                           ? "The defaults are used; it could not be kept aside."
                           : "The defaults are used; it was kept as " + damage.keptAs + ".";
  int width = static_cast<int>(std::max(first.size(), second.size())) + 4;
  ShowNotice(width, "Damaged Settings", first.c_str(), second.c_str());
}

bool ConfigSave() {
  BufferedFile file;
  if (FileOpen(kFileName, FileModeWrite | FileModeCreate | FileModeReplace, &file) != 0) {
    ShowFileError(ErrorKindOpen, kFileName);
    return false;
  }
  if (FileWrite(&Config, sizeof Config, &file) != 0) {
    FileAbandon(&file);
    return false;
  }
  return FileClose(&file) == 0;
}

void ConfigDefaults() {
  memset(&Config, 0, sizeof Config);
  Config.portSpeed = 9600;
  Config.portDataBits = 8;
  Config.portBase = 0x3F8;
  Config.portNumber = 1;
  Config.portIrq = 4;
  // The record holds 70 characters; a deeper current directory is named relatively.
  std::string here = vt::DosCurrentDirectory();
  if (here.size() >= sizeof Config.programDir) here = "./";
  Put(Config.programDir, here.c_str());
  Put(Config.downloadDir, here.c_str());
  Put(Config.uploadDir, here.c_str());
  Put(Config.workDir, here.c_str());
  Put(Config.iconDir, here.c_str());
  Config.spareByte = 25;
  Config.spareWord = 200;
  Put(Config.initString, "ATZ");
  Put(Config.connectString, "CONNECT");
  Put(Config.recycleString1, "NO DIAL TONE");
  Put(Config.recycleString2, "NO CARRIER");
  Put(Config.recycleString3, "NO ANSWER");
  Put(Config.recycleString4, "VOICE");
  Put(Config.abortString, "ERROR");
  Put(Config.hangupString, "DTR");
  Put(Config.dialPrefix, "AT");
  Put(Config.dialSuffix, "DT");
  Put(Config.busyString, "BUSY");
  Config.spareChar = 0x20;
  Config.lockedPort = 1;
  Config.timeoutDelay = 45;
  Config.recycleDelay = 2;
  Config.useCtsRts = 1;
  Put(Config.defaultBaudText, "9600");
  Config.transferType = 0;
}
