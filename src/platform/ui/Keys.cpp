/*
 * Converts between a letter or digit and its Alt key code, whose high byte is the scan code and
 * whose low byte is 0.
 */
#include "platform/ui/Keys.h"

#include <cctype>

namespace ui {
namespace {

// BIOS scan codes of the letters A..Z and the digits 1..9, 0 (Alt+digit uses 0x78..0x81).
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

// Case is ignored: 'a' and 'A' both give 0x1E00. '1' gives 0x7800.
int KeyAlt(char ch) {
  unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch)));
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'] << 8;
  if (c >= '1' && c <= '9') return (0x78 + c - '1') << 8;
  if (c == '0') return 0x81 << 8;
  return 0;
}

// A nonzero low byte means the key carries a character, so it is no Alt combination.
char KeyAltLetter(int code) {
  if ((code & 0xFF) != 0) return 0;
  int scan = (code >> 8) & 0xFF;
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
  if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + scan - 0x78);
  if (scan == 0x81) return '0';
  return 0;
}

}  // namespace ui
