// The file layer's error texts, its report lines and the retry decision.
#include <algorithm>
#include <cstdio>

#include "platform/clock/Clock.h"
#include "serial/Timers.h"
#include "services/File.h"
#include "services/FileRetry.h"

// Each failure leaves its code and action here. FileRetryDecision decides from them and may
// rewrite both, and Report copies them into the box, so the record must describe the current
// failure before the decision is asked for.
FileErrorState FileLastError;
uint16_t FileRetryLimit = 0xFFFF;
bool FileAbortRequested = false;
uint8_t FileCriticalCode = 0;
uint8_t FileCriticalClass = 0;

namespace {

// The position is the error code, so an entry added in the middle would shift the text of every
// later code. The last three stand at 39, 40 and 41, the layer's own codes.
const char* const kTexts[] = {
    "Error 0",
    "Invalid function number",
    "File not found",
    "Path not found",
    "Too many open files",
    "Access denied",
    "Bad file number",
    "Memory arena trashed",
    "Not enough memory",
    "Invalid memory block address",
    "Invalid environment",
    "Invalid format",
    "Invalid access code",
    "Invalid data",
    "",
    "Invalid drive",
    "Attempted to remove current directory",
    "Not same device",
    "No more files",
    "Write protect fault",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "CRC error",
    "Bad request",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
    "Sharing violation",
    "Lock violation",
    "Invalid disk change",
    "FCB unavailable",
    "Sharing buffer overflow",
    "unknown error",
    "Unable to complete file operation",
    "Possible disk full condition",
    "Possible read past eof",
    "Insufficient memory for file operation",
};

// Without a display the report goes to standard error and the layer gives up at once.
bool StandardErrorPresenter(const FileReport& report) {
  FileReportLines lines = FileReportFormat(report);
  fprintf(stderr, "%s\n%s\n", lines.error.c_str(), lines.fileName.c_str());
  return true;
}

// Never null, because FileSetReportPresenter puts the default back for a null argument; Report
// calls it without a check. The abort notice may be null, so ForcedAbort tests it before each
// call.
FileReportPresenter presenter = StandardErrorPresenter;
FileAbortNotice abortNotice = nullptr;

bool Report(const char* operation, const std::string& name, bool automatic) {
  FileReport report;
  report.code = FileLastError.code;
  report.action = FileLastError.action;
  report.operation = operation;
  report.fileName = name;
  report.automaticRetry = automatic;
  return presenter(report);
}

// Always returns false, so the retry decision can pass the result straight on as "give up". The
// flag is set only after the notice has been taken away.
bool ForcedAbort() {
  if (abortNotice != nullptr) {
    abortNotice("An error has occured.  The /RETRY:## parameter has forced an abort!");
  }
  uint64_t until = vt::ClockMonoTicks() + 36;  // two seconds
  vt::ClockWaitUntil(until, [] { return false; });
  if (abortNotice != nullptr) abortNotice(nullptr);
  FileAbortRequested = true;
  return false;
}

}  // namespace

const char* FileErrorText(int code) {
  if (code < 0 || code > 88) return "unknown error";
  // The table answers 0 to 41 and the rest falls through: 60 gives "Network Error", 45 an empty
  // text. The open-ended test for 84 and up is bounded by the 88 check above.
  if (code < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[code];
  if ((code >= 50 && code <= 72) || code >= 84) return "Network Error";
  switch (code) {
    case 80:
      return "File Exists";
    case 82:
      return "Cannot make directory entry";
    case 83:
      return "Fail on INT 24h";
    default:
      return "";
  }
}

FileReportLines FileReportFormat(const FileReport& report) {
  FileReportLines lines;
  char text[256];
  snprintf(text, sizeof text, "(%d:%d) Error %s File - %s", report.code, report.action,
           report.operation.c_str(), FileErrorText(report.code));
  lines.error = text;
  lines.fileName = report.fileName;
  lines.prompt = report.automaticRetry ? FileReportCountdown(10) : "press any key to continue";
  int longest = static_cast<int>(std::max(lines.error.size(), lines.fileName.size()));
  // 52 and 25 are the lengths of the countdown and the key line, so the prompt fits even when the
  // other lines are short. A longest line of 40 gives 56 with a countdown and 44 without.
  lines.width = std::max(longest, report.automaticRetry ? 52 : 25) + 4;
  return lines;
}

std::string FileReportCountdown(int seconds) {
  char text[64];
  // The padded number keeps the line at 52 characters when 10 becomes 9, so the centred text does
  // not shift.
  snprintf(text, sizeof text, "Automatic retry in %2d seconds.  Press ESC to cancel.", seconds);
  return text;
}

void FileSetReportPresenter(FileReportPresenter next) {
  presenter = next != nullptr ? next : StandardErrorPresenter;
}

void FileSetAbortNotice(FileAbortNotice notice) {
  abortNotice = notice;
}

bool FileRetryDecision(const char* operation, const std::string& name, int* attempt) {
  // This comes before the action is tested because it replaces the action too. With a critical
  // code of 2 the error becomes 21, "Drive not ready".
  if (FileLastError.code == 83) {
    FileLastError.code = 19 + FileCriticalCode;
    FileLastError.action = FileCriticalClass;
  }
  const bool retryable = FileLastError.action == 1 || FileLastError.action == 2;
  if (retryable) {
    ++*attempt;
    // The limit is tested before the quiet retries, so a limit of 2 aborts on the third failure
    // without a report. With a limit of 5, failures 1 to 3 retry quietly, 4 and 5 report, and 6
    // aborts.
    if (FileRetryLimit != 0xFFFF && *attempt > FileRetryLimit) return ForcedAbort();
    if (*attempt < 4) {
      Delay(25);
      return true;
    }
    // The presenter returns true for a cancel, hence the negation: a countdown that runs out means
    // another try.
    return !Report(operation, name, true);
  }
  if (FileRetryLimit != 0xFFFF) {
    // With a limit set, the report uses the countdown rather than waiting for a key, so an absent
    // user cannot hold it up. Its answer is ignored, since the abort follows either way.
    Report(operation, name, true);
    return ForcedAbort();
  }
  Report(operation, name, false);
  return false;
}
