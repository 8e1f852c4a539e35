// The choice window of a listing: "File Directories" (which directories to list) and
// its twin "Bulletin Listing" (which bulletins to read). It learns the count of the
// current conference from the host once (kept in "SYSINFO.$$$"), checks the entry and
// opens the listing's capture with the command built from it.
//
// Bounds: the count is awaited as every host dialogue waits (HostDialogue): a host
// silent for a minute is offered to be hung up, and the entries are taken without the
// count check meanwhile.
#pragma once

#include <string>

#include "hostinfo/ListingCommands.h"
#include "session/HostQueries.h"

namespace ui {
class Window;
}

struct ListingChoiceKind {
  int slot;
  const char* title;
  const char* line1;
  const char* line2;         // may be empty
  const char* promptFormat;  // "Enter directories to list (1-%d): "
  const char* countCommand;  // "F" or "B"
  uint16_t countPrompt1, countPrompt2;
  uint16_t nonePrompt;  // no directories / bulletins in this conference
  const char* noneText;
  ConferenceCount which;
  EntryKind entry;
  const char* invalidTitle;
  const char* invalidLine1;
  const char* invalidLine2;
  int errorSlot;
  const char* errorLine;
  int menuType;  // the host menu of the "~Menu" button
  // Opens the capture of the listing with the command.
  void (*captureOpen)(const std::string& command);
};

extern const ListingChoiceKind kFileDirectoriesKind;
extern const ListingChoiceKind kBulletinListingKind;

// Opens the window with the command prefix ("F", "Z MODEM", "B"...) and starts it.
ui::Window* ListingChoiceOpen(const ListingChoiceKind& kind, const std::string& prefix);
