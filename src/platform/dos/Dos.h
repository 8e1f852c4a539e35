// The DOS services the program needs, on POSIX: handles are file descriptors, sharing
// modes are advisory locks, failures carry DOS extended error codes derived from errno,
// and the printer devices "LPT1:".."LPT3:" go to a configurable command or device.
//
// Every call returns -1 (or false) on failure and leaves the error in DosLastError().
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

// DOS extended error information (function 59h).
struct DosError {
  int code = 0;
  int errorClass = 0;
  int action = 0;  // 1 retry, 2 delayed retry, 3 ask the user, 4 abort, 5 abort now,
                   // 6 ignore, 7 retry after the user intervened
  int locus = 0;   // 1 unknown, 2 block device, 4 serial device, 5 memory
};

DosError DosErrorFromErrno(int error);
const DosError& DosLastError();
void DosSetLastError(const DosError& error);

// Access 0 read, 1 write, 2 read and write; sharing as the DOS bits 0x00-0x40.
// A lock conflict fails with 32 (sharing violation, delayed retry).
int DosOpen(const char* path, int access, int sharing);
// Creates or truncates; `ownerOnly` creates it 0600 instead of 0644.
int DosCreate(const char* path, bool ownerOnly = false);
// Creates a new file; fails with 80 ("File Exists") when there is one.
int DosCreateNew(const char* path, bool ownerOnly = false);
ssize_t DosRead(int handle, void* destination, size_t n);
ssize_t DosWrite(int handle, const void* source, size_t n);
// Origin 0 start, 1 current, 2 end; the new position or -1.
int64_t DosSeek(int handle, int64_t offset, int origin);
int DosClose(int handle);
int DosCommit(int handle);
int DosDuplicate(int handle);
int DosDelete(const char* path);
int DosRename(const char* from, const char* to);
bool DosFileExists(const char* path);
bool DosIsDirectory(const char* path);

// File attributes as DOS reports them.
constexpr uint8_t DosAttrReadOnly = 0x01;
constexpr uint8_t DosAttrHidden = 0x02;
constexpr uint8_t DosAttrDirectory = 0x10;
constexpr uint8_t DosAttrArchive = 0x20;

struct DosFindData {
  std::string name;
  uint8_t attributes = 0;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since the epoch
  // Search state: the matching names not yet returned, in name order.
  std::string directory;
  std::vector<std::string> pending;
  size_t next = 0;
  uint8_t wanted = 0;
};

// Finds the first entry of `pathPattern` (a directory part and a file pattern such as
// "*.ICO", matched without regard to case; "*.*" matches every name). Directories and
// hidden (dot) entries appear only when `attributes` asks for them. 0, or -1 with 18
// ("No more files") when nothing is left.
int DosFindFirst(const char* pathPattern, uint8_t attributes, DosFindData* data);
int DosFindNext(DosFindData* data);
void DosFindClose(DosFindData* data);
// DOS-style pattern match without regard to case ("*.*" matches every name).
bool DosMatchPattern(const char* pattern, const char* name);

// The current directory with a trailing "/".
std::string DosCurrentDirectory();
int DosChangeDirectory(const char* path);

// "LPT1:".."LPT3:" (also without the colon, any case, and "PRN" for LPT1): the device
// number 1-3, else 0.
int DosPrinterNumber(const char* path);
// Where printer n goes: $VANTREL_LPTn; a value starting with "/" is a device or file
// (appended to), anything else a shell command fed on its standard input. Unset: "lpr".
std::string DosPrinterTarget(int n);

}  // namespace vt
