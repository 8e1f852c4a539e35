/*
 * Covers buffered reading and writing, replacement files, and the way from a failed call through
 * quiet retries to a report. Reports stands in for the user: it stores each report and gives the
 * answer that the test has set. The fixture runs on a test clock that advances by itself, so retry
 * waits cost no real time. Error codes, the retry limit and the abort flag are globals, and a test
 * that changes one the fixture does not reset has to restore it.
 */
#include "services/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/dos/Dos.h"
#include "services/FileRetry.h"
#include "support/TempDir.h"

namespace {

// Records every report; answers Esc (cancel) unless told to let the retry run, and may
// run an action (e.g. free a lock) while the report is up.
struct Reports {
  // Static because the presenter is a plain function without an object; SetUp clears all three
  // before each test.
  static inline std::vector<FileReport> seen;
  static inline bool cancel = true;
  static inline std::function<void()> during;
  static bool Present(const FileReport& r) {
    seen.push_back(r);
    // Runs before the answer is given, so whatever it frees is already free when the retry comes.
    if (during) during();
    return cancel;
  }
};

// Starts with a clean report list, Esc as the answer and a limit too high to be reached, so only
// the limit test sees a forced abort.
class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::ClockUseTestClock(0);
    vt::ClockSetAutoAdvance(true);
    Reports::seen.clear();
    Reports::cancel = true;
    Reports::during = nullptr;
    FileSetReportPresenter(&Reports::Present);
    FileRetryLimit = 0xFFFF;
    FileAbortRequested = false;
  }
  void TearDown() override {
    FileSetReportPresenter(nullptr);
    vt::ClockSetAutoAdvance(false);
    vt::ClockUseRealClock();
  }
  TempDir dir;
};

// Ends at 0 or -1, so the end of the file and an error look alike. Chunks of 300 do not divide the
// 2048-byte buffer: the seventh read starts at 1800 and crosses its edge.
std::string Slurp(BufferedFile* f) {
  std::string all;
  char chunk[300];
  int n;
  while ((n = FileRead(chunk, sizeof chunk, f)) > 0) all.append(chunk, static_cast<size_t>(n));
  return all;
}

}  // namespace

// Asking for 2048 bytes of a 100-byte file succeeds with 100. Code 40 remains in FileLastError but
// raises no report; the end shows as the flag and as -1 from the next read.
TEST_F(FileLayer, ReadingAShortFileReturnsItThenMinusOne) {
  TempDir::Write("HUNDRED.DAT", std::string(100, 'h'));
  BufferedFile f;
  ASSERT_EQ(FileOpen("HUNDRED.DAT", FileModeRead | FileShareDenyNone, &f), 0);
  EXPECT_EQ(f.bufferSize, 2048);
  char buffer[2048];
  EXPECT_EQ(FileRead(buffer, 2048, &f), 100);
  EXPECT_EQ(FileLastError.code, 40);  // a short raw read is accepted as the end
  EXPECT_TRUE(f.flags & FileFlagEof);
  EXPECT_EQ(FileRead(buffer, 2048, &f), -1);
  EXPECT_EQ(FileClose(&f), 0);
  EXPECT_TRUE(Reports::seen.empty());
}

// 10000 bytes take four full buffers (8192) and a part of 1808. The step of 7 runs through all 256
// byte values, so zero bytes and Ctrl-Z must pass as data.
TEST_F(FileLayer, LargeFilesArriveWholeInPieces) {
  std::string data;
  for (int i = 0; i < 10000; ++i) data += static_cast<char>(i * 7);
  TempDir::Write("BIG.DAT", data);
  BufferedFile f;
  ASSERT_EQ(FileOpen("BIG.DAT", FileModeRead, &f), 0);
  EXPECT_EQ(Slurp(&f), data);
  FileClose(&f);
}

TEST_F(FileLayer, MissingFileIsReportedAndGivesMinusOne) {
  BufferedFile f;
  EXPECT_EQ(FileOpen("MISSING.DAT", FileModeRead | FileShareDenyNone, &f), -1);
  ASSERT_EQ(Reports::seen.size(), 1u);
  const FileReport& r = Reports::seen[0];
  EXPECT_FALSE(r.automaticRetry);
  FileReportLines lines = FileReportFormat(r);
  EXPECT_EQ(lines.error, "(2:3) Error Opening File - File not found");
  EXPECT_EQ(lines.fileName, "MISSING.DAT");
  EXPECT_EQ(lines.prompt, "press any key to continue");
  // The error line is the longest, at 41 characters, and the frame adds 4.
  EXPECT_EQ(lines.width, 41 + 4);
}

// Without FileModeCreate an existing file is written over from its start, so two bytes change and
// eight stay. With it the file is emptied on opening, even when nothing is written.
TEST_F(FileLayer, WriteCreatesAMissingFileAndKeepsAnExistingOne) {
  BufferedFile f;
  ASSERT_EQ(FileOpen("NEW.DAT", FileModeWrite | FileShareDenyNone, &f), 0);
  ASSERT_EQ(FileWrite("new", 3, &f), 0);
  EXPECT_EQ(FileClose(&f), 0);
  EXPECT_EQ(TempDir::Read("NEW.DAT"), "new");

  TempDir::Write("OLD.DAT", "0123456789");
  ASSERT_EQ(FileOpen("OLD.DAT", FileModeWrite | FileShareDenyNone, &f), 0);
  ASSERT_EQ(FileWrite("ab", 2, &f), 0);
  FileClose(&f);
  EXPECT_EQ(TempDir::Read("OLD.DAT"), "ab23456789");

  ASSERT_EQ(FileOpen("OLD.DAT", FileModeWrite | FileModeCreate, &f), 0);
  FileClose(&f);
  EXPECT_EQ(TempDir::Read("OLD.DAT"), "");
  EXPECT_TRUE(Reports::seen.empty());
}

// Appending starts at the first of the trailing Ctrl-Z bytes, offset 10. Three of the 300 are
// overwritten, so the size stays 10 + 300 = 310.
TEST_F(FileLayer, AppendWritesOverTrailingCtrlZ) {
  TempDir::Write("LOG.TXT", "line one\r\n" + std::string(300, '\x1A'));
  BufferedFile f;
  ASSERT_EQ(FileOpen("LOG.TXT", FileModeWrite | FileModeAppend, &f), 0);
  ASSERT_EQ(FileWrite("two", 3, &f), 0);
  FileClose(&f);
  std::string after = TempDir::Read("LOG.TXT");
  EXPECT_EQ(after.substr(0, 13), "line one\r\ntwo");
  EXPECT_EQ(after.size(), 310u);  // the rest of the Ctrl-Z region stays behind

  ASSERT_EQ(FileOpen("FRESH.TXT", FileModeWrite | FileModeAppend, &f), 0);
  FileWrite("x", 1, &f);
  FileClose(&f);
  EXPECT_EQ(TempDir::Read("FRESH.TXT"), "x");
}

TEST_F(FileLayer, SeeksInsideAndOutsideTheBufferAndMixedReadWrite) {
  std::string data(5000, '.');
  for (int i = 0; i < 5000; ++i) data[i] = static_cast<char>('a' + i % 26);
  TempDir::Write("MIX.DAT", data);
  BufferedFile f;
  ASSERT_EQ(FileOpen("MIX.DAT", FileModeReadWrite, &f), 0);
  char c;
  ASSERT_EQ(FileRead(&c, 1, &f), 1);
  EXPECT_EQ(FileSeek(10, FileSeekStart, &f), 10);
  ASSERT_EQ(FileRead(&c, 1, &f), 1);
  EXPECT_EQ(c, data[10]);
  // Offset 4000 lies outside the first 2048 bytes, so this seek needs a new read, while offset 10
  // above was already in the buffer.
  EXPECT_EQ(FileSeek(4000, FileSeekStart, &f), 4000);
  ASSERT_EQ(FileRead(&c, 1, &f), 1);
  EXPECT_EQ(c, data[4000]);
  EXPECT_EQ(FileSeek(-1, FileSeekEnd, &f), 4999);
  // Writing after a read lands where the reading stopped, not after the read-ahead.
  EXPECT_EQ(FileSeek(20, FileSeekStart, &f), 20);
  // This read moves the position from 20 to 21. "XY" then fills 21 and 22, the next read gives
  // byte 23, and the position ends at 24.
  ASSERT_EQ(FileRead(&c, 1, &f), 1);
  ASSERT_EQ(FileWrite("XY", 2, &f), 0);
  ASSERT_EQ(FileRead(&c, 1, &f), 1);
  EXPECT_EQ(c, data[23]);
  EXPECT_EQ(FileSeek(0, FileSeekCurrent, &f), 24);
  // A position before the start is refused with -1.
  EXPECT_EQ(FileSeek(-100, FileSeekStart, &f), -1);
  FileClose(&f);
  data[21] = 'X';
  data[22] = 'Y';
  EXPECT_EQ(TempDir::Read("MIX.DAT"), data);
}

TEST_F(FileLayer, ReplacementReachesTheTargetOnlyOnClose) {
  TempDir::Write("BOOK.DAT", "old");
  BufferedFile f;
  ASSERT_EQ(FileOpen("BOOK.DAT",
                     FileModeWrite | FileModeCreate | FileModeReplace | FileModeOwnerOnly, &f),
            0);
  ASSERT_EQ(FileWrite("new contents", 12, &f), 0);
  // Even a flush leaves the old contents in place: until the close, the new data is in a temporary
  // file.
  ASSERT_EQ(FileFlush(&f), 0);
  EXPECT_EQ(TempDir::Read("BOOK.DAT"), "old");
  EXPECT_EQ(FileClose(&f), 0);
  EXPECT_EQ(TempDir::Read("BOOK.DAT"), "new contents");
  struct stat st {};
  ASSERT_EQ(stat("BOOK.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(FileOpen("BOOK.DAT", FileModeWrite | FileModeCreate | FileModeReplace, &f), 0);
  FileWrite("half", 4, &f);
  // Abandoning drops the new data, so a write that fails halfway leaves the target as it was.
  FileAbandon(&f);
  EXPECT_EQ(TempDir::Read("BOOK.DAT"), "new contents");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left behind
}

TEST_F(FileLayer, DuplicateSharesTheFileAndItsName) {
  TempDir::Write("DUP.DAT", "abcdef");
  BufferedFile f;
  ASSERT_EQ(FileOpen("DUP.DAT", FileModeRead, &f), 0);
  BufferedFile g;
  // The handle to duplicate is passed in through the structure itself, which is why the path can
  // be null; the open then puts the new handle in its place.
  g.handle = f.handle;
  ASSERT_EQ(FileOpen(nullptr, FileModeDuplicate, &g), 0);
  EXPECT_NE(g.handle, f.handle);
  EXPECT_EQ(Slurp(&g), "abcdef");
  FileClose(&g);
  FileClose(&f);
}

TEST_F(FileLayer, WritingAReadOnlyFileIsReportedAsAccessDenied) {
  TempDir::Write("RO.DAT", "x");
  BufferedFile f;
  // It is the read mode of this open that forbids writing, not an attribute of the file.
  ASSERT_EQ(FileOpen("RO.DAT", FileModeRead, &f), 0);
  EXPECT_EQ(FileWrite("y", 1, &f), -1);
  ASSERT_EQ(Reports::seen.size(), 1u);
  EXPECT_EQ(FileReportFormat(Reports::seen[0]).error, "(5:3) Error Writing File - Access denied");
  EXPECT_EQ(Reports::seen[0].fileName, "RO.DAT");
  FileClose(&f);
}

TEST_F(FileLayer, SharingViolationRetriesQuietlyThenReportsWithCountdown) {
  TempDir::Write("LOCKED.DAT", "data");
  int holder = vt::DosOpen("LOCKED.DAT", 2, FileShareDenyAll);
  ASSERT_GE(holder, 0);
  BufferedFile f;
  // Three quiet retries 250 ms apart come before the report: about 750 ms, not a fourth.
  const uint64_t start = vt::ClockMonoTicks();
  uint64_t reportedAt = 0;
  Reports::during = [&] { reportedAt = vt::ClockMonoTicks(); };
  // Esc in the report: the open gives up.
  EXPECT_EQ(FileOpen("LOCKED.DAT", FileModeRead | FileShareDenyNone, &f), -1);
  ASSERT_EQ(Reports::seen.size(), 1u);
  // At about 18.2 ticks a second, 750 ms is 13.65 ticks. A fourth wait would bring it to about 18,
  // beyond the upper bound.
  EXPECT_GE(reportedAt - start, 13u);
  EXPECT_LT(reportedAt - start, 16u);
  EXPECT_TRUE(Reports::seen[0].automaticRetry);
  EXPECT_EQ(FileReportFormat(Reports::seen[0]).error,
            "(32:2) Error Opening File - Sharing violation");

  // Letting the countdown run while the lock goes away: the retry succeeds.
  Reports::seen.clear();
  Reports::cancel = false;
  // The lock goes while the report is up, so the retry after it succeeds and no second report
  // follows.
  Reports::during = [&] { vt::DosClose(holder); };
  ASSERT_EQ(FileOpen("LOCKED.DAT", FileModeRead | FileShareDenyNone, &f), 0);
  EXPECT_EQ(Reports::seen.size(), 1u);
  EXPECT_EQ(Slurp(&f), "data");
  FileClose(&f);
}

// Calls the decision directly with a lock error in place of a real file. The caller keeps the
// attempt counter between calls, and the quiet retries count it up to 3.
TEST_F(FileLayer, RetryDecisionCountsThreeQuietRetriesBeforeTheReport) {
  FileLastError = {33, 10, 2, 2};
  int attempt = 0;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(FileRetryDecision("Reading", "X", &attempt));
    EXPECT_EQ(attempt, i);
    EXPECT_TRUE(Reports::seen.empty());
  }
  EXPECT_FALSE(FileRetryDecision("Reading", "X", &attempt));  // report, Esc
  ASSERT_EQ(Reports::seen.size(), 1u);
  Reports::cancel = false;
  EXPECT_TRUE(FileRetryDecision("Reading", "X", &attempt));  // report, countdown ran out
  EXPECT_EQ(Reports::seen.size(), 2u);
}

TEST_F(FileLayer, CriticalErrorCodeIsTranslated) {
  // Critical error numbers lie 19 below the matching DOS codes, so 2 is reported as 21. The
  // critical values take the place of code 83 and its class.
  FileCriticalCode = 2;  // drive not ready
  FileCriticalClass = 7;
  FileLastError = {83, 13, 4, 2};
  int attempt = 0;
  EXPECT_FALSE(FileRetryDecision("Opening", "A.DAT", &attempt));
  ASSERT_EQ(Reports::seen.size(), 1u);
  EXPECT_EQ(FileReportFormat(Reports::seen[0]).error,
            "(21:7) Error Opening File - Drive not ready");
  // SetUp does not clear these two, so a later test would otherwise have its error translated as
  // well.
  FileCriticalCode = FileCriticalClass = 0;
}

// With a limit of 2, two retries pass and the third decision asks for an abort instead of going
// on.
TEST_F(FileLayer, RetryLimitForcesAnAbort) {
  FileRetryLimit = 2;
  FileLastError = {32, 10, 2, 2};
  int attempt = 0;
  EXPECT_TRUE(FileRetryDecision("Opening", "A", &attempt));
  EXPECT_TRUE(FileRetryDecision("Opening", "A", &attempt));
  EXPECT_FALSE(FileAbortRequested);
  EXPECT_FALSE(FileRetryDecision("Opening", "A", &attempt));
  EXPECT_TRUE(FileAbortRequested);

  FileAbortRequested = false;
  // Access denied normally waits for a key, but under a limit the report counts down by itself.
  // Esc then sets the abort flag at the first attempt.
  FileLastError = {5, 3, 3, 2};
  attempt = 0;
  EXPECT_FALSE(FileRetryDecision("Writing", "A", &attempt));
  EXPECT_TRUE(FileAbortRequested);
  ASSERT_FALSE(Reports::seen.empty());
  EXPECT_TRUE(Reports::seen.back().automaticRetry);
}

// The table samples both sides of the gaps: some codes give an empty text, others "unknown error",
// and the two must not be mixed up.
TEST(FileTexts, ErrorTextsByCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "Error 0"},
               {2, "File not found"},
               {14, ""},
               {32, "Sharing violation"},
               {37, "unknown error"},
               {41, "Insufficient memory for file operation"},
               {45, ""},
               {50, "Network Error"},
               {72, "Network Error"},
               {75, ""},
               {80, "File Exists"},
               {81, ""},
               {83, "Fail on INT 24h"},
               {88, "Network Error"},
               {89, "unknown error"},
               {-1, "unknown error"}};
  for (const Case& c : cases) EXPECT_STREQ(FileErrorText(c.code), c.text) << c.code;
}

TEST(FileTexts, ReportLinesAndCountdown) {
  FileReport r;
  r.code = 32;
  r.action = 2;
  r.operation = "Reading";
  r.fileName = "C/VANTREL.DIR";
  r.automaticRetry = true;
  FileReportLines lines = FileReportFormat(r);
  // Here the prompt is the longest line, with 52 characters against 45 in the error line.
  EXPECT_EQ(lines.width, 52 + 4);
  EXPECT_EQ(lines.prompt, "Automatic retry in 10 seconds.  Press ESC to cancel.");
  // From column 13, the seconds stand at column 32.
  EXPECT_EQ(lines.prompt.substr(32 - 13, 2), "10");
  // A single digit is padded to two places, so the text keeps its length and the seconds can be
  // redrawn in place.
  EXPECT_EQ(FileReportCountdown(9).substr(32 - 13, 2), " 9");
  EXPECT_EQ(FileReportCountdown(0), "Automatic retry in  0 seconds.  Press ESC to cancel.");
  // A long file name sets the width in its turn: 70 + 4 = 74.
  r.fileName = std::string(70, 'n');
  EXPECT_EQ(FileReportFormat(r).width, 74);
}
