/*
 * Checks the turning of icon files into pictures of 32 by 32 bytes, one colour number per pixel
 * with the top row first. Files from BuildIcon, sound or damaged on purpose, go straight to
 * IconConvertBytes, which answers with an IconError; the IconFileTest cases go through files on
 * disk, where failures are reported as message texts. Those texts reach the shared `messages` list
 * through Record, which the fixture installs after emptying the list. The rest covers the built-in
 * picture, the title label and the icons shipped with the program.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "IconBuilder.h"
#include "phonebook/Icon.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> messages;
void Record(const char* text) {
  messages.push_back(text);
}

IconImageSpec Standard() {
  IconImageSpec img;
  // The program's own palette in order, so index k is colour k.
  for (int k = 0; k < 16; ++k) img.palette[k] = IconPaletteRgb(k);
  return img;
}

TEST(IconConvertBytes, TakesTheFirst32By32SixteenColourImage) {
  IconImageSpec small = Standard();
  small.width = small.height = 16;
  // Were the first image taken whatever its size, picture[0] would be 4 and not 12.
  small.pixels[0][0] = 4;
  IconImageSpec big = Standard();
  big.pixels[0][0] = 12;    // top left
  big.pixels[0][1] = 9;     // the low half of the same byte
  big.pixels[31][31] = 14;  // bottom right, first row in the file
  std::vector<uint8_t> file = BuildIcon({small, big});
  uint8_t picture[kIconBytes];
  ASSERT_EQ(IconConvertBytes(file.data(), file.size(), picture), IconError::None);
  EXPECT_EQ(picture[0], 12);
  EXPECT_EQ(picture[1], 9);
  EXPECT_EQ(picture[31 * 32 + 31], 14);
  EXPECT_EQ(picture[5 * 32 + 5], 0);
}

TEST(IconConvertBytes, PaletteMapsExactColoursOnlyAndMaskGivesWhite) {
  IconImageSpec img;
  img.palette[0] = 0xFFFFFF;
  img.palette[1] = 0x808080;  // grey: colour 8
  img.palette[2] = 0x123456;  // not in the palette: colour 0
  img.palette[3] = 0xC0C0C0;  // colour 7
  img.pixels[2][3] = 1;
  img.pixels[2][4] = 2;
  img.pixels[2][5] = 3;
  img.pixels[7][7] = 1;
  // Index 1 would come out as 8 here, as it does in row 2, so the 15 expected below can only come
  // from the mask.
  img.masked[7][7] = true;
  std::vector<uint8_t> file = BuildIcon({img});
  uint8_t picture[kIconBytes];
  ASSERT_EQ(IconConvertBytes(file.data(), file.size(), picture), IconError::None);
  EXPECT_EQ(picture[2 * 32 + 3], 8);
  EXPECT_EQ(picture[2 * 32 + 4], 0);
  EXPECT_EQ(picture[2 * 32 + 5], 7);
  // An untouched pixel has index 0, which this palette makes white; no mask is involved.
  EXPECT_EQ(picture[0], 15);
  EXPECT_EQ(picture[7 * 32 + 7], 15);
}

TEST(IconConvertBytes, MalformedFilesFailWithTheirReason) {
  IconImageSpec two = Standard();
  two.colours = 2;
  IconImageSpec many = Standard();
  many.colours = 0;  // 256 colours
  std::vector<uint8_t> good = BuildIcon({Standard()});
  std::vector<uint8_t> notIcon = good;
  notIcon[0] = 1;
  std::vector<uint8_t> cursor = good;
  cursor[2] = 2;
  std::vector<uint8_t> hugeCount = good;
  PutWord(hugeCount, 4, 0xFFFF, 2);
  hugeCount[6] = 16;  // the only real entry no longer fits, the rest lie past the end
  std::vector<uint8_t> offsetPastEnd = good;
  // In 32-bit sums this offset plus the 744 bytes of the image wraps round to 728, which lies
  // inside the 766-byte file, so the bounds check must not overflow.
  PutWord(offsetPastEnd, 6 + 12, 0xFFFFFFF0u, 4);
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  // NotValid stands for a broken file, CannotConvert for one whose directory offers no usable 32
  // by 32 image of 16 colours.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    IconError expected;
  } cases[] = {
      {"empty", {}, IconError::NotValid},
      {"short header", {0, 0, 1}, IconError::NotValid},
      {"first word not 0", notIcon, IconError::NotValid},
      {"type not 1", cursor, IconError::NotValid},
      {"two colours only", BuildIcon({two}), IconError::CannotConvert},
      {"256 colours only", BuildIcon({many}), IconError::CannotConvert},
      {"count past the end", hugeCount, IconError::CannotConvert},
      {"offset past the end", offsetPastEnd, IconError::NotValid},
      {"image cut short", truncated, IconError::NotValid},
  };
  for (const Case& c : cases) {
    uint8_t picture[kIconBytes];
    EXPECT_EQ(IconConvertBytes(c.bytes.data(), c.bytes.size(), picture), c.expected) << c.name;
  }
  EXPECT_STREQ(IconErrorText(IconError::NotValid), "Not a valid Icon File!");
  EXPECT_STREQ(IconErrorText(IconError::CannotConvert), "This Icon can not be converted!");
}

class IconFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The list outlives a test, so it is emptied here for the counts to cover one test alone.
    messages.clear();
    IconSetMessageFunction(Record);
  }
  void TearDown() override {
    IconSetMessageFunction(nullptr);
    TempDirTest::TearDown();
  }
};

TEST_F(IconFileTest, ConvertFindsTheIconWhateverTheCaseOfItsName) {
  IconImageSpec img = Standard();
  img.pixels[0][0] = 10;
  std::filesystem::create_directory("icons");
  WriteBytes("icons/GREEN.ICO", BuildIcon({img}));
  uint8_t picture[kIconBytes];
  uint16_t size = 0;
  // The extension is taken as ".ico" whatever it was written as.
  ASSERT_TRUE(IconConvert("icons/green.bmp", picture, &size));
  EXPECT_EQ(size, kIconBytes);
  EXPECT_EQ(picture[0], 10);
  EXPECT_TRUE(messages.empty());

  EXPECT_FALSE(IconConvert("icons/missing.ico", picture, &size));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Error opening Icon File!");
}

TEST_F(IconFileTest, EntryPictureFallsBackToTheBuiltInPicture) {
  std::filesystem::create_directory("icons");
  // The first word is 1 where an icon has 0, so the file is found but refused.
  WriteBytes("icons/BAD.ICO", {1, 0, 1, 0, 0, 0});
  uint8_t builtIn[kIconBytes], picture[kIconBytes];
  IconBuiltInPicture(builtIn);
  IconBuildEntryPicture("icons/", "NONE.ICO", picture);
  EXPECT_EQ(std::memcmp(picture, builtIn, kIconBytes), 0);
  EXPECT_TRUE(messages.empty());  // a missing file is not an error
  IconBuildEntryPicture("icons/", "bad.ico", picture);
  EXPECT_EQ(std::memcmp(picture, builtIn, kIconBytes), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Not a valid Icon File!");
}

TEST(IconPicture, BuiltInPictureHasAFrameAndBlackLetters) {
  uint8_t picture[kIconBytes];
  IconBuiltInPicture(picture);
  int black = 0;
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(picture[i], 0);
    EXPECT_EQ(picture[31 * 32 + i], 0);
    EXPECT_EQ(picture[i * 32], 0);
    EXPECT_EQ(picture[i * 32 + 31], 0);
  }
  for (int y = 1; y < 31; ++y)
    for (int x = 1; x < 31; ++x) {
      ASSERT_TRUE(picture[y * 32 + x] == 0 || picture[y * 32 + x] == 15);
      black += picture[y * 32 + x] == 0;
    }
  // Only the 900 pixels inside the frame were counted, so a picture with a frame but no letters
  // fails here.
  EXPECT_GT(black, 60);
  EXPECT_EQ(picture[2 * 32 + 2], 15);  // the letters keep off the frame
}

TEST(IconPicture, TitleLabelIsCentredInTwelve) {
  // Seven letters leave five spaces, and the odd one goes to the left: 3 before and 2 after.
  EXPECT_EQ(IconTitleLabel("NEW BBS"), "   NEW BBS  ");
  EXPECT_EQ(IconTitleLabel("DEMO"), "    DEMO    ");
  EXPECT_EQ(IconTitleLabel("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
  EXPECT_EQ(IconTitleLabel(""), "            ");
}

}  // namespace

namespace {

TEST(IconSamples, ShippedIconsConvert) {
  const char* data = std::getenv("VANTREL_DATA");
  std::string dir = std::string(data ? data : VANTREL_DATA_DIR) + "/icons/";
  int converted = 0;
  // Every file in the directory must convert, so one of another kind placed there fails the test;
  // a directory that does not exist makes the iterator throw.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    uint8_t picture[kIconBytes];
    EXPECT_EQ(IconConvertBytes(bytes.data(), bytes.size(), picture), IconError::None)
        << entry.path();
    ++converted;
  }
  // Without this an empty directory would pass the conversion checks, as the loop would have
  // nothing to test.
  EXPECT_GE(converted, 1);
  EXPECT_FALSE(IconFindFile(dir, "vovorudo.ico").empty());
}

}  // namespace
