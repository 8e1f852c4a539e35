#include "services/Configuration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

#include "platform/dos/Dos.h"
#include "services/File.h"
#include "support/TempDir.h"

namespace {

bool GiveUp(const FileReport&) {
  return true;
}

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FileSetReportPresenter(&GiveUp);
    memset(&Config, 0, sizeof Config);
  }
  void TearDown() override { FileSetReportPresenter(nullptr); }
  TempDir dir;
};

std::string Bytes(const Configuration& c) {
  return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

}  // namespace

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

  ASSERT_EQ(chdir("/"), 0);
  ConfigDefaults();
  EXPECT_STREQ(Config.downloadDir, "/");
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);

  // Deeper than the 70 characters a directory field holds: named relatively.
  std::string deep = dir.Path() + "/" + std::string(40, 'd') + "/" + std::string(40, 'e');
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
  Config.transferType = 7;
  ASSERT_TRUE(ConfigSave());
  std::string file = TempDir::Read("VANTREL.CFG");
  ASSERT_EQ(file.size(), 902u);
  EXPECT_EQ(static_cast<uint8_t>(file[692 + 5]), 7);
  EXPECT_EQ(file, Bytes(Config));
  EXPECT_EQ(file.substr(0, 4), std::string("\x80\x25\0\0", 4));  // 9600 little-endian

  Configuration saved = Config;
  memset(&Config, 0, sizeof Config);
  EXPECT_TRUE(ConfigLoad());
  EXPECT_EQ(Bytes(Config), Bytes(saved));
}

TEST_F(ConfigFile, MissingFileIsAbsentAndChangesNothing) {
  Config.portSpeed = 1234;
  EXPECT_FALSE(ConfigLoad());
  EXPECT_EQ(Config.portSpeed, 1234u);
}

TEST_F(ConfigFile, ShortFileFillsWhatItHoldsAndKeepsTheRest) {
  ConfigDefaults();
  Configuration before = Config;
  std::string part = std::string("\x00\x96\x00\x00", 4);  // 38400
  TempDir::Write("VANTREL.CFG", part + std::string("\x07\x00", 2));
  ASSERT_TRUE(ConfigLoad());
  EXPECT_EQ(Config.portSpeed, 38400u);
  EXPECT_EQ(Config.portDataBits, 7);
  EXPECT_EQ(Config.portBase, before.portBase);
  EXPECT_STREQ(Config.initString, "ATZ");

  TempDir::Write("VANTREL.CFG", "");
  memset(&Config, 0x55, sizeof Config);
  ASSERT_TRUE(ConfigLoad());
  EXPECT_EQ(Config.portSpeed, 0x55555555u);
}

TEST_F(ConfigFile, OversizedOrGarbageFileLoadsTheRecordWithTextsCut) {
  std::string garbage(1500, '\xEE');
  TempDir::Write("VANTREL.CFG", garbage);
  ASSERT_TRUE(ConfigLoad());
  EXPECT_EQ(strlen(Config.programDir), 70u);
  EXPECT_EQ(strlen(Config.initString), 25u);
  EXPECT_EQ(strlen(Config.defaultBaudText), 6u);
  EXPECT_EQ(strlen(Config.busyString), 20u);
  EXPECT_EQ(Config.transferType, 0xEE);
  EXPECT_EQ(TempDir::Read("VANTREL.CFG").size(), 1500u);  // the file itself is left alone
}

TEST_F(ConfigFile, UnopenableFileCountsAsAbsent) {
  ConfigDefaults();
  ASSERT_TRUE(ConfigSave());
  int holder = vt::DosOpen("VANTREL.CFG", 2, FileShareDenyAll);
  ASSERT_GE(holder, 0);
  Config.portSpeed = 4321;
  EXPECT_FALSE(ConfigLoad());
  EXPECT_EQ(Config.portSpeed, 4321u);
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
  std::filesystem::remove(dir.Path() + "/GONE");
  EXPECT_FALSE(ConfigSave());
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
}
