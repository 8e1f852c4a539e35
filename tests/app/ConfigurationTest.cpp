#include "services/Configuration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

#include "platform/dos/Dos.h"
#include "services/File.h"
#include "services/Kinds.h"
#include "support/TempDir.h"

namespace {

// True stops the retrying, so a file error in a test ends at once with no one there to answer it.
bool GiveUp(const FileReport&) {
  return true;
}

// Zeroing Config keeps the settings of one test out of the next. The presenter is taken off again
// so that later tests do not inherit it.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FileSetReportPresenter(&GiveUp);
    memset(&Config, 0, sizeof Config);
  }
  void TearDown() override { FileSetReportPresenter(nullptr); }
  TempDir dir;
};

// Without the kit the notice goes to standard error.
std::string Notice() {
  testing::internal::CaptureStderr();
  ConfigDamageNoticeShow();
  return testing::internal::GetCapturedStderr();
}

// The raw memory of the record, for comparing with the file's contents and for finding a
// difference in any field at once.
std::string Bytes(const Configuration& c) {
  return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

}  // namespace

// The file is a plain image of the structure, so a field that moves would make existing files read
// wrongly. The last offset fits the size: transferType at 901 plus one byte gives the 902 bytes
// that the save test expects.
TEST(ConfigLayout, FieldsSitAtTheirOffsets) {
  EXPECT_EQ(offsetof(Configuration, programDir), 12u);
  EXPECT_EQ(offsetof(Configuration, iconDir), 296u);
  EXPECT_EQ(offsetof(Configuration, spareWord), 368u);
  EXPECT_EQ(offsetof(Configuration, initString), 370u);
  EXPECT_EQ(offsetof(Configuration, busyString), 627u);
  EXPECT_EQ(offsetof(Configuration, useCtsRts), 652u);
  EXPECT_EQ(offsetof(Configuration, defaultBaudText), 653u);
  EXPECT_EQ(offsetof(Configuration, spareBlock2), 692u);
  EXPECT_EQ(offsetof(Configuration, transferType), 901u);
}

TEST_F(ConfigFile, DefaultsUseTheCurrentDirectory) {
  ConfigDefaults();
  std::string here = vt::DosCurrentDirectory();
  EXPECT_STREQ(Config.programDir, here.c_str());
  EXPECT_STREQ(Config.workDir, here.c_str());
  EXPECT_STREQ(Config.iconDir, here.c_str());
  EXPECT_EQ(here.back(), '/');
  EXPECT_EQ(Config.portSpeed, 9600u);
  EXPECT_EQ(Config.portBase, 0x3F8);
  EXPECT_EQ(Config.portIrq, 4);
  EXPECT_STREQ(Config.initString, "ATZ");
  EXPECT_STREQ(Config.recycleString1, "NO DIAL TONE");
  EXPECT_STREQ(Config.busyString, "BUSY");
  EXPECT_STREQ(Config.defaultBaudText, "9600");
  EXPECT_EQ(Config.spareByte, 25);
  EXPECT_EQ(Config.spareWord, 200);
  EXPECT_EQ(Config.spareChar, 0x20);
  EXPECT_EQ(Config.timeoutDelay, 45);
  EXPECT_EQ(Config.useCtsRts, 1);

  // The root already ends in a slash, and a second one must not be added.
  ASSERT_EQ(chdir("/"), 0);
  ConfigDefaults();
  EXPECT_STREQ(Config.downloadDir, "/");
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);

  // Deeper than the 70 characters a directory field holds: named relatively.
  std::string deep = dir.Path() + "/" + std::string(40, 'd') + "/" + std::string(40, 'e');
  // The two names and their slashes add 82 characters to the temporary path, which is over the
  // limit of 70 whatever that path is.
  std::filesystem::create_directories(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  ConfigDefaults();
  EXPECT_STREQ(Config.uploadDir, "./");
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
}

TEST_F(ConfigFile, SaveWritesExactlyTheRecordAndLoadReadsItBack) {
  ConfigDefaults();
  Config.spareBlock2[5] = 7;
  strcpy(Config.hangupString, "ATH0");
  Config.transferType = kTransferYmodemG;
  ASSERT_TRUE(ConfigSave());
  std::string file = TempDir::Read("VANTREL.CFG");
  ASSERT_EQ(file.size(), 902u);
  EXPECT_EQ(static_cast<uint8_t>(file[692 + 5]), 7);
  EXPECT_EQ(file, Bytes(Config));
  EXPECT_EQ(file.substr(0, 4), std::string("\x80\x25\0\0", 4));  // 9600 little-endian

  Configuration saved = Config;
  memset(&Config, 0, sizeof Config);
  EXPECT_EQ(ConfigLoad(), ConfigStatus::Present);
  EXPECT_EQ(Bytes(Config), Bytes(saved));
}

// 1234 is a marker: an absent file must not even bring in the defaults.
TEST_F(ConfigFile, MissingFileIsAbsentAndChangesNothing) {
  Config.portSpeed = 1234;
  EXPECT_EQ(ConfigLoad(), ConfigStatus::Absent);
  EXPECT_EQ(Config.portSpeed, 1234u);
}

// A file no setup window could have written is kept aside, never read into the settings.
TEST_F(ConfigFile, DamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
  ConfigDefaults();
  const Configuration defaults = Config;
  const std::string whole = Bytes(defaults);
  // Each change is made to a fresh copy of the defaults, so a case has one fault and a failure
  // points at a single check.
  auto with = [&](auto change) {
    Configuration c = defaults;
    change(c);
    return Bytes(c);
  };
  // An empty file counts as damaged, unlike a missing one. Port 6, address FFF and IRQ 16 lie one
  // step beyond 5, FFE and 15, which the edge test below accepts.
  struct Case {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, 500)},
      {"one byte long", whole + "x"},
      {"garbage", std::string(902, '\xEE')},
      {"all zero", std::string(902, '\0')},
      {"speed", with([](Configuration& c) { c.portSpeed = 9601; })},
      {"port 0", with([](Configuration& c) { c.portNumber = 0; })},
      {"port 6", with([](Configuration& c) { c.portNumber = 6; })},
      {"address 0", with([](Configuration& c) { c.portBase = 0; })},
      {"address FFF", with([](Configuration& c) { c.portBase = 0xFFF; })},
      {"IRQ 16", with([](Configuration& c) { c.portIrq = 16; })},
      {"missing directory", with([](Configuration& c) { strcpy(c.downloadDir, "/no/such/dir/"); })},
      {"directory without /", with([](Configuration& c) { c.workDir[strlen(c.workDir) - 1] = 0; })},
      {"empty directory", with([](Configuration& c) { c.iconDir[0] = 0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::Write("VANTREL.CFG", c.bytes);
    // A pattern that differs from the defaults shows that loading replaces the whole record and
    // not just the bad field.
    memset(&Config, 0x55, sizeof Config);
    EXPECT_EQ(ConfigLoad(), ConfigStatus::Damaged);
    EXPECT_EQ(Bytes(Config), whole);
    EXPECT_FALSE(std::filesystem::exists("VANTREL.CFG"));
    ASSERT_TRUE(std::filesystem::exists("VANTREL.CFG.damaged"));
    EXPECT_EQ(TempDir::Read("VANTREL.CFG.damaged"), c.bytes);
    std::string notice = Notice();
    EXPECT_NE(notice.find("VANTREL.CFG is damaged"), std::string::npos) << notice;
    EXPECT_NE(notice.find("defaults are used; it was kept as VANTREL.CFG.damaged."),
              std::string::npos)
        << notice;
    EXPECT_EQ(Notice(), "");  // told once
    // The kept copy has to go, or the next case would be stored under a numbered name.
    std::filesystem::remove("VANTREL.CFG.damaged");
  }
}

// The counterpart of the damaged cases: the largest accepted port, address and IRQ, and the root
// as a directory that is nothing but its slash.
TEST_F(ConfigFile, SettingsAtTheEdgeOfWhatTheWindowsAcceptAreRead) {
  ConfigDefaults();
  Config.portNumber = 5;
  Config.portBase = 0xFFE;
  Config.portIrq = 15;
  Config.portSpeed = 115200;
  Config.portDataBits = 7;
  strcpy(Config.iconDir, "/");
  ASSERT_TRUE(ConfigSave());
  const Configuration saved = Config;
  memset(&Config, 0, sizeof Config);
  EXPECT_EQ(ConfigLoad(), ConfigStatus::Present);
  EXPECT_EQ(Bytes(Config), Bytes(saved));
}

// With the plain name and ".1" taken, the next free number is 2; the notice has to name the file
// actually used.
TEST_F(ConfigFile, EarlierDamagedCopiesAreNotOverwritten) {
  TempDir::Write("VANTREL.CFG.damaged", "first");
  TempDir::Write("VANTREL.CFG.damaged.1", "second");
  TempDir::Write("VANTREL.CFG", "third");
  EXPECT_EQ(ConfigLoad(), ConfigStatus::Damaged);
  EXPECT_EQ(TempDir::Read("VANTREL.CFG.damaged"), "first");
  EXPECT_EQ(TempDir::Read("VANTREL.CFG.damaged.1"), "second");
  EXPECT_EQ(TempDir::Read("VANTREL.CFG.damaged.2"), "third");
  EXPECT_FALSE(std::filesystem::exists("VANTREL.CFG"));
  EXPECT_NE(Notice().find("kept as VANTREL.CFG.damaged.2."), std::string::npos);
}

// The file here is whole but locked. It must not be treated as damaged, since that would move good
// settings aside.
TEST_F(ConfigFile, UnopenableFileCountsAsAbsent) {
  ConfigDefaults();
  ASSERT_TRUE(ConfigSave());
  int holder = vt::DosOpen("VANTREL.CFG", 2, FileShareDenyAll);
  ASSERT_GE(holder, 0);
  Config.portSpeed = 4321;
  EXPECT_EQ(ConfigLoad(), ConfigStatus::Absent);
  EXPECT_EQ(Config.portSpeed, 4321u);
  // The lock is released before the temporary directory is cleaned up.
  vt::DosClose(holder);
}

TEST_F(ConfigFile, SaveThatCannotWriteReportsFailure) {
  ConfigDefaults();
  // A directory in the file's place: the replacement cannot be renamed over it.
  std::filesystem::create_directory("VANTREL.CFG");
  EXPECT_FALSE(ConfigSave());
  EXPECT_TRUE(std::filesystem::is_directory("VANTREL.CFG"));
  auto entries = std::distance(std::filesystem::directory_iterator("."),
                               std::filesystem::directory_iterator{});
  EXPECT_EQ(entries, 1);  // no temporary left behind
  std::filesystem::remove("VANTREL.CFG");

  // A current directory that has gone: nothing can be created in it.
  std::filesystem::create_directory("GONE");
  ASSERT_EQ(chdir("GONE"), 0);
  // The full path is needed because the directory being removed is the current one.
  std::filesystem::remove(dir.Path() + "/GONE");
  EXPECT_FALSE(ConfigSave());
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
}
