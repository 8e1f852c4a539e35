// Downloads through the host's own command: one file by name ("Path allocation"), or the
// names picked in host texts ("Files to download"), checked one by one with the host and
// then received as one batch. The host's refusals and file passwords have windows here.
#pragma once

#include <string>
#include <vector>

// " ~Download a file ": the download choice menu while the list exists, else
// "Path allocation".
void DownloadFileOpen();
// The download choice menu: "Download ~List", "Download ~Other", "~Cancel".
void DownloadChoiceOpen();
// "Path allocation" in its slot (or the open one brought forward).
void PathAllocationOpen();

// "Files to download": made and shown the first time; afterwards it stays where it is.
void DownloadListOpen();
bool DownloadListExists();
// The names on the list, in its order (none while it does not exist).
std::vector<std::string> DownloadListNames();
// Inserts `name` in ascending text order (a second equal name is a second entry); makes
// the list when there is none.
void DownloadListAdd(const std::string& name);
// Removes the first entry that equals `name`, blanks ignored on both sides and letters
// compared without regard to case (the engine gives received names in upper case).
// Returns its index, or -1.
int DownloadListRemove(const std::string& name);
// An entry's text as the host gets it: every blank taken out.
std::string DownloadEntryName(const std::string& entry);

// "Download file?" for a picked name (the viewers' Openers.fileMark); returns "".
const char* DownloadOfferFile(const char* name, bool yesByDefault);

// The batch check ("Please wait"), started at once when the list has entries.
void BatchCheckOpen();
