// Every address form a phone book number can hold, and what is refused.
#include "platform/line/LineAddress.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// The short names keep each table row on one line.
constexpr auto T = LineLinkKind::kTelnet;
constexpr auto S = LineLinkKind::kSsh;
constexpr auto R = LineLinkKind::kRlogin;
constexpr auto W = LineLinkKind::kRaw;

// One input with the result expected of it. In a refused row only the text and ok count, because
// the loop moves on before it compares the other fields.
struct AddressCase {
  const char* text;
  bool ok;
  LineLinkKind kind;
  const char* user;
  // Expected without brackets: "[::1]:2323" must give "::1".
  const char* host;
  uint16_t port;
  bool crlf;
};

TEST(LineAddress, ParsesEveryFormAndRefusesTheRest) {
  const AddressCase cases[] = {
      {"localhost", true, T, "", "localhost", 23, false},
      {"bbs.example.org:2323", true, T, "", "bbs.example.org", 2323, false},
      {"127.0.0.1:65535", true, T, "", "127.0.0.1", 65535, false},
      {"[::1]:2323", true, T, "", "::1", 2323, false},
      {"[::1]", true, T, "", "::1", 23, false},
      {"fe80::1", true, T, "", "fe80::1", 23, false},
      {"my_host-2", true, T, "", "my_host-2", 23, false},
      {"telnet://bbs.example.org", true, T, "", "bbs.example.org", 23, false},
      {"TELNET://[::1]:2323?CRLF", true, T, "", "::1", 2323, true},
      {"telnet://mud.example.org:4000?crlf", true, T, "", "mud.example.org", 4000, true},
      {"ssh://bbs.example.org", true, S, "", "bbs.example.org", 22, false},
      {"ssh://alice@127.0.0.1:2222", true, S, "alice", "127.0.0.1", 2222, false},
      {"ssh://bbs@[2001:db8::7]:22", true, S, "bbs", "2001:db8::7", 22, false},
      {"rlogin://bbs.example.org", true, R, "", "bbs.example.org", 513, false},
      {"rlogin://guest@[::1]:5513", true, R, "guest", "::1", 5513, false},
      {"raw://127.0.0.1:6000", true, W, "", "127.0.0.1", 6000, false},
      {"raw://[::1]:6000", true, W, "", "::1", 6000, false},
      // Refused.
      {"", false, T, "", "", 0, false},
      {"host:", false, T, "", "", 0, false},
      {"host:0", false, T, "", "", 0, false},
      {"host:65536", false, T, "", "", 0, false},
      {"host:23x", false, T, "", "", 0, false},
      {":23", false, T, "", "", 0, false},
      {"5551234", false, T, "", "", 0, false},
      {"1-800-555-1234", false, T, "", "", 0, false},
      {"two words", false, T, "", "", 0, false},
      {"-option", false, T, "", "", 0, false},
      {"[::1", false, T, "", "", 0, false},
      {"[zz]:23", false, T, "", "", 0, false},
      {"[127.0.0.1]:23", false, T, "", "", 0, false},
      {"raw://127.0.0.1", false, W, "", "", 0, false},
      {"raw://user@host:23", false, W, "", "", 0, false},
      {"telnet://user@host", false, T, "", "", 0, false},
      {"telnet://host?binary", false, T, "", "", 0, false},
      {"ssh://host?crlf", false, S, "", "", 0, false},
      {"ssh://@host", false, S, "", "", 0, false},
      {"ssh://a b@host", false, S, "", "", 0, false},
      {"ssh://::1:22", false, S, "", "", 0, false},
      {"ssh://", false, S, "", "", 0, false},
      {"gopher://host", false, T, "", "", 0, false},
  };
  for (const auto& c : cases) {
    // A fresh address for each row, so no field left by an earlier row can satisfy a check.
    LineAddress a;
    bool ok = LineAddressParse(c.text, &a);
    EXPECT_EQ(ok, c.ok) << c.text;
    // A wrong verdict is already reported above; skipping the fields here avoids follow-on
    // failures and lets the remaining rows run.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(a.kind, c.kind) << c.text;
    EXPECT_EQ(a.user, c.user) << c.text;
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.enterAsCrLf, c.crlf) << c.text;
  }
}

// The description spells out the port even when it came from the default, and puts back the
// brackets that parsing removed, so the port's colon stays distinct from the host's.
TEST(LineAddress, DescribesWithKindUserAndBracketedV6) {
  LineAddress a;
  ASSERT_TRUE(LineAddressParse("ssh://alice@[::1]:2222", &a));
  EXPECT_EQ(LineAddressDescribe(a), "ssh alice@[::1]:2222");
  // Parsing into the same object also checks that the user "alice" and port 2222 from the first
  // address don't linger.
  ASSERT_TRUE(LineAddressParse("bbs.example.org", &a));
  EXPECT_EQ(LineAddressDescribe(a), "telnet bbs.example.org:23");
}

}  // namespace
}  // namespace vt
