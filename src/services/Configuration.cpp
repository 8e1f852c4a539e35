// "VANTREL.CFG": load, save and the built-in defaults.
#include "services/Configuration.h"

#include <cstring>

#include "platform/dos/Dos.h"
#include "services/Dialogs.h"
#include "services/File.h"

Configuration Config;

namespace {

constexpr const char* kFileName = "VANTREL.CFG";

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

}  // namespace

bool ConfigLoad() {
  if (!FileExists(kFileName)) return false;
  BufferedFile file;
  if (FileOpen(kFileName, FileModeRead | FileShareDenyWrite, &file) != 0) {
    // Unreadable counts as absent: the caller then starts from the defaults instead of
    // running on all-zero settings.
    ShowFileError(ErrorKindOpen, kFileName);
    return false;
  }
  // A short file fills what it holds; the rest keeps its previous contents. Bytes past
  // the record are not read.
  FileRead(&Config, sizeof Config, &file);
  FileClose(&file);
  TerminateTexts(Config);
  return true;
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
