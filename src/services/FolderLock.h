// One copy of the program per folder: the first to start holds a lock on "VANTREL.LCK"
// for its whole run. The kernel drops the lock however the program ends, so a killed copy
// never blocks the next start.
#pragma once

#include <sys/types.h>

constexpr const char kFolderLockFile[] = "VANTREL.LCK";

enum class FolderLockResult {
  Held,         // this copy owns the folder now
  HeldByOther,  // another copy runs here; *holder is its process id (0 when unknown)
  Unavailable,  // the folder offers no lock (read-only, or no lock support): run unguarded
};

// Takes the lock on the current folder; call before the program touches any file there.
FolderLockResult FolderLockTake(pid_t* holder);
