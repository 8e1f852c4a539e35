/*
 * Finds .ICO files, decodes them into pictures of palette indexes and draws a substitute when that
 * fails. IconFindFile settles the path, IconConvert reads the file and IconConvertBytes decodes
 * it; IconBuildEntryPicture wraps these so that its caller gets a picture in every case. Errors
 * travel as IconError values, and IconConvert passes their text to the one registered message
 * function, the only state kept here.
 */
#include "phonebook/Icon.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "phonebook/DataFile.h"

namespace {

// The position is the pixel value, so the order matters: the code below writes 0 for black and 15
// for white directly.
constexpr uint32_t kPalette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                   0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

constexpr size_t kHeaderBytes = 6;
constexpr size_t kDirectoryEntryBytes = 16;
constexpr size_t kBitmapInfoBytes = 40;
constexpr size_t kPaletteBytes = 16 * 4;
// Two pixels share a byte, so a row of 32 takes 16 bytes. The mask has one bit per pixel, hence 4
// bytes a row.
constexpr size_t kColourBitmapBytes = 32 * 16;
constexpr size_t kMaskBitmapBytes = 32 * 4;
// Icon files are a few kilobytes; anything past this cannot hold a sensible image.
constexpr size_t kIconFileLimit = 4u << 20;

IconMessageFunction messageFunction = nullptr;

// Built from single bytes, low byte first, so neither the alignment of p nor the byte order of the
// machine matters.
uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Long(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Only an exact match counts; there is no search for the nearest colour. A blue of 0x81 instead of
// 0x80 therefore turns black.
uint8_t MapColour(uint8_t blue, uint8_t green, uint8_t red) {
  uint32_t rgb = (static_cast<uint32_t>(red) << 16) | (green << 8) | blue;
  for (uint8_t c = 0; c < 16; ++c)
    if (kPalette[c] == rgb) return c;
  return 0;
}

// All rows of a glyph must be equally long, because the width is taken from the first row alone.
struct Glyph {
  char letter;
  const char* rows[5];
};

constexpr Glyph kGlyphs[] = {
    {'I', {"###", " # ", " # ", " # ", "###"}},
    {'C', {" ###", "#   ", "#   ", "#   ", " ###"}},
    {'O', {" ## ", "#  #", "#  #", "#  #", " ## "}},
    {'N', {"#  #", "## #", "# ##", "#  #", "#  #"}},
    {'T', {"###", " # ", " # ", " # ", " # "}},
    {'F', {"####", "#   ", "### ", "#   ", "#   "}},
    {'U', {"#  #", "#  #", "#  #", "#  #", " ## "}},
    {'D', {"### ", "#  #", "#  #", "#  #", "### "}},
    {'!', {"#", "#", "#", " ", "#"}},
};

const Glyph& FindGlyph(char letter) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == letter) return g;
  // A character without a glyph is drawn as the letter I.
  return kGlyphs[0];
}

int WordWidth(const char* word) {
  int width = 0;
  for (const char* p = word; *p; ++p)
    width += static_cast<int>(std::strlen(FindGlyph(*p).rows[0])) + 1;
  // Takes off the gap after the last letter: "ICON" is 3 + 4 + 4 + 4 pixels and three gaps, 18 in
  // all.
  return width - 1;
}

// Centres the word: "ICON" starts at (32 - 18) / 2 = 7. Nothing is clipped, so the word must fit
// in 32 columns and its five rows below top must lie inside the picture.
void DrawWord(uint8_t* picture, const char* word, int top) {
  int x = (kIconSide - WordWidth(word)) / 2;
  for (const char* p = word; *p; ++p) {
    const Glyph& g = FindGlyph(*p);
    int width = static_cast<int>(std::strlen(g.rows[0]));
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < width; ++col)
        if (g.rows[row][col] == '#') picture[(top + row) * kIconSide + x + col] = 0;
    x += width + 1;
  }
}

std::string WithIcoExtension(const char* path) {
  std::string result(path ? path : "");
  size_t slash = result.rfind('/');
  size_t dot = result.rfind('.');
  // Only a dot after the last slash starts an extension: "pic.bmp" becomes "pic.ico", but
  // "a.b/pic" keeps its directory and becomes "a.b/pic.ico".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) result.resize(dot);
  return result + ".ico";
}

}  // namespace

void IconSetMessageFunction(IconMessageFunction function) {
  messageFunction = function;
}

uint32_t IconPaletteRgb(int colour) {
  // The mask keeps the index inside the table, so 16 wraps round to 0.
  return kPalette[colour & 15];
}

const char* IconErrorText(IconError error) {
  switch (error) {
    case IconError::Open:
      return "Error opening Icon File!";
    case IconError::NotValid:
      return "Not a valid Icon File!";
    case IconError::CannotConvert:
      return "This Icon can not be converted!";
    case IconError::None:
      break;
  }
  return "";
}

// Checks everything before the first pixel is written, so the picture is untouched when an error
// is returned.
IconError IconConvertBytes(const uint8_t* data, size_t size, uint8_t picture[kIconBytes]) {
  // The size test must come first, as the two reads need the header to be there. An icon file
  // starts with the words 0 and 1.
  if (size < kHeaderBytes || Word(data) != 0 || Word(data + 2) != 1) return IconError::NotValid;
  uint32_t count = Word(data + 4);
  const uint8_t* chosen = nullptr;
  for (uint32_t i = 0; i < count && !chosen; ++i) {
    size_t at = kHeaderBytes + kDirectoryEntryBytes * i;
    if (at + kDirectoryEntryBytes > size) break;  // the count claims more than the file holds
    const uint8_t* entry = data + at;
    // The first entry that declares 32 x 32 and 16 colours wins. A file with only other sizes or
    // colour counts ends in CannotConvert.
    if (entry[2] == 16 && entry[0] == 32 && entry[1] == 32) chosen = entry;
  }
  if (!chosen) return IconError::CannotConvert;
  // Computed in 64 bits, because a 32-bit offset near its maximum would wrap round and pass the
  // test below. After the 40-byte header the image needs 64 + 512 + 128 = 704 bytes.
  uint64_t start = static_cast<uint64_t>(Long(chosen + 12)) + kBitmapInfoBytes;
  if (start + kPaletteBytes + kColourBitmapBytes + kMaskBitmapBytes > size)
    return IconError::NotValid;  // the image lies past the end of the file
  const uint8_t* palette = data + start;
  const uint8_t* colours = palette + kPaletteBytes;
  const uint8_t* mask = colours + kColourBitmapBytes;
  uint8_t map[16];
  for (int k = 0; k < 16; ++k)
    map[k] = MapColour(palette[4 * k], palette[4 * k + 1], palette[4 * k + 2]);
  for (int r = 0; r < kIconSide; ++r) {
    // The bitmap stores its bottom row first, so picture row 0 comes from file row 31.
    int fileRow = kIconSide - 1 - r;
    for (int x = 0; x < kIconSide; ++x) {
      uint8_t pair = colours[fileRow * 16 + x / 2];
      // The left pixel of a pair is in the high half: x = 5 reads the low half of byte 2.
      uint8_t colour = map[(x % 2 == 0) ? (pair >> 4) : (pair & 15)];
      // A set mask bit means transparent, which a picture cannot express, so it becomes white. The
      // highest bit is leftmost: x = 10 tests bit 5 of byte 1.
      if ((mask[fileRow * 4 + x / 8] >> (7 - x % 8)) & 1) colour = 15;
      picture[r * kIconSide + x] = colour;
    }
  }
  return IconError::None;
}

std::string IconFindFile(const std::string& dir, const std::string& name) {
  if (name.empty()) return {};
  struct stat st;
  std::string direct = dir + name;
  if (::stat(direct.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return direct;
  // Directory entries contain no slash, so the scan could not match such a name.
  if (name.find('/') != std::string::npos) return {};
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  // If several names differ only in case and none is exact, the first one the system lists is
  // taken, and that order is not fixed.
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
    std::string candidate = dir + e->d_name;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      found = candidate;
      break;
    }
  }
  ::closedir(d);
  return found;
}

bool IconConvert(const char* path, uint8_t picture[kIconBytes], uint16_t* size) {
  std::string wanted = WithIcoExtension(path);
  size_t slash = wanted.rfind('/');
  std::string dir = slash == std::string::npos ? "" : wanted.substr(0, slash + 1);
  std::string file = IconFindFile(dir, wanted.substr(dir.size()));
  std::vector<uint8_t> bytes;
  // Stays Open unless the file is found and read, so a missing file and a failed read give the
  // same message.
  IconError error = IconError::Open;
  if (!file.empty() && DataFileReadAll(file, kIconFileLimit, bytes, nullptr) == DataFileRead::Ok)
    error = IconConvertBytes(bytes.data(), bytes.size(), picture);
  if (error != IconError::None) {
    if (messageFunction) messageFunction(IconErrorText(error));
    return false;
  }
  if (size) *size = kIconBytes;
  return true;
}

void IconBuiltInPicture(uint8_t picture[kIconBytes]) {
  for (int y = 0; y < kIconSide; ++y)
    for (int x = 0; x < kIconSide; ++x) {
      // A white square with a black edge one pixel wide. The three words below take rows 5 to 9,
      // 13 to 17 and 21 to 25 and so stay clear of it.
      bool edge = x == 0 || y == 0 || x == kIconSide - 1 || y == kIconSide - 1;
      picture[y * kIconSide + x] = edge ? 0 : 15;
    }
  DrawWord(picture, "ICON", 5);
  DrawWord(picture, "NOT", 13);
  DrawWord(picture, "FOUND!", 21);
}

void IconBuildEntryPicture(const char* iconDir, const char* iconFile, uint8_t picture[kIconBytes]) {
  std::string found = IconFindFile(iconDir ? iconDir : "", iconFile ? iconFile : "");
  // IconConvert is not called for a missing file, which keeps that case silent; a file that is
  // there but does not convert still raises its message.
  if (found.empty() || !IconConvert(found.c_str(), picture, nullptr)) IconBuiltInPicture(picture);
}

std::string IconTitleLabel(const char* title) {
  std::string text(title ? title : "");
  if (text.size() > 12) text.resize(12);
  // With an odd length the extra space goes in front: "NEW BBS" has 7 characters and gets 3 spaces
  // before it and 2 after.
  size_t before = (12 - text.size()) / 2 + (text.size() % 2);
  std::string label(before, ' ');
  label += text;
  label.resize(12, ' ');
  return label;
}
