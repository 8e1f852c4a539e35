// Select graphic rendition: the PC attribute from SGR parameters, with the colours of
// 256-colour and true-colour hosts brought to the nearest of the PC's sixteen.
#include <array>

#include "terminal/ScreenWriterParams.h"

namespace {

struct SgrEntry {
  uint8_t andMask;
  uint8_t orMask;
};

// ANSI colour number 0-7 to the PC's colour bits (red and blue swap places).
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr auto kSgrTable = [] {
  std::array<SgrEntry, 108> t{};
  for (auto& e : t) e = {0xFF, 0x00};
  t[0] = {0x00, 0x07};
  t[1] = {0xFF, 0x08};
  t[4] = {0xF8, 0x01};  // the PC shows underline as blue
  t[5] = {0xFF, 0x80};
  t[7] = {0xF8, 0x70};
  t[8] = {0x88, 0x00};
  t[22] = {0xF7, 0x00};  // normal intensity
  t[25] = {0x7F, 0x00};  // blink off
  t[39] = {0xF8, 0x07};  // default foreground
  t[49] = {0x8F, 0x00};  // default background
  for (int i = 0; i < 8; ++i) {
    t[30 + i] = {0xF8, kPcColour[i]};
    t[40 + i] = {0x8F, static_cast<uint8_t>(kPcColour[i] << 4)};
    // The bright colours: high intensity, and for the background the blink bit, which
    // the window draws as a bright background.
    t[90 + i] = {0xF0, static_cast<uint8_t>(kPcColour[i] | 0x08)};
    t[100 + i] = {0x0F, static_cast<uint8_t>(kPcColour[i] << 4 | 0x80)};
  }
  return t;
}();

// The PC's sixteen colours as the VGA shows them, by PC colour number.
constexpr uint8_t kPcRgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                   {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                   {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                   {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

int NearestPcColour(int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = r - kPcRgb[i][0], dg = g - kPcRgb[i][1], db = b - kPcRgb[i][2];
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// Colour n of the 256: the sixteen, the 6 x 6 x 6 cube, the grey ramp.
int PcColourOf256(int n) {
  if (n < 16) return kPcColour[n & 7] | (n & 8);
  if (n < 232) {
    constexpr int kLevel[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return NearestPcColour(kLevel[n / 36], kLevel[n / 6 % 6], kLevel[n % 6]);
  }
  const int grey = 8 + 10 * (n - 232);
  return NearestPcColour(grey, grey, grey);
}

// The colour that follows a 38 or 48 at *i, as a PC colour 0-15, or -1 for none;
// *i is left on its last parameter.
int ExtendedColour(const ScreenWriter::Params& ps, int* i) {
  const int at = *i;
  if (ps.colonAfter[at]) {
    // "38:5:n", "38:2:r:g:b" or "38:2:space:r:g:b": the group ends at the first ";".
    int last = at + 1;
    while (last + 1 < ps.count && ps.colonAfter[last]) ++last;
    *i = last;
    const int kind = ps.Get(at + 1, 0);
    if (kind == 5) return PcColourOf256(ps.Get(at + 2, 0));
    if (kind != 2) return -1;
    const int r = last - at >= 5 ? at + 3 : at + 2;
    return NearestPcColour(ps.Get(r, 0), ps.Get(r + 1, 0), ps.Get(r + 2, 0));
  }
  const int kind = ps.Get(at + 1, 0);
  if (kind == 5) {
    *i = at + 2;
    return PcColourOf256(ps.Get(at + 2, 0));
  }
  if (kind == 2) {
    *i = at + 4;
    return NearestPcColour(ps.Get(at + 2, 0), ps.Get(at + 3, 0), ps.Get(at + 4, 0));
  }
  *i = at + 1;
  return -1;
}

}  // namespace

// The common SGR, digits and ";" only and no extended colour, read as it goes: a host's art
// changes colour every few characters. False, with nothing changed, for any other.
bool ScreenWriter::ApplySgrPlain(const uint8_t* p, const uint8_t* e) {
  uint8_t a = attribute_;
  bool glyphs = glyphs_;
  for (;;) {
    int n = 0;
    const uint8_t* start = p;
    while (p < e && *p >= '0' && *p <= '9') n = (n * 10 + (*p++ - '0')) & 0xFF;
    if (p < e && *p != ';') return false;
    if (p == start) {
      a = kDefaultAttribute;
      glyphs = false;
    } else if (n == 38 || n == 48) {
      return false;
    } else {
      if (n <= 12 && (n == 0 || n >= 10)) glyphs = n == 11 || n == 12;
      if (n < static_cast<int>(kSgrTable.size())) {
        a = static_cast<uint8_t>((a & kSgrTable[n].andMask) | kSgrTable[n].orMask);
      }
    }
    if (p == e) break;
    ++p;  // the ";"
  }
  attribute_ = a;
  glyphs_ = glyphs;
  return true;
}

// Each parameter in turn. 38 and 48 take their colour from what follows ("5;n" or
// "2;r;g;b", or the same after colons) and never read it as SGRs of its own.
void ScreenWriter::ApplySgr(const Params& ps) {
  if (ps.marker != 0 || ps.intermediate) return;
  for (int i = 0; i < ps.count; ++i) {
    if (!ps.given[i]) {
      attribute_ = kDefaultAttribute;
      glyphs_ = false;
      continue;
    }
    const int n = ps.value[i];
    if (n == 38 || n == 48) {
      const int colour = ExtendedColour(ps, &i);
      if (colour < 0) return;  // a colour this writer cannot read: the rest would be misread
      if (n == 38) {
        attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | colour);
      } else {
        attribute_ =
            static_cast<uint8_t>((attribute_ & 0x0F) | (colour & 7) << 4 | (colour & 8) << 4);
      }
      continue;
    }
    // Sub-parameters of any other SGR ("4:3") are not SGRs of their own.
    while (ps.colonAfter[i] && i + 1 < ps.count) ++i;
    if (n == 10 || n == 11 || n == 12) glyphs_ = n != 10;
    if (n == 0) glyphs_ = false;
    if (n < static_cast<int>(kSgrTable.size())) {
      attribute_ = static_cast<uint8_t>((attribute_ & kSgrTable[n].andMask) | kSgrTable[n].orMask);
    }
  }
}
