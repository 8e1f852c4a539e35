// The windows of upper layers that lower ones open (the main menu after a hang-up, the
// login after a connect, the terminal after a door), and those one subsystem's window
// opens of a peer's (the terminal's transfers), reached through one table that the
// application fills at start-up, so that no layer includes one above it. Tests may
// replace entries to see which window was asked for. The table opens windows only: news
// that windows care about goes out through services/Broadcast.h.
#pragma once

#include <functional>
#include <string>

#include "services/Kinds.h"

namespace ui {
class Window;
}
struct CaptureSpec;
struct PolledNotice;

struct OpenerTable {
  void (*mainMenuOpen)();                           // the program's main menu
  void (*phoneBookOpen)(const char* dialArgument);  // the phone book, maybe dialling
  void (*loginOpen)(bool localMode);                // the login window
  void (*resyncOpen)();                             // resynchronise with a connected host
  void (*terminalOpen)(TerminalMode mode);          // the terminal window in a mode
  void (*carrierLostOpen)();                        // the "Carrier has been lost!!" notice
  void (*sorryNoticeOpen)(ui::Window* asker);       // "Sorry!": a refused command
  void (*hostNoticeOpen)(const PolledNotice&);      // what the idle poll found (a warning...)
  // A DOS file name picked in a host text: "Download file?" asks whether it goes on the
  // download list, Yes first when asked. Returns what the viewer tells the user ("").
  const char* (*fileMark)(const char* name, bool yesByDefault);
  void (*downloadListOpen)();  // "Files to download", made the first time
  void (*downloadOpen)();      // " ~Download a file ": the choice menu or "Path allocation"
  // The host windows of subsystem 8 that the host main menu offers.
  void (*fileListingOpen)(char command);  // 'F', 'Z', 'L' or 'N': its first dialog
  void (*bulletinsOpen)();                // "Bulletin Listing"
  void (*newsOpen)();                     // " ~Read news ": the disk copy or a new one
  void (*newsViewerOpen)(long size);      // "System News" over "NEWS.$$$"
  void (*newsCaptureOpen)();              // the news fetched from the host again
  void (*transferDownloadOpen)();         // the terminal's "Download" window
  void (*transferUploadOpen)();           // the "File allocation" dialog
  void (*terminalReturn)();               // the terminal back after a transfer
  // A Zmodem start in the terminal's input: a download (or, `upload`, the offer of one)
  // that reads `fromStart` (the start sequence and what followed) first.
  void (*zmodemAutoStart)(bool upload, const std::string& fromStart);
  void (*uploadListOpen)();      // "Files to upload", or brought forward
  void (*uploadFilesOpen)();     // " ~Upload files ": batch or single
  void (*selectProtocolOpen)();  // "Select Protocol"
  // The messages: "Read Messages", and "Enter message" in a mode (a reply knows the
  // From and Subj it answers).
  void (*messageReadOpen)();
  void (*messageEnterOpen)(MessageEntryMode mode, const char* replyFrom, const char* replySubject);
  // The host's menu of a kind (kConferenceMenu...) for an entry dialog's "~Menu"; a word
  // picked in it goes to `pick`, which returns what the viewer's status line says.
  void (*hostMenuOpen)(int type, std::function<std::string(const std::string& word)> pick);
  // The users' windows: "Find User(s)", "Write User Setting(s)", "Script Selection".
  void (*usersListOpen)();
  void (*userSettingsOpen)();
  void (*scriptSelectionOpen)();
  // A listing capture window with its kilobytes and "~Cancel" (nullptr: slot busy).
  ui::Window* (*hostCaptureOpen)(const CaptureSpec& spec);
  // A host wait went a minute without a byte: the "No answer" offer; `asker` then gets
  // kNoAnswerClosedEvent unless the line was hung up.
  void (*noAnswerOfferOpen)(ui::Window* asker);
  // The password of a stored phone book entry, replaced in the file.
  bool (*phoneBookUpdatePassword)(int slot, const char* password);
  // Doors, the sysop page, node chat, who's online and the statistics.
  void (*doorOpen)();        // "Open a Door"
  void (*pageSysopOpen)();   // "Page Sysop"
  void (*chatMenuOpen)();    // the internode chat menu
  void (*whoOnlineOpen)();   // "Active Users"
  void (*statisticsOpen)();  // "User Statistics"
  void (*hostWindowQuit)();  // a host window's "~Quit": "QUIT" to the host's main prompt
};

// The kinds of the host's menus, each kept as a work file for the session.
constexpr int kConferenceMenu = 0;
constexpr int kDirectoryMenu = 1;
constexpr int kBulletinMenu = 2;
constexpr int kDoorMenu = 3;

// Empty until the application installs its openers.
extern OpenerTable Openers;
