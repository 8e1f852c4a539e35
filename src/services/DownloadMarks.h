// The file names picked for download in the host's texts, kept in ascending order
// without doubles, until the download list window takes them over.
#pragma once

#include <string>
#include <vector>

// Adds `name`; returns the line the viewer shows ("NAME marked for download.").
const char* DownloadMarkFile(const char* name);
const std::vector<std::string>& DownloadMarked();
void DownloadMarksClear();
