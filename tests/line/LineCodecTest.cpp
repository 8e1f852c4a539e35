// The byte-level pieces under a tty: its break marks.
#include <gtest/gtest.h>

#include <string>

#include "platform/line/ParityMark.h"

namespace vt {
namespace {

// Appends byte by byte, so zeros stay in the string instead of ending it as they would in a C
// literal.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s.push_back(static_cast<char>(c));
  return s;
}

struct MarkCase {
  std::string in;
  std::string out;
  bool broke;
  size_t errors;
};

TEST(ParityMarkDecoder, DecodesEveryMark) {
  // A doubled 0xFF yields one; 0xFF 0 0 is a break and discards the "old" before it; 0xFF 0 x
  // counts one error and drops the x.
  const MarkCase cases[] = {
      {"hello", "hello", false, 0},
      {Bytes({'a', 0xFF, 0xFF, 'b'}), Bytes({'a', 0xFF, 'b'}), false, 0},
      {Bytes({'o', 'l', 'd', 0xFF, 0, 0, 'n', 'e', 'w'}), "new", true, 0},
      {Bytes({'a', 0xFF, 0, 'x', 'b'}), "ab", false, 1},
      {Bytes({0xFF, 'q'}), Bytes({0xFF, 'q'}), false, 0},
      {Bytes({0, 0, 'z'}), Bytes({0, 0, 'z'}), false, 0},
  };
  for (const auto& c : cases) {
    // The decoder carries a partial mark from feed to feed, so each row needs its own.
    ParityMarkDecoder d;
    ParityMarkDecoder::Output out;
    d.Feed(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), &out);
    EXPECT_EQ(out.bytes, c.out);
    EXPECT_EQ(out.broke, c.broke);
    EXPECT_EQ(out.errors, c.errors);
  }
}

TEST(ParityMarkDecoder, BreakSplitOverReadsIsStillABreak) {
  std::string all = Bytes({'x', 0xFF, 0, 0, 'y', 0xFF, 0xFF});
  // Cuts 0 to 7 include an empty feed at either end. Cut 3 leaves 0xFF 0 in the first feed, and
  // the second must finish the break.
  for (size_t cut = 0; cut <= all.size(); ++cut) {
    ParityMarkDecoder d;
    ParityMarkDecoder::Output first, second;
    d.Feed(reinterpret_cast<const uint8_t*>(all.data()), cut, &first);
    d.Feed(reinterpret_cast<const uint8_t*>(all.data()) + cut, all.size() - cut, &second);
    EXPECT_TRUE(first.broke || second.broke) << cut;
    // Whatever came after the break survives, 0xFF undoubled.
    std::string after = second.broke ? second.bytes : first.bytes + second.bytes;
    // At cut 6 the lone 0xFF must be held back until its twin arrives.
    EXPECT_EQ(after, Bytes({'y', 0xFF})) << cut;
  }
}

}  // namespace
}  // namespace vt
