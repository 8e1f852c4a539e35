// The telnet layer byte for byte: what it answers each option, how Enter leaves, when it
// echoes, the window size, and what never reaches the line.
#include "platform/line/TelnetLink.h"

#include <gtest/gtest.h>

#include <string>

namespace vt {
namespace {

// Plays both neighbours of a TelnetLink, the network and the line, and compares the exact bytes it
// passes to each. Wire gathers both outputs in strings through the link's callbacks, so a test can
// check them as soon as Net or Line returns. To reach a given state, a test first feeds the host's
// option commands and drops the replies with TakeNetwork, then sends its data. Byte strings are
// built from numbers because they hold NULs and values above 127.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s.push_back(static_cast<char>(c));
  return s;
}

constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240, DM = 242,
              BRK = 243;
constexpr int BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// The callbacks hold `this`, so a Wire must stay where it was built and not be copied or moved.
struct Wire {
  explicit Wire(TelnetLink::Options options = {})
      : link({[this](const uint8_t* p, size_t n) { toNetwork.append((const char*)p, n); },
              [this](const uint8_t* p, size_t n) { toLine.append((const char*)p, n); },
              [this] { ++breaks; }},
             options) {}
  // Declared before `link`, so the strings exist before its callbacks can run and are destroyed
  // after it.
  std::string toNetwork, toLine;
  int breaks = 0;
  TelnetLink link;
  void Net(const std::string& s) { link.FromNetwork((const uint8_t*)s.data(), s.size()); }
  void Line(const std::string& s) { link.FromLine((const uint8_t*)s.data(), s.size()); }
  std::string TakeNetwork() { return std::exchange(toNetwork, ""); }
};

// The host's DO lets us send binary and its WILL announces binary from its side, so the pair
// covers both directions.
const std::string kAgreeBinary = Bytes({IAC, DO, BINARY, IAC, WILL, BINARY});
const std::string kRefuseBinary = Bytes({IAC, DONT, BINARY, IAC, WONT, BINARY});

TEST(TelnetLink, OffersBinaryAndSuppressGoAhead) {
  Wire w;
  w.link.Start();
  EXPECT_EQ(w.TakeNetwork(),
            Bytes({IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO, SGA}));
  // The server agrees to everything: no further answers, binary both ways.
  w.Net(kAgreeBinary + Bytes({IAC, DO, SGA, IAC, WILL, SGA}));
  EXPECT_EQ(w.toNetwork, "");
  EXPECT_TRUE(w.link.BinaryToPeer());
  EXPECT_TRUE(w.link.BinaryFromPeer());
  EXPECT_EQ(w.toLine, "");
}

TEST(TelnetLink, EscapesIacBothWaysAndSendsCrRawWhenBinary) {
  Wire w;
  w.link.Start();
  w.Net(kAgreeBinary);
  w.TakeNetwork();
  w.Line(Bytes({'a', 0xFF, 'b', '\r'}));
  // Binary mode still doubles 0xFF, since IAC keeps its meaning; only the NUL after CR is dropped,
  // so four bytes become five.
  EXPECT_EQ(w.toNetwork, Bytes({'a', 0xFF, 0xFF, 'b', '\r'}));
  w.Net(Bytes({'c', IAC, IAC, 'd', 0}));
  EXPECT_EQ(w.toLine, Bytes({'c', 0xFF, 'd', 0}));
}

struct AnswerCase {
  std::string peer;
  std::string answer;
};

// Start is not called, so each request comes unprompted, and a fresh Wire per row keeps option
// states apart. DO is answered by WILL or WONT, WILL by DO or DONT. The host may echo, but we
// refuse to. The window size goes high byte first: 80 by 25 is 0, 80, 0, 25.
TEST(TelnetLink, AnswersEachOptionExactlyAndRefusesTheRest) {
  const AnswerCase cases[] = {
      {Bytes({IAC, WILL, ECHO}), Bytes({IAC, DO, ECHO})},
      {Bytes({IAC, DO, ECHO}), Bytes({IAC, WONT, ECHO})},
      {Bytes({IAC, DO, TTYPE}), Bytes({IAC, WILL, TTYPE})},
      {Bytes({IAC, DO, TTYPE, IAC, SB, TTYPE, 1, IAC, SE}),
       Bytes({IAC, WILL, TTYPE, IAC, SB, TTYPE, 0, 'A', 'N', 'S', 'I', IAC, SE})},
      {Bytes({IAC, WILL, TTYPE}), Bytes({IAC, DONT, TTYPE})},
      {Bytes({IAC, DO, NAWS}), Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE})},
      {Bytes({IAC, DO, 34}), Bytes({IAC, WONT, 34})},      // linemode
      {Bytes({IAC, DO, 39}), Bytes({IAC, WONT, 39})},      // new environment
      {Bytes({IAC, WILL, 5}), Bytes({IAC, DONT, 5})},      // status
      {Bytes({IAC, WILL, 200}), Bytes({IAC, DONT, 200})},  // no such option
      {Bytes({IAC, DONT, 39}), ""},                        // never on: nothing to say
      {Bytes({IAC, WONT, 5}), ""},
  };
  for (const auto& c : cases) {
    Wire w;
    w.Net(c.peer);
    EXPECT_EQ(w.toNetwork, c.answer) << testing::PrintToString(c.peer);
    EXPECT_EQ(w.toLine, "");
  }
}

TEST(TelnetLink, WindowSizeGoesAgainAtEachChangeOnceAgreed) {
  Wire w({false, 80, 24});
  // The size is kept though not sent: the first report below says 100 by 30, not the 80 by 24
  // given at the start.
  w.link.SetWindowSize(100, 30);  // not asked for yet: nothing goes
  EXPECT_EQ(w.toNetwork, "");
  w.Net(Bytes({IAC, DO, NAWS}));
  EXPECT_EQ(w.TakeNetwork(), Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 100, 0, 30, IAC, SE}));
  // The same size again is no change, so nothing goes.
  w.link.SetWindowSize(100, 30);
  EXPECT_EQ(w.toNetwork, "");
  w.link.SetWindowSize(132, 255);  // 255 is doubled inside the subnegotiation
  EXPECT_EQ(w.TakeNetwork(), Bytes({IAC, SB, NAWS, 0, 132, 0, IAC, IAC, IAC, SE}));
  w.Net(Bytes({IAC, DONT, NAWS}));
  w.TakeNetwork();
  w.link.SetWindowSize(80, 24);
  EXPECT_EQ(w.toNetwork, "");
}

struct EnterCase {
  const char* what;
  bool crlf;
  std::string peer;  // what the host said first
  std::string typed;
  std::string sent;
};

// An LF right after a CR belongs to the same Enter: "a\r\n" goes as CR NUL, not as two line ends.
// An LF on its own, as after the "b", passes as it is. Once binary is agreed, the CR LF setting
// has no effect.
TEST(TelnetLink, EnterGoesAsCrNulOrCrLfUnlessBinary) {
  const EnterCase cases[] = {
      {"refused binary", false, kRefuseBinary, "a\rb", Bytes({'a', '\r', 0, 'b'})},
      {"refused binary, CR LF", true, kRefuseBinary, "a\rb", "a\r\nb"},
      {"never negotiates", false, "", "a\r", Bytes({'a', '\r', 0})},
      {"never negotiates, CR LF", true, "", "a\r", "a\r\n"},
      {"line sends CR LF", false, "", "a\r\n", Bytes({'a', '\r', 0})},
      {"line sends CR LF, CR LF", true, "", "a\r\nb\n", "a\r\nb\n"},
      {"binary", false, kAgreeBinary, "a\rb", "a\rb"},
      {"binary, CR LF", true, kAgreeBinary, "a\rb", "a\rb"},
  };
  for (const auto& c : cases) {
    Wire w({c.crlf, 80, 24});
    w.Net(c.peer);
    // Drops the replies to the host's opening, so only the typed bytes are compared.
    w.TakeNetwork();
    w.Line(c.typed);
    EXPECT_EQ(w.toNetwork, c.sent) << c.what;
  }
}

TEST(TelnetLink, EchoesLocallyWhileTheHostDoesNot) {
  Wire w;
  w.Line("hix\b\r");
  // The backspace rubs out the "x" by stepping back, writing a space and stepping back again; CR
  // is echoed as CR LF.
  EXPECT_EQ(w.toLine, "hix\b \b\r\n");
  w.Net(Bytes({IAC, WILL, ECHO}));
  w.toLine.clear();
  w.Line("secret\r");
  EXPECT_EQ(w.toLine, "");  // the host echoes (or hides a password)
  w.Net(Bytes({IAC, WONT, ECHO}));
  w.Line("x");
  EXPECT_EQ(w.toLine, "x");
  // A binary link carries transfers: never an echo there.
  Wire binary;
  // This host never offered to echo, so binary alone must be what keeps the line quiet.
  binary.Net(kAgreeBinary);
  binary.Line("abc");
  EXPECT_EQ(binary.toLine, "");
}

TEST(TelnetLink, SynchAndBreakNeverReachTheLineAndCrNulLosesItsNul) {
  Wire w;
  w.Net(Bytes({'a', IAC, DM, 'b', IAC, BRK, 'c'}));
  EXPECT_EQ(w.toLine, "abc");
  EXPECT_EQ(w.breaks, 1);
  Wire plain;  // a peer that never negotiates: its data arrives unchanged
  plain.Net(Bytes({'h', '\r', 0, '\n'}));
  EXPECT_EQ(plain.toLine, Bytes({'h', '\r', 0, '\n'}));
  Wire text;
  // An explicit refusal, unlike the silence of `plain`, makes the link treat CR NUL as text and
  // drop the NUL.
  text.Net(kRefuseBinary);
  // The last CR is passed on at once, and the link must remember it until the next read.
  text.Net(Bytes({'x', '\r', 0, 'y', '\r'}));
  text.Net(Bytes({0, 'z'}));  // the NUL of a CR NUL split over two reads
  EXPECT_EQ(text.toLine, "x\ry\rz");
}

}  // namespace
}  // namespace vt
