// What the door window and the page window do on each prompt the host sends them:
// pure decisions on the window's flags, so the windows only carry them out. The "more?"
// question and the bare-CR prompt are answered by the dialogue engine and never come here.
#pragma once

#include <cstdint>

// The door window's flags that the prompts read and change.
struct DoorFlags {
  bool openPending = false;  // the name goes to the host at its next main prompt
  bool closeAfter = false;   // close at the next main prompt
  bool unavailable = false;  // the host refused the door
};

enum class DoorAction {
  Drop,         // the line is emptied, nothing else
  AnswerCr,     // CR (the host's "which door?" answered with none)
  Refused,      // "M" typed; the refusal is shown at the main prompt
  NoDoors,      // "No doors are available!" in place of the entry
  SendName,     // "OPEN name" typed
  ShowRefusal,  // "Selected door is not available!" in place of the entry
  Close,        // the window closes
  Idle,         // the host is at its main prompt: nothing more to read
  Sorry,        // "Sorry!"
  AskPassword,  // the password window opens
  Loading,      // the door is loading: the terminal opens at close
  Unexpected,   // the unexpected-prompt notice
};

struct DoorReaction {
  DoorAction action;
  bool done;  // the window stops reading the line
};

DoorReaction DoorReact(uint16_t prompt, DoorFlags& flags);

// The page window's flag and its answers.
struct PageFlags {
  bool sysopAway = false;
};

enum class PageAction {
  Ignore,        // any other frame: the line is emptied
  Started,       // the countdown starts
  Away,          // the sysop is not there: told at the main prompt
  Answered,      // the sysop answers: the terminal opens at close
  NotAvailable,  // "Sysop not available for chat!"
  Close,         // the page is over
  Sorry,         // "Sorry!"
  NoComment,     // "N" to the offer of a comment, its CR owed
};

struct PageReaction {
  PageAction action;
  bool done;
};

PageReaction PageReact(uint16_t prompt, PageFlags& flags);
