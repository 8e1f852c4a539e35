// The terminal's frame filter: what is shown of the host's bytes, fed in pieces.
#include "session/HostFrameFilter.h"

#include <gtest/gtest.h>

namespace {

std::string Shown(const std::vector<std::string>& pieces) {
  HostFrameFilter filter(219);
  std::string out;
  for (const std::string& p : pieces) {
    filter.Filter(reinterpret_cast<const uint8_t*>(p.data()), p.size(), &out);
  }
  return out;
}

TEST(HostFrameFilter, DropsFramesKeepsTheChatEndAndEverythingElse) {
  const struct {
    std::vector<std::string> pieces;
    std::string shown;
  } cases[] = {
      {{"plain text\r\n"}, "plain text\r\n"},
      {{"before\x01TXT396\x02"
        "after"},
       "beforeafter"},
      {{"a\x01TX", "T259\x03text",
        "\x02"
        "b"},
       "ab"},                                        // split over reads, with a text
      {{"end\x01TXT219\x02"}, "end\x01TXT219\x02"},  // the chat's end stays for the screen
      {{"\x01"
        "ABC\x01TXT1\x02!"},
       "\x01"
       "ABC!"},  // a lone SOH is no frame
      {{"\x01\x01TXT396\x02"}, "\x01"},
      {{"\x01TXT" + std::string(100, 'x')}, "\x01TXT" + std::string(100, 'x')},  // no STX
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Shown(c.pieces), c.shown);
  }
}

}  // namespace
