// The data set's text format and the shipped demo board.
#include <gmock/gmock.h>

#include <filesystem>

#include "SimFixture.h"

namespace hostsim {
namespace {

using ::testing::HasSubstr;

TEST(HostSimData, ShippedBoardIsCompleteAndItsFilesExist) {
  auto d = ShippedData();
  // The assertion on the next line has to be fatal, because the password check dereferences this
  // pointer.
  const BbsUser* demo = d->FindUser("demo", "user");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->password, "DEMO");
  EXPECT_GE(d->conferences.size(), 3u);
  EXPECT_FALSE(d->messages.empty());
  EXPECT_FALSE(d->bulletins.empty());
  EXPECT_NE(d->FindDoor("trivia"), nullptr);
  EXPECT_FALSE(d->nodes.empty());
  EXPECT_FALSE(d->scripts.empty());
  // An empty list would let the loop below pass without checking a single file.
  ASSERT_FALSE(d->files.empty());
  for (const BbsFile& f : d->files) {
    std::string folder;
    // The folder stays empty when no area matches, so a file filed under an unknown area stops the
    // test before a path is built from it.
    for (const BbsFileArea& a : d->fileAreas)
      if (a.folder == f.area) folder = a.folder;
    ASSERT_FALSE(folder.empty()) << f.name;
    EXPECT_TRUE(std::filesystem::is_regular_file(d->folder + "/files/" + folder + "/" + f.name))
        << f.name;
  }
}

TEST(HostSimData, TextsBecomeHostOutput) {
  BbsData d;
  std::string why;
  // The parser gets a backslash and an e, which become ESC; a lone dot ends the text and is not
  // part of it.
  ASSERT_TRUE(BbsDataParse("[system]\nnews:\n\\e[1mHi {TXT 116}\n{TXT 192:45} end\n.\n", &d, &why))
      << why;
  // The literal is split after \x03 because the hex escape would otherwise swallow the digits 45.
  EXPECT_EQ(d.news,
            "\033[1mHi \x01TXT116\x02\r\n\x01TXT192\x03"
            "45\x02 end\r\n");
}

TEST(HostSimData, MalformedTextsNameTheirLine) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // In order: a field before any section, a field without an equals sign, a text without its final
  // dot, an unclosed section header.
  for (Case c : {Case{"name = x\n", "line 1"}, Case{"[user]\nfirst DEMO\n", "line 2"},
                 Case{"[system]\nnews:\nno end\n", "closing"}, Case{"[oops\n", "line 1"}}) {
    BbsData d;
    std::string why;
    EXPECT_FALSE(BbsDataParse(c.text, &d, &why)) << c.text;
    EXPECT_THAT(why, HasSubstr(c.reason)) << c.text;
  }
}

TEST(HostSimData, MissingFolderIsReported) {
  BbsData d;
  std::string why;
  EXPECT_FALSE(BbsDataLoad("/nonexistent/board", &d, &why));
  EXPECT_THAT(why, HasSubstr("/nonexistent/board/bbs.txt"));
}

}  // namespace
}  // namespace hostsim
