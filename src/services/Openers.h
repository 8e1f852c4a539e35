// The windows of upper layers that lower ones open (the main menu after a hang-up, the
// login after a connect, the terminal after a door), and those one subsystem's window
// opens of a peer's (the terminal's transfers), reached through one table that the
// application fills at start-up, so that no layer includes one above it. Tests may
// replace entries to see which window was asked for.
#pragma once

struct OpenerTable {
  void (*mainMenuOpen)();                           // the program's main menu
  void (*phoneBookOpen)(const char* dialArgument);  // the phone book, maybe dialling
  void (*loginOpen)(bool localMode);                // the login window
  void (*resyncOpen)();                             // resynchronise with a connected host
  void (*terminalOpen)(int mode);                   // the terminal window in a mode
  void (*carrierLostOpen)();                        // the "Carrier has been lost!!" notice
  void (*systemInfoRefresh)();                      // refresh the system information
  void (*transferDownloadOpen)();                   // the terminal's "Download" window
  void (*transferUploadOpen)();                     // the "File allocation" dialog
  void (*terminalReturn)();                         // the terminal back after a transfer
};

// Empty until the application installs its openers.
extern OpenerTable Openers;
