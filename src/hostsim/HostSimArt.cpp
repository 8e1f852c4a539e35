// The "ART" command: a screen in colour drawn with ANSI sequences and PC line-drawing
// characters, as a board's welcome screens are. It uses clears in a coloured
// background, cursor positioning, saved cursors, line erases, every colour, high
// intensity and blink, so the caller's terminal shows all it understands at once.
#include <string>

#include "hostsim/HostSim.h"

namespace hostsim {
namespace {

// PC (code page 437) characters.
constexpr char kTopLeft = char(0xC9), kTopRight = char(0xBB), kBottomLeft = char(0xC8),
               kBottomRight = char(0xBC), kDoubleBar = char(0xCD), kDoubleSide = char(0xBA),
               kBlock = char(0xDB), kLight = char(0xB0), kMedium = char(0xB1), kDark = char(0xB2),
               kHeart = char(0x03), kNote = char(0x0E);

std::string At(int row, int column) {
  return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Box(int top, int left, int width, int height) {
  std::string s = At(top, left) + kTopLeft + std::string(size_t(width - 2), kDoubleBar) + kTopRight;
  for (int r = 1; r < height - 1; ++r) {
    s += At(top + r, left) + kDoubleSide + At(top + r, left + width - 1) + kDoubleSide;
  }
  s += At(top + height - 1, left) + kBottomLeft + std::string(size_t(width - 2), kDoubleBar) +
       kBottomRight;
  return s;
}

std::string ArtScreen(const std::string& systemName) {
  std::string s = "\033[0;1;37;44m\033[2J";  // the whole screen in blue
  s += "\033[1;33m" + Box(2, 10, 61, 5);
  std::string title = "Welcome to " + systemName;
  if (title.size() > 57) title.resize(57);
  s += "\033[1;37m" + At(4, 40 - int(title.size()) / 2) + title;
  // Every foreground colour, dim and bright, on black.
  s += At(9, 12) + "\033[0;40m";
  for (int c = 0; c < 8; ++c) s += "\033[3" + std::to_string(c) + "m" + std::string(7, kBlock);
  s += At(10, 12) + "\033[1m";
  for (int c = 0; c < 8; ++c) s += "\033[3" + std::to_string(c) + "m" + std::string(7, kBlock);
  // Every background colour, and the same again blinking (bright backgrounds).
  s += At(12, 12) + "\033[0;30m";
  for (int c = 0; c < 8; ++c)
    s += "\033[4" + std::to_string(c) + "m  " + std::to_string(c) + "    ";
  s += At(13, 12) + "\033[5m";
  for (int c = 0; c < 8; ++c)
    s += "\033[4" + std::to_string(c) + "m  " + std::to_string(c) + "    ";
  s += "\033[0;1;37;44m" + At(15, 12) + std::string(14, kLight) + std::string(14, kMedium) +
       std::string(14, kDark) + std::string(14, kBlock);
  // Saved cursor: the second text lands after the first, written out of order.
  s += At(17, 12) + "\033[s" + At(17, 40) + "\033[1;35m" + kHeart + " placed by the cursor " +
       kNote + "\033[u\033[0;1;36;44mleft part, then";
  // A line erased in green, with text over it.
  s += At(19, 1) + "\033[0;42m\033[K" + At(19, 30) + "\033[1;37mErased in its own colour";
  s += "\033[0;1;37;44m" + At(21, 12) + "Type M for the menu, BYE to hang up.";
  s += "\033[0m" + At(23, 1);
  return s;
}

}  // namespace

void HostSim::CmdArt(const std::vector<std::string>&) {
  Emit(ArtScreen(data_->systemName));
  MainPrompt();
}

}  // namespace hostsim
