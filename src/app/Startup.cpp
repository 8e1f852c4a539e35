// The command line, the way from the opening window to the main menu, and the loop.
#include "app/Startup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/ConfigureWindow.h"
#include "app/MainMenuWindow.h"
#include "phonebook/PhoneBook.h"
#include "platform/dos/DataFolder.h"
#include "platform/dos/Dos.h"
#include "platform/ui/Kit.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostClock.h"
#include "session/HostLink.h"
#include "session/HostQueries.h"
#include "session/HostSession.h"
#include "transfer/TransferIoSerial.h"

namespace {

// Carries the program from its arguments to its end. CommandLineParse sets LocalMode,
// ForceTextMode and DialArgument, which the later steps read, so it has to run first.
// StartupContinue opens the port and leads to a resumed session, the main menu or, when the modem
// stays silent, the configuration. ProgramShutdown raises `ending` before anything is released.
// dialStorage owns the text DialArgument points to.
std::string dialStorage;
bool ending = false;

void ResumeSession() {
  HostSessionReadInfo();  // a failure has been reported; the host is asked anyway
  // What the last run left of its listings goes; the session's record stays with it.
  DeleteWorkFiles();
  HostSessionWriteInfo();
  HostClockConnected();
  Openers.resyncOpen();
}

}  // namespace

void CommandLineParse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    // Upper-cases the caller's argument in place, so "/dial:bob" dials "BOB".
    for (char* p = arg; *p != '\0'; ++p)
      *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    if (strcmp(arg, "/LOCAL") == 0) {
      LocalMode = true;
    } else if (strncmp(arg, "/DIAL:", 6) == 0) {
      dialStorage = arg + 6;
      DialArgument = dialStorage.c_str();
    } else if (strcmp(arg, "/TEXT") == 0) {
      ForceTextMode = true;
    }
  }
}

void StartupOpenFirstWindow(bool hasMouse) {
  if (hasMouse) {
    AboutWindowOpen();
    // A bare "/DIAL:" gives an empty text, not null: it still presses this window, but not the
    // main menu later.
    if (DialArgument != nullptr && WindowRegistry[kAboutSlot] != nullptr) {
      ui::Events().Post(ui::SelectEvent, WindowRegistry[kAboutSlot]);
    }
  } else {
    NoMouseNoticeOpen();
  }
}

void PortOpenConfigured() {
  SerialOpen(Config.portIrq, Config.portBase, Config.portSpeed, Config.portDataBits);
}

void StartupContinue() {
  // A receive cut off by a kill leaves its temporary; the folder is known from here on.
  TransferStaleRemove(Config.downloadDir);
  PortOpenConfigured();
  if (SerialCarrier() && FileExists(kSessionInfoFile)) {
    ResumeSession();
    return;
  }
  // A run that ended without its session's end (a crash, a kill) left its work files,
  // the password in "INFO.$$$" among them.
  DeleteWorkFiles();
  SetBusyPointer(true);
  bool answered = LocalMode;
  if (!LocalMode) {
    std::string command = std::string(Config.initString) + "\r";
    answered = ModemCommand(command.c_str());
  }
  SetBusyPointer(false);
  if (answered) {
    MainMenuWindowOpen();
    if (DialArgument != nullptr && *DialArgument != '\0' &&
        WindowRegistry[kMainMenuSlot] != nullptr) {
      ui::Events().Post(ui::SelectEvent, WindowRegistry[kMainMenuSlot]);
    }
    return;
  }
  SerialClose();
  ConfigureWindowOpen();
  ShowMessage("Error initializing modem!");
}

int MainLoopRun() {
  // The allocator offers no cheap consistency check, so the loop has none.
  return ui::RunMainLoop([] { return ExitRequested; });
}

void ProgramShutdown(const std::function<void()>& release) {
  ending = true;
  SerialClose();  // RTS and DTR down: the line hangs up
  DeleteWorkFiles();
  if (release) release();
  DialQueueDelete();
}

bool ProgramEnding() {
  return ending;
}
void ProgramEndingSet(bool value) {
  ending = value;
}

std::string HelpFileFind(const char* buildData) {
  const char* name = "VANTREL.HLP";
  if (vt::DosFileExists(name)) return name;
  const std::string dir = vt::DataFolderFind(name, buildData);
  return dir.empty() ? "" : dir + "/" + name;
}

void DialQueueDelete() {
  // The names are joined without a separator, so workDir must be empty or end in "/", which the
  // directory window's check adds.
  std::string path = std::string(Config.workDir) + kDialQueueFileName;
  FileDelete(path.c_str());
}

void StaleTemporariesRemove() {
  // The work files are named too: the work directory is the current one by default.
  FileRemoveStaleReplacements({kConfigFileName, kPhoneBookFileName, kPrefixFileName,
                               kDialQueueFileName, kConferenceTableFile});
  FileDelete(kSessionInfoTemporary);
}
