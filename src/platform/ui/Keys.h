// Key codes: the PC BIOS convention, scan code in the high byte and the character in the
// low byte. Keys without a character (arrows, function keys, Alt+letter) have low byte 0,
// so `code & 0xFF` is what a terminal sends to the host.
#pragma once

#include <cstdint>

namespace ui {

namespace key {
constexpr int kEsc = 0x011B;
constexpr int kBackspace = 0x0E08;
constexpr int kTab = 0x0F09;
constexpr int kShiftTab = 0x0F00;
constexpr int kEnter = 0x1C0D;
constexpr int kSpace = 0x3920;
constexpr int kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00;
constexpr int kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400;
constexpr int kF11 = 0x8500, kF12 = 0x8600;
constexpr int kHome = 0x4700;
constexpr int kUp = 0x4800;
constexpr int kPageUp = 0x4900;
constexpr int kLeft = 0x4B00;
constexpr int kRight = 0x4D00;
constexpr int kEnd = 0x4F00;
constexpr int kDown = 0x5000;
constexpr int kPageDown = 0x5100;
constexpr int kInsert = 0x5200;
constexpr int kDelete = 0x5300;
constexpr int kCtrlLeft = 0x7300;
constexpr int kCtrlRight = 0x7400;
constexpr int kCtrlHome = 0x7700;
constexpr int kCtrlEnd = 0x7500;
// The BIOS has no codes of its own for these; like every key without a character, their
// low byte is 0.
constexpr int kShiftPageUp = 0xF900;
constexpr int kShiftPageDown = 0xFA00;
}  // namespace key

// A plain character key (CP437 byte); Ctrl+letter is the control code (1..26).
constexpr int KeyOfChar(uint8_t ch) {
  return ch;
}
// Alt+letter or Alt+digit as the BIOS reports it; 0 for other characters.
int KeyAlt(char ch);
// 'A'..'Z' / '0'..'9' when the key is Alt+that letter or digit, else 0.
char KeyAltLetter(int code);
// The character of a key (low byte), 0 for keys without one.
constexpr uint8_t KeyChar(int code) {
  return static_cast<uint8_t>(code & 0xFF);
}
// Function key n (1..12) with Shift, as the BIOS reports it.
constexpr int KeyShiftF(int n) {
  return n <= 10 ? (0x53 + n) << 8 : (0x86 + n - 10) << 8;
}

}  // namespace ui
