// The buffered file layer every file of the program goes through. It remembers each open
// file's name so an error can name it, records the DOS-style error of every failure and
// decides by the error's suggested action whether to retry quietly, retry after a report
// with a countdown the user may cancel, or report and give up. Callers see -1 only after
// the layer has given up (and the user has been told).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// FileOpen mode bits. Bits 0-1 the access, bits 4-6 the sharing mode (an advisory lock:
// deny-all and deny-read are exclusive, the others shared).
constexpr int FileModeRead = 0x00;
constexpr int FileModeWrite = 0x01;
constexpr int FileModeReadWrite = 0x02;
constexpr int FileModeAccessMask = 0x03;
constexpr int FileModeAppend = 0x04;  // open or create, write at the end before any Ctrl-Z
constexpr int FileModeCreate = 0x08;  // create or truncate
constexpr int FileShareCompat = 0x00;
constexpr int FileShareDenyAll = 0x10;
constexpr int FileShareDenyWrite = 0x20;
constexpr int FileShareDenyRead = 0x30;
constexpr int FileShareDenyNone = 0x40;
constexpr int FileShareMask = 0x70;
constexpr int FileModeDuplicate = 0x100;  // duplicate the handle already in the record
// Write everything to a temporary file beside the target; FileClose commits it and renames
// it over the target, so a crash never leaves half a file. Use with FileModeCreate.
constexpr int FileModeReplace = 0x200;
// A file the call creates is readable by its owner only (files holding passwords).
constexpr int FileModeOwnerOnly = 0x400;
// Create a new file only: nothing may stand at the path yet (no file, link or folder), so
// an existing entry is never touched or followed (received files).
constexpr int FileModeCreateNew = 0x800;

// FileSeek origins.
constexpr int FileSeekStart = 0;
constexpr int FileSeekCurrent = 1;
constexpr int FileSeekEnd = 2;

// BufferedFile flags besides the access bits.
constexpr uint8_t FileFlagDirty = 0x40;  // the buffer holds bytes not yet written
constexpr uint8_t FileFlagEof = 0x80;    // the end of the file was reached

// One open file, owned by the caller; lives from FileOpen to FileClose. Not copyable.
struct BufferedFile {
  int handle = -1;
  std::unique_ptr<uint8_t[]> buffer;
  uint16_t bufferSize = 0;  // 2048, halved down to 64 when memory is short
  uint16_t position = 0;    // next byte of the buffer to read or write
  uint16_t fill = 0;        // valid bytes in the buffer when reading
  uint8_t flags = 0;
  int64_t bufferOffset = 0;   // file offset of buffer[0]
  std::string replaceTarget;  // FileModeReplace: the file the temporary replaces
  std::string temporaryPath;  // FileModeReplace: the temporary being written
};

// 0, or -1 after giving up.
int FileOpen(const char* path, int mode, BufferedFile* file);
// Bytes copied; -1 on a failure or at the end of the file with nothing left.
int FileRead(void* destination, int n, BufferedFile* file);
// 0, or -1 after giving up.
int FileWrite(const void* source, int n, BufferedFile* file);
// The new position, or -1.
int64_t FileSeek(int64_t offset, int origin, BufferedFile* file);
// Writes pending bytes and commits them to disk; 0, or -1.
int FileFlush(BufferedFile* file);
// Writes what is pending, releases the buffer, closes the handle (and, for a replacement,
// renames it over its target). 0, or -1 when the pending bytes or the rename failed.
int FileClose(BufferedFile* file);
// Drops a file opened with FileModeReplace without touching its target.
void FileAbandon(BufferedFile* file);

// Deletes the temporaries FileModeReplace left in the current folder for these targets
// when the program was killed during a save ("VANTREL.CFG.a1B2c3"): regular files of
// this user named exactly target, a dot and six letters or digits. Only safe while no
// other copy can be saving here (the folder lock is held). Returns how many went.
int FileRemoveStaleReplacements(const std::vector<std::string>& targets);

// Plain helpers without retries or reports.
bool FileExists(const char* path);
// Deletes the file if it exists; true when it is gone afterwards.
bool FileDelete(const char* path);

// The last failure of the layer: the DOS-style error code, class, locus and suggested
// action (1 retry, 2 delayed retry, 3 ask the user, 4 abort, ...). The layer's own codes:
// 39 a short write, 40 a short read, 41 no memory for a buffer (action 3).
struct FileErrorState {
  int code = 0;
  int errorClass = 0;
  int action = 0;
  int locus = 0;
};
extern FileErrorState FileLastError;

// 0xFFFF: no limit (the program never sets one). With a limit, exhausting it forces an
// abort, which sets FileAbortRequested.
extern uint16_t FileRetryLimit;
extern bool FileAbortRequested;
// Recorded by a critical-error handler; replace code 83 in the retry decision.
extern uint8_t FileCriticalCode;
extern uint8_t FileCriticalClass;

// The error text of a DOS error code ("File not found", ...; above 88 "unknown error").
const char* FileErrorText(int code);

// What the error report box shows. Operation is "Opening", "Reading" or "Writing".
struct FileReport {
  int code = 0;
  int action = 0;
  std::string operation;
  std::string fileName;
  bool automaticRetry = false;  // countdown with Esc, or "press any key to continue"
};
// The report's lines: row 16 "(%d:%d) Error %s File - %s", row 18 the file name, row 20
// the countdown or key line; width is the box's width.
struct FileReportLines {
  std::string error;
  std::string fileName;
  std::string prompt;
  int width = 0;
};
FileReportLines FileReportFormat(const FileReport& report);
// The countdown line with `seconds` left (10 down to 0), as row 20 shows it.
std::string FileReportCountdown(int seconds);

// Shows the report and waits: with automaticRetry, counts 10 seconds down and returns
// true when the user pressed Esc; otherwise waits for any key and returns true. The
// program installs one that draws on the display; tests install their own.
using FileReportPresenter = bool (*)(const FileReport& report);
void FileSetReportPresenter(FileReportPresenter presenter);
