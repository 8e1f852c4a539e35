// Where the program's shipped files are (help, icons, the demo host's data set): the
// folder named by $VANTREL_DATA, then share/vantrel beside the installed program
// (<prefix>/bin/vantrel finds <prefix>/share/vantrel), then the folder a build was made
// from. The first that holds the file asked for wins.
#pragma once

#include <string>

namespace vt {

// The running program's own path (from /proc/self/exe); empty when unknown.
std::string ProgramPath();

// The data folder that holds `probe` (a path relative to it), without a trailing "/";
// empty when none does. `buildData` may be null or empty.
std::string DataFolderFind(const std::string& probe, const char* buildData);
// The same for a program at `programPath`.
std::string DataFolderFindFor(const std::string& programPath, const std::string& probe,
                              const char* buildData);

}  // namespace vt
