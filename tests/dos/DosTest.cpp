/*
 * Checks the DOS-style calls against real files, directories and shell commands, not mocks. File
 * tests build a TempDir first and then use short relative names, so the order matters: the
 * directory must exist before anything is written or opened. A call that fails returns -1 and
 * leaves its reason in DosLastError, which is shared by the calls and so is read straight after
 * the failure. Handles go from open or create through read, write and seek to close, and for
 * printers the close also gives a result.
 */
#include "platform/dos/Dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

using namespace vt;

TEST(DosErrors, ErrnoGivesTheDosCodeAndAction) {
  // The last row is an errno with no entry of its own. It falls back to code 31 like EIO, but with
  // action 4 where EIO has 7, so the fallback can be told from a real EIO.
  struct Case {
    int error, code, action;
  } cases[] = {
      {ENOENT, 2, 3}, {ENOTDIR, 3, 3}, {EMFILE, 4, 4},  {EACCES, 5, 3}, {EPERM, 5, 3},
      {EBADF, 6, 4},  {ENOMEM, 8, 4},  {EROFS, 19, 7},  {EIO, 31, 7},   {EAGAIN, 33, 2},
      {EBUSY, 32, 2}, {ENOSPC, 39, 3}, {EEXIST, 80, 3}, {EXDEV, 17, 3}, {12345, 31, 4},
  };
  for (const Case& c : cases) {
    DosError e = DosErrorFromErrno(c.error);
    EXPECT_EQ(e.code, c.code) << "errno " << c.error;
    EXPECT_EQ(e.action, c.action) << "errno " << c.error;
  }
}

TEST(DosFiles, MissingFileFailsWithFileNotFound) {
  TempDir dir;
  EXPECT_EQ(DosOpen("NOFILE.DAT", 0, 0x40), -1);
  EXPECT_EQ(DosLastError().code, 2);
  // A missing directory gives 2, the same as a missing file, because the system reports ENOENT for
  // both. Only a plain file used as a directory, as with PLAIN below, gives ENOTDIR and so code 3.
  EXPECT_EQ(DosOpen("NODIR/NOFILE.DAT", 0, 0x40), -1);
  EXPECT_EQ(DosLastError().code, 2);
  TempDir::Write("PLAIN", "x");
  EXPECT_EQ(DosOpen("PLAIN/NOFILE.DAT", 0, 0x40), -1);
  EXPECT_EQ(DosLastError().code, 3);
}

TEST(DosFiles, DenyAllKeepsOthersOutAndDenyNoneShares) {
  TempDir dir;
  TempDir::Write("SHARED.DAT", "abc");
  // In these calls 0x40 shares the file and 0x10 keeps others out; the second argument is the
  // access wanted.
  int first = DosOpen("SHARED.DAT", 0, 0x40);
  int second = DosOpen("SHARED.DAT", 2, 0x40);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // An exclusive open while others have the file fails as a sharing violation.
  EXPECT_EQ(DosOpen("SHARED.DAT", 2, 0x10), -1);
  EXPECT_EQ(DosLastError().code, 32);
  EXPECT_EQ(DosLastError().action, 2);
  DosClose(first);
  DosClose(second);
  // The exclusive open succeeds only now that both sharing handles are closed. It then refuses
  // even an open that is willing to share.
  int exclusive = DosOpen("SHARED.DAT", 2, 0x10);
  ASSERT_GE(exclusive, 0);
  EXPECT_EQ(DosOpen("SHARED.DAT", 0, 0x40), -1);
  EXPECT_EQ(DosLastError().code, 32);
  DosClose(exclusive);
}

TEST(DosFiles, CreateTruncatesCreateNewRefusesAndOwnerOnlyIsPrivate) {
  TempDir dir;
  TempDir::Write("OLD.DAT", "old contents");
  int fd = DosCreate("OLD.DAT");
  ASSERT_GE(fd, 0);
  DosClose(fd);
  EXPECT_EQ(TempDir::Read("OLD.DAT"), "");
  // OLD.DAT is empty by now but still exists, and existence alone makes DosCreateNew refuse.
  EXPECT_EQ(DosCreateNew("OLD.DAT"), -1);
  EXPECT_EQ(DosLastError().code, 80);
  fd = DosCreate("SECRET.DAT", true);
  ASSERT_GE(fd, 0);
  DosClose(fd);
  struct stat st {};
  ASSERT_EQ(stat("SECRET.DAT", &st), 0);
  // The mask drops the file type bits that stat puts in st_mode, leaving owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DosFiles, ReadWriteSeekDuplicateAndDelete) {
  TempDir dir;
  int fd = DosCreate("DATA.DAT");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(DosWrite(fd, "hello world", 11), 11);
  EXPECT_EQ(DosSeek(fd, 6, 0), 6);
  // The duplicate shares the file position with fd. The seek left it at 6, so reading through dup
  // gives the 5 bytes from 6 to 11, and the zeroed buffer ends them as a string.
  int dup = DosDuplicate(fd);
  ASSERT_GE(dup, 0);
  char buffer[16] = {};
  EXPECT_EQ(DosRead(dup, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "world");
  // Counted from the end: 11 - 5 = 6.
  EXPECT_EQ(DosSeek(fd, -5, 2), 6);
  EXPECT_EQ(DosCommit(fd), 0);
  DosClose(dup);
  DosClose(fd);
  EXPECT_TRUE(DosFileExists("DATA.DAT"));
  EXPECT_EQ(DosDelete("DATA.DAT"), 0);
  EXPECT_FALSE(DosFileExists("DATA.DAT"));
  EXPECT_EQ(DosDelete("DATA.DAT"), -1);
  EXPECT_EQ(DosLastError().code, 2);
}

TEST(DosFind, PatternsMatchWithoutRegardToCase) {
  // "*.*" also takes names without a dot, while "*." takes only those. "?" needs exactly one
  // character, so "ac.dat" fails. The matcher itself accepts ".hidden"; it is the search that
  // leaves dot names out.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},        {"*.ICO", "phone.ico", true}, {"*.ico", "PHONE.ICO", true},
      {"*.ICO", "PHONE.ICON", false}, {"A?C.DAT", "abc.dat", true}, {"A?C.DAT", "ac.dat", false},
      {"*.", "README", true},         {"*.", "READ.ME", false},     {"DEMO.*", "demo", true},
      {"*", ".hidden", true},         {"X*Y", "xaby", true},        {"X*Y", "xabz", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosMatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST(DosFind, ListsMatchingFilesAndDirectoriesOnlyWhenAsked) {
  TempDir dir;
  TempDir::Write("B.ico", "");
  TempDir::Write("A.ICO", "12");
  TempDir::Write("NOTE.TXT", "");
  TempDir::Write(".SECRET.ICO", "");
  std::filesystem::create_directory("DIR.ICO");
  DosFindData found;
  std::vector<std::string> names;
  for (int r = DosFindFirst("*.ICO", 0, &found); r == 0; r = DosFindNext(&found)) {
    names.push_back(found.name);
  }
  // The names come sorted, not in the order written, and keep their own case. The dot file and the
  // directory are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"A.ICO", "B.ico"}));
  EXPECT_EQ(DosLastError().code, 18);

  names.clear();
  // The directory attribute adds directories to the files and does not replace them. The names
  // found carry no path, even when the pattern had one.
  for (int r = DosFindFirst((dir.Path() + "/*.*").c_str(), DosAttrDirectory, &found); r == 0;
       r = DosFindNext(&found)) {
    names.push_back(found.name + ((found.attributes & DosAttrDirectory) ? "/" : ""));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.ICO", "B.ico", "DIR.ICO/", "NOTE.TXT"}));

  // No match gives 18, the same code that ends a search normally, while a directory that is
  // missing gives 3.
  EXPECT_EQ(DosFindFirst("*.XYZ", 0, &found), -1);
  EXPECT_EQ(DosLastError().code, 18);
  EXPECT_EQ(DosFindFirst("NOWHERE/*.*", 0, &found), -1);
  EXPECT_EQ(DosLastError().code, 3);
}

TEST(DosDirectories, CurrentDirectoryEndsInSlash) {
  TempDir dir;
  std::string here = DosCurrentDirectory();
  EXPECT_EQ(here.back(), '/');
  std::filesystem::create_directory("SUB");
  EXPECT_EQ(DosChangeDirectory("SUB"), 0);
  EXPECT_EQ(DosCurrentDirectory(), here + "SUB/");
  // The root already ends in a slash, so no second one is added.
  EXPECT_EQ(DosChangeDirectory("/"), 0);
  EXPECT_EQ(DosCurrentDirectory(), "/");
  EXPECT_EQ(DosChangeDirectory((here + "MISSING").c_str()), -1);
  EXPECT_EQ(DosLastError().code, 2);
  // Leaves the root again before the TempDir is destroyed.
  DosChangeDirectory(here.c_str());
}

TEST(DosPrinters, DeviceNames) {
  // Number 0 means the name is no printer and is treated as a file name. The colon is optional and
  // case is ignored, but anything after the digit other than a closing colon makes it no device.
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"LPT1:", 1},    {"lpt2:", 2}, {"LPT3", 3}, {"PRN", 1},   {"LPT4:", 0},
               {"LPT1.TXT", 0}, {"LPT", 0},   {"", 0},     {"LPT1:X", 0}};
  for (const Case& c : cases) EXPECT_EQ(DosPrinterNumber(c.name), c.number) << c.name;
}

TEST(DosPrinters, DeviceAppendsAndCommandReceivesTheBytes) {
  TempDir dir;
  std::string device = dir.Path() + "/printer.out";
  TempDir::Write(device, "before\n");
  // The variable names where the printer's output goes: here the path of a file, which is appended
  // to, so "before" survives.
  setenv("VANTREL_LPT2", device.c_str(), 1);
  int fd = DosOpen("LPT2:", 1, 0x40);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(DosWrite(fd, "page\n", 5), 5);
  EXPECT_EQ(DosClose(fd), 0);
  EXPECT_EQ(TempDir::Read(device), "before\npage\n");

  // Here the value is a shell command that gets the written bytes on its standard input. The
  // quotes keep a path with blanks in one piece.
  std::string command = "cat > '" + dir.Path() + "/piped.out'";
  setenv("VANTREL_LPT1", command.c_str(), 1);
  fd = DosCreate("lpt1");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(DosWrite(fd, "listing", 7), 7);
  // The close has to wait for the command to end, or the read below could find the file still
  // empty.
  EXPECT_EQ(DosClose(fd), 0);
  EXPECT_EQ(TempDir::Read(dir.Path() + "/piped.out"), "listing");

  setenv("VANTREL_LPT3", "exit 3", 1);
  fd = DosOpen("LPT3:", 1, 0x40);
  // The open succeeds although the command will fail, since its exit status is known only at the
  // close.
  ASSERT_GE(fd, 0);
  EXPECT_EQ(DosClose(fd), -1);
  EXPECT_EQ(DosLastError().code, 29);
  // The environment belongs to the whole process, so the variables would reach later tests. The
  // last check also needs LPT1 unset to see the default command.
  unsetenv("VANTREL_LPT1");
  unsetenv("VANTREL_LPT2");
  unsetenv("VANTREL_LPT3");
  EXPECT_EQ(DosPrinterTarget(1), "lpr");
}
