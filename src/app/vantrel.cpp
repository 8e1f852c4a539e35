// The program: start-up in its fixed order, the main loop, and shutdown.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOpeners.h"
#include "app/Startup.h"
#include "hostsim/HostSim.h"
#include "platform/dos/DataFolder.h"
#include "platform/dos/Dos.h"
#include "platform/line/VirtualModem.h"
#include "platform/pc/Pc.h"
#include "platform/ui/EventManager.h"
#include "platform/ui/Help.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TerminalDisplay.h"
#include "platform/ui/WindowManager.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/FileReportBox.h"
#include "services/FolderLock.h"
#include "services/Globals.h"
#include "services/OutOfMemory.h"
#include "services/StopSignals.h"
#include "services/WindowRegistry.h"
#include "session/HostWait.h"
#include "terminal/TerminalWindow.h"

#ifndef VANTREL_DATA_DIR
#define VANTREL_DATA_DIR ""
#endif

namespace {

// The kit's objects, released in a fixed order at the end (or, for the display, on any
// early exit so that the terminal is given back in a usable state).
struct Program {
  std::unique_ptr<ui::Display> display;
  std::unique_ptr<ui::EventManager> events;
  std::unique_ptr<ui::WindowManager> windows;
  std::unique_ptr<ui::HelpSystem> help;
};
Program program;

void ReleaseKit() {
  // Windows still open close first: their closing and activation hooks use the kit.
  program.windows.reset();
  ui::KitUninstall();
  program.help.reset();
  program.events.reset();
  program.display.reset();
}

void RestoreTerminal() {
  program.display.reset();
}

void SerialExit(int code, const char* message) {
  ProgramEndingSet(true);
  RestoreTerminal();
  fprintf(stderr, "%s\n", message);
  _exit(code);
}

void PrintUsage() {
  const std::string data = vt::DataFolderFind("VANTREL.HLP", VANTREL_DATA_DIR);
  printf(
      "Usage: vantrel [--home DIR] [/LOCAL] [/DIAL:name] [/TEXT]\n"
      "  --home DIR   work in DIR (made when missing) instead of the current directory;\n"
      "               $VANTREL_HOME does the same\n"
      "  /LOCAL       no modem: the main menu offers a local login\n"
      "  /DIAL:name   dial the phone book entry with that icon title at once\n"
      "  /TEXT        use the text display\n"
      "  --help       show this text\n"
      "  --version    show the version\n"
      "The /options may be written in any case. The files VANTREL.CFG, VANTREL.DIR and\n"
      "VANTREL.PRE live in the home directory; VANTREL.HLP is looked for there, then in\n"
      "the data folder: %s.\n"
      "Devices: VANTREL_DEVICE (a tty path, or \"modem\" for the built-in virtual modem);\n"
      "printers: VANTREL_LPT1..3 (a device path, or a command fed the printout; \"lpr\").\n",
      data.empty() ? "none found (set VANTREL_DATA)" : data.c_str());
}

// "--home DIR", "--home=DIR" or $VANTREL_HOME: the folder the program works in, made
// when missing. The option's words are taken out of `args`. False, with a message, when
// the folder cannot be used; with none given the current folder stays.
bool HomeFolderEnter(std::vector<char*>& args) {
  const char* home = getenv("VANTREL_HOME");
  if (home && !*home) home = nullptr;
  for (size_t i = 1; i < args.size(); ++i) {
    if (strcmp(args[i], "--home") == 0) {
      if (i + 1 >= args.size()) {
        fprintf(stderr, "vantrel: --home needs a folder\n");
        return false;
      }
      home = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      --i;
    } else if (strncmp(args[i], "--home=", 7) == 0) {
      home = args[i] + 7;
      args.erase(args.begin() + static_cast<long>(i));
      --i;
    }
  }
  if (home == nullptr) return true;
  if (mkdir(home, 0777) != 0 && errno != EEXIST) {
    fprintf(stderr, "vantrel: cannot make the home folder %s: %s\n", home, strerror(errno));
    return false;
  }
  // A relative data folder was meant from where the program was started.
  if (const char* data = getenv("VANTREL_DATA"); data && *data && data[0] != '/') {
    if (char* real = realpath(data, nullptr)) {
      setenv("VANTREL_DATA", real, 1);
      free(real);
    }
  }
  if (chdir(home) != 0) {
    fprintf(stderr, "vantrel: cannot work in %s: %s\n", home, strerror(errno));
    return false;
  }
  return true;
}

// --help and --version end the program before anything else starts.
bool HandleInformationOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      PrintUsage();
      return true;
    }
    if (strcmp(argv[i], "--version") == 0) {
      printf("Vantrel Version 1.0 BETA\n");
      return true;
    }
  }
  return false;
}

// Two copies in one folder would overwrite each other's files: the second leaves before
// it touches anything. False when another copy holds the folder.
bool FolderTake() {
  pid_t holder = 0;
  if (FolderLockTake(&holder) != FolderLockResult::HeldByOther) return true;
  std::string folder = vt::DosCurrentDirectory();
  if (holder > 0) {
    fprintf(stderr, "Vantrel is already running in %s (process id %d).\n", folder.c_str(),
            static_cast<int>(holder));
  } else {
    fprintf(stderr, "Vantrel is already running in %s.\n", folder.c_str());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (HandleInformationOptions(argc, argv)) return 0;
  std::vector<char*> args(argv, argv + argc);
  if (!HomeFolderEnter(args)) return 1;
  if (!FolderTake()) return 1;
  StaleTemporariesRemove();
  DialQueueDelete();  // no configuration yet: the current directory
  // Ctrl-C and Ctrl-Break never end the program; the terminal passes Ctrl-C as a key.
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  LocalMode = false;
  CommandLineParse(static_cast<int>(args.size()), args.data());

  std::string why;
  program.display = ui::TerminalDisplay::Open(&why);
  if (!program.display) {
    fprintf(stderr, "vantrel: %s\n", why.c_str());
    return 1;
  }
  atexit(RestoreTerminal);
  SerialSetExitHook(&SerialExit);
  program.events = std::make_unique<ui::EventManager>(*program.display);
  StopSignalsInstall(*program.events);
  // The main thread takes the line's input itself when it sleeps and the device has some
  // (a trickle a FIFO's worth at a time): no trip through the hardware thread on the way
  // to a host window.
  program.events->WatchFd(vt::PcLineFd, vt::PcServeLine, vt::PcLineGatherNanos,
                          vt::PcServeGathered);
  ExitRequested = false;
  WindowRegistryClear();
  OpenersInstall();
  DelayCalibrate();
  DialQueueDelete();
  program.windows = std::make_unique<ui::WindowManager>(*program.display, *program.events);
  ui::KitInstall(program.display.get(), program.events.get(), program.windows.get());
  ScreenMetricsCompute();
  TerminalAnnounceRows();
  HostWaitInstall();
  bool reserved = OutOfMemoryHandlerInstall(ReleaseKit);

  std::string helpFile = HelpFileFind(VANTREL_DATA_DIR);
  if (helpFile.empty()) {
    OutOfMemoryHandlerRelease();
    ReleaseKit();
    printf("%s could not be found.  Exiting to DOS!\n", "VANTREL.HLP");
    return 1;
  }
  program.help = std::make_unique<ui::HelpSystem>();
  program.help->Load(helpFile);
  program.windows->SetHelp(program.help.get());
  if (!reserved) {
    OutOfMemoryHandlerRelease();
    ReleaseKit();
    printf("Not enough memory to install memory error handler.\n");
    return 1;
  }
  program.windows->SetResizeHook([](const ui::ScreenMetrics&) { ScreenMetricsCompute(); });
  FileReportBoxInstall();
  vt::VirtualModemRegisterEndpoint("DEMO", [] { return HostSimConnectInProcess(); });

  StartupOpenFirstWindow(program.display->HasMouse());
  MainLoopRun();
  ProgramShutdown([] {
    OutOfMemoryHandlerRelease();
    ReleaseKit();
  });
  return 0;
}
