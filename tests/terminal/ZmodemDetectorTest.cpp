// The terminal's watch for a Zmodem start in the host's output.
#include <gtest/gtest.h>

#include "terminal/ZmodemDetector.h"

namespace {

struct Scanned {
  ZmodemAutoStart start = ZmodemAutoStart::None;
  std::string show, rest;
};

// Feeds `pieces` in turn until a start; what was shown and what the engine gets.
Scanned Scan(std::initializer_list<std::string> pieces) {
  // A fresh detector for each call keeps bytes held back in one case out of the next.
  ZmodemDetector d;
  Scanned s;
  for (const std::string& p : pieces) {
    // Both strings are passed again for each piece and must be appended to: the pieces ending in
    // "B02" and then "x" are expected to show as one text.
    s.start = d.Scan(reinterpret_cast<const uint8_t*>(p.data()), p.size(), &s.show, &s.rest);
    if (s.start != ZmodemAutoStart::None) return s;
  }
  // Without a start, bytes still held as a possible beginning belong to the screen: "abc**" must
  // come out whole, stars included.
  s.show += d.TakeHeld();
  return s;
}

TEST(ZmodemDetectorTest, FindsStartsAcrossReadsAndShowsEverythingElse) {
  // The literal is split after \x18 because B is a hex digit and would otherwise be read as part
  // of the escape.
  const std::string zrqinit =
      "**\x18"
      "B00000000000000\r\x8a\x11";
  struct Case {
    const char* what;
    // The list does not own its strings; they live as long as the array below, so a Case must not
    // be copied beyond it.
    std::initializer_list<std::string> pieces;
    ZmodemAutoStart start;
    std::string show, rest;
  } cases[] = {
      {"a download", {"rz\r" + zrqinit}, ZmodemAutoStart::Download, "rz\r", zrqinit},
      {"an upload",
       {"Ready\r\n**\x18"
        "B0100000023be50\r\x8a"},
       ZmodemAutoStart::Upload,
       "Ready\r\n",
       "**\x18"
       "B0100000023be50\r\x8a"},
      {"cut in every place",
       {"x*", "*", "\x18", "B", "0", "0rest"},
       ZmodemAutoStart::Download,
       "x",
       "**\x18"
       "B00rest"},
      {"more pads",
       {"***\x18"
        "B00"},
       ZmodemAutoStart::Download,
       "*",
       "**\x18"
       "B00"},
      {"stars in text", {"** NEW FILES **\r\n"}, ZmodemAutoStart::None, "** NEW FILES **\r\n", ""},
      {"another frame",
       {"**\x18"
        "B02",
        "x"},
       ZmodemAutoStart::None,
       "**\x18"
       "B02x",
       ""},
      {"a false start then a real one",
       {"*a**\x18", "B01"},
       ZmodemAutoStart::Upload,
       "*a",
       "**\x18"
       "B01"},
      {"held at the end", {"abc**"}, ZmodemAutoStart::None, "abc**", ""},
  };
  for (const Case& c : cases) {
    const Scanned s = Scan(c.pieces);
    EXPECT_EQ(s.start, c.start) << c.what;
    EXPECT_EQ(s.show, c.show) << c.what;
    EXPECT_EQ(s.rest, c.rest) << c.what;
  }
}

}  // namespace
