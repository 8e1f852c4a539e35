// The program around a transfer, for the benches: the kit's main loop drawing on a
// terminal (a pty that another process drains), the line watched as the program
// watches it, the program's waits, and the transfer window run in that loop.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/pc/Pc.h"
#include "platform/ui/TerminalDisplay.h"
#include "platform/ui/Ui.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "session/HostWait.h"
#include "transfer/TransferWindow.h"
#include "transfer/ZmodemTransfer.h"

// A terminal for the program: a pty whose far side a child process reads and drops, so
// that the terminal's CPU is not counted as the program's.
struct Terminal {
  int master = -1, slave = -1;
  pid_t drain = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
  std::unique_ptr<ui::TerminalDisplay> display;

  bool Open() {
    winsize ws{30, 100, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    drain = fork();
    if (drain == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);  // a pipe on the run's output must not wait for this process
      dup2(null, 2);
      char buf[65536];
      while (read(master, buf, sizeof buf) > 0) {
      }
      _exit(0);
    }
    in = fdopen(dup(slave), "r");
    out = fdopen(dup(slave), "w");
    display = ui::TerminalDisplay::OpenOn(in, out, "xterm-256color");
    return display != nullptr;
  }
  ~Terminal() {
    display.reset();
    if (in) fclose(in);
    if (out) fclose(out);
    if (slave >= 0) close(slave);
    if (drain > 0) {
      kill(drain, SIGTERM);
      waitpid(drain, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
};

// The kit installed on a Terminal as the program installs it.
struct ProgramKit {
  Terminal terminal;
  std::unique_ptr<ui::EventManager> events;
  std::unique_ptr<ui::WindowManager> windows;

  bool Open() {
    if (!terminal.Open()) return false;
    events = std::make_unique<ui::EventManager>(*terminal.display);
    windows = std::make_unique<ui::WindowManager>(*terminal.display, *events);
    events->WatchFd(vt::PcLineFd, vt::PcServeLine, vt::PcLineGatherNanos,
                    vt::PcServeGathered);  // as the program does
    ui::KitInstall(terminal.display.get(), events.get(), windows.get());
    ScreenMetricsCompute();
    HostWaitInstall();          // the program's waits: input held, Esc heard, the screen kept
    TerminalModeActive = true;  // the transfer menu's path: no host dialogue around it
    return true;
  }
  ~ProgramKit() {
    if (!windows) return;
    windows->CloseAll();
    HostWaitUninstall();
    ui::KitUninstall();
  }
};

// The transfer window in the main loop until it closes; `eachPass` sees it on each pass.
// kind: a block protocol, or kZmodemKind (downloads go to the folder zmodem/ of `near`).
inline void RunTransferWindow(bool download, int kind, const std::string& near,
                              const std::function<void(TransferWindow*)>& eachPass = {}) {
  WindowRegistryClear();
  TransferWindow* w = TransferWindowOpen(download ? "Download" : "Upload", nullptr);
  if (kind == kZmodemKind && download) {
    w->Zmodem().Receive(near + "/zmodem/", "");
  } else if (kind == kZmodemKind) {
    w->Zmodem().Send({near + "/big.bin"});
  } else if (download) {
    w->Engine().Receive(nullptr, kind);
  } else {
    w->Engine().Send((near + "/big.bin").c_str(), kind);
  }
  ui::RunMainLoop([&] {
    if (WindowRegistry[kTransferSlot] == nullptr) return true;
    if (eachPass) eachPass(w);
    return false;
  });
}
