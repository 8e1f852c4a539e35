// The host information windows the rest of the program reaches (through the openers
// table): file directories and their searches, bulletins, news and the host's menus.
#pragma once

#include <functional>
#include <string>

#include "services/Openers.h"

// 'F' the directory choice, 'Z' the text search, 'L' the locate dialog, 'N' the new
// files scan; each leads to "File Directories" and the listing.
void FileListingOpen(char command);
// "Bulletin Listing".
void BulletinsOpen();
// " ~Read news ": the news fetched when no copy is on disk, else "File found on disk!".
void NewsReaderOpen();
// "System News" over the first `size` bytes of "NEWS.$$$" (at most 32766).
void NewsViewerOpen(long size);

// The captures that the choice windows open with their commands.
void FileListingCaptureOpen(const std::string& command);
void BulletinCaptureOpen(const std::string& command);

// The host's menus behind the entry dialogs' "~Menu" button, each kept as a work file
// for the session (the kinds are in services/Openers.h).
// Shows the menu of `type` (fetched from the host the first time); a word picked in it
// goes to `pick`, which returns what the viewer's status line says.
void HostMenuOpen(int type, std::function<std::string(const std::string& word)> pick);
// A conference change: the menus that depend on the conference are fetched again.
void HostMenusDropConferenceOnes();
