// Builds icon files in memory: a directory of images, each with a 16-entry palette,
// a 4-bit colour bitmap and a 1-bit mask, stored bottom row first.
#pragma once

#include <cstdint>
#include <vector>

// width, height and colours go only into the directory entry; the bitmap written is always 32 by
// 32 with 16 colours, so a test can announce an image the converter must pass over.
struct IconImageSpec {
  uint8_t width = 32, height = 32, colours = 16;
  uint32_t palette[16] = {};    // 0xRRGGBB per index
  uint8_t pixels[32][32] = {};  // palette indices, top row first
  bool masked[32][32] = {};     // transparent pixels
};

// Low byte first; `v` must already reach at + bytes.
inline void PutWord(std::vector<uint8_t>& v, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline std::vector<uint8_t> BuildIcon(const std::vector<IconImageSpec>& images) {
  std::vector<uint8_t> file(6 + 16 * images.size());
  PutWord(file, 2, 1, 2);
  PutWord(file, 4, static_cast<uint32_t>(images.size()), 2);
  for (size_t i = 0; i < images.size(); ++i) {
    const IconImageSpec& img = images[i];
    size_t entry = 6 + 16 * i;
    file[entry] = img.width;
    file[entry + 1] = img.height;
    file[entry + 2] = img.colours;
    PutWord(file, entry + 4, 1, 2);
    PutWord(file, entry + 6, 4, 2);
    PutWord(file, entry + 8, 40 + 64 + 512 + 128, 4);
    // The offset has to be taken before the resize below, while the size of the file is still
    // where this image will start.
    PutWord(file, entry + 12, static_cast<uint32_t>(file.size()), 4);
    size_t at = file.size();
    file.resize(at + 40 + 64 + 512 + 128);
    PutWord(file, at, 40, 4);
    // Stored as blue, green, red and a zero: 0x123456 becomes 56 34 12 00.
    for (int k = 0; k < 16; ++k) {
      file[at + 40 + 4 * k] = static_cast<uint8_t>(img.palette[k]);
      file[at + 41 + 4 * k] = static_cast<uint8_t>(img.palette[k] >> 8);
      file[at + 42 + 4 * k] = static_cast<uint8_t>(img.palette[k] >> 16);
    }
    size_t colour = at + 40 + 64, mask = colour + 512;
    for (int y = 0; y < 32; ++y) {
      int fileRow = 31 - y;
      for (int x = 0; x < 32; ++x) {
        // The left pixel of a pair is the high half: 12 then 9 gives 0xC9. The |= relies on resize
        // having zeroed the bytes.
        uint8_t& pair = file[colour + fileRow * 16 + x / 2];
        pair |= static_cast<uint8_t>((img.pixels[y][x] & 15) << (x % 2 == 0 ? 4 : 0));
        if (img.masked[y][x])
          file[mask + fileRow * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return file;
}
