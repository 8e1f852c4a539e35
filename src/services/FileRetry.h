// Inside the file layer: the retry decision and its hooks.
#pragma once

#include <string>

// After a failed open, read or write (FileLastError set): true to try again, false to
// give up. `attempt` starts at 0 for each operation.
bool FileRetryDecision(const char* operation, const std::string& name, int* attempt);

// Shows the forced-abort text for its two seconds, then is called with nullptr to take
// it away again; none by default.
using FileAbortNotice = void (*)(const char* text);
void FileSetAbortNotice(FileAbortNotice notice);
