// The byte-level pieces under the devices: break marks from a tty, the telnet layer,
// and what counts as a dialable host.
#include <gtest/gtest.h>

#include <string>

#include "platform/line/LineHostSize.h"
#include "platform/line/ParityMark.h"
#include "platform/line/TcpDial.h"
#include "platform/line/TelnetLink.h"

namespace vt {
namespace {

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
  const MarkCase cases[] = {
      {"hello", "hello", false, 0},
      {Bytes({'a', 0xFF, 0xFF, 'b'}), Bytes({'a', 0xFF, 'b'}), false, 0},
      {Bytes({'o', 'l', 'd', 0xFF, 0, 0, 'n', 'e', 'w'}), "new", true, 0},
      {Bytes({'a', 0xFF, 0, 'x', 'b'}), "ab", false, 1},
      {Bytes({0xFF, 'q'}), Bytes({0xFF, 'q'}), false, 0},
      {Bytes({0, 0, 'z'}), Bytes({0, 0, 'z'}), false, 0},
  };
  for (const auto& c : cases) {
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
  for (size_t cut = 0; cut <= all.size(); ++cut) {
    ParityMarkDecoder d;
    ParityMarkDecoder::Output first, second;
    d.Feed(reinterpret_cast<const uint8_t*>(all.data()), cut, &first);
    d.Feed(reinterpret_cast<const uint8_t*>(all.data()) + cut, all.size() - cut, &second);
    EXPECT_TRUE(first.broke || second.broke) << cut;
    // Whatever came after the break survives, 0xFF undoubled.
    std::string after = second.broke ? second.bytes : first.bytes + second.bytes;
    EXPECT_EQ(after, Bytes({'y', 0xFF})) << cut;
  }
}

struct Wire {
  std::string toNetwork, toLine;
  int breaks = 0;
  TelnetLink link{{[this](const uint8_t* p, size_t n) { toNetwork.append((const char*)p, n); },
                   [this](const uint8_t* p, size_t n) { toLine.append((const char*)p, n); },
                   [this] { ++breaks; }}};
  void Net(const std::string& s) { link.FromNetwork((const uint8_t*)s.data(), s.size()); }
  void Line(const std::string& s) { link.FromLine((const uint8_t*)s.data(), s.size()); }
};

constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;

TEST(TelnetLink, OffersBinaryAndSuppressGoAhead) {
  Wire w;
  w.link.Start();
  EXPECT_EQ(w.toNetwork, Bytes({IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3}));
  w.toNetwork.clear();
  // The server agrees to everything: no further answers, binary both ways.
  w.Net(Bytes({IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3}));
  EXPECT_EQ(w.toNetwork, "");
  EXPECT_TRUE(w.link.BinaryToPeer());
  EXPECT_TRUE(w.link.BinaryFromPeer());
  EXPECT_EQ(w.toLine, "");
}

TEST(TelnetLink, EscapesIacBothWays) {
  Wire w;
  w.link.Start();
  w.Net(Bytes({IAC, DO, 0, IAC, WILL, 0}));
  w.toNetwork.clear();
  w.Line(Bytes({'a', 0xFF, 'b', '\r'}));
  EXPECT_EQ(w.toNetwork, Bytes({'a', 0xFF, 0xFF, 'b', '\r'}));
  w.Net(Bytes({'c', IAC, IAC, 'd', 0}));
  EXPECT_EQ(w.toLine, Bytes({'c', 0xFF, 'd', 0}));
}

TEST(TelnetLink, AnswersServerInitiatedNegotiation) {
  Wire w;
  w.Net(Bytes({IAC, WILL, 1}));  // the server echoes
  EXPECT_EQ(w.toNetwork, Bytes({IAC, DO, 1}));
  w.toNetwork.clear();
  w.Net(Bytes({IAC, DO, 24}));  // terminal type
  EXPECT_EQ(w.toNetwork, Bytes({IAC, WILL, 24}));
  w.toNetwork.clear();
  w.Net(Bytes({IAC, SB, 24, 1, IAC, SE}));
  EXPECT_EQ(w.toNetwork, Bytes({IAC, SB, 24, 0, 'A', 'N', 'S', 'I', IAC, SE}));
  w.toNetwork.clear();
  w.Net(Bytes({IAC, DO, 31}));  // window size
  EXPECT_EQ(w.toNetwork, Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 25, IAC, SE}));
  w.toNetwork.clear();
  w.Net(Bytes({IAC, DO, 39}));  // something we do not do
  EXPECT_EQ(w.toNetwork, Bytes({IAC, WONT, 39}));
}

TEST(TelnetLink, WindowSizeHasTheRowsTheTerminalShows) {
  LineSetHostRows(23);
  Wire w;
  w.Net(Bytes({IAC, DO, 31}));
  LineSetHostRows(kLineDefaultHostRows);
  EXPECT_EQ(w.toNetwork, Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 23, IAC, SE}));
}

TEST(TelnetLink, NonBinaryPeerGetsCrNulAndLosesTheNulOfItsOwn) {
  Wire w;
  w.link.Start();
  w.Net(Bytes({IAC, DONT, 0, IAC, WONT, 0}));
  EXPECT_FALSE(w.link.BinaryToPeer());
  w.Line("a\rb");
  EXPECT_EQ(w.toNetwork.substr(w.toNetwork.size() - 4), Bytes({'a', '\r', 0, 'b'}));
  w.Net(Bytes({'x', '\r', 0, 'y', '\r'}));
  w.Net(Bytes({0, 'z'}));  // the NUL of a CR NUL split over two reads
  EXPECT_EQ(w.toLine, "x\ry\rz");
}

TEST(TelnetLink, PlainPeerDataPassesUnchanged) {
  Wire w;
  w.link.Start();
  w.toNetwork.clear();
  w.Net(Bytes({'h', 'i', '\r', 0, '\n'}));
  EXPECT_EQ(w.toLine, Bytes({'h', 'i', '\r', 0, '\n'}));
  w.Line("ok\r");
  EXPECT_EQ(w.toNetwork, "ok\r");
  EXPECT_FALSE(w.link.PeerNegotiates());
}

TEST(TelnetLink, BreakIsReported) {
  Wire w;
  w.Net(Bytes({'a', IAC, 243, 'b'}));
  EXPECT_EQ(w.breaks, 1);
  EXPECT_EQ(w.toLine, "ab");
}

struct HostCase {
  const char* number;
  bool ok;
  const char* host;
  uint16_t port;
};

TEST(TcpDialParse, AcceptsHostsAndRefusesTheRest) {
  const HostCase cases[] = {
      {"localhost", true, "localhost", 23},
      {"bbs.example.org:2323", true, "bbs.example.org", 2323},
      {"127.0.0.1:65535", true, "127.0.0.1", 65535},
      {"[::1]:2323", true, "::1", 2323},
      {"[::1]", true, "::1", 23},
      {"fe80::1", true, "fe80::1", 23},
      {"my_host-2", true, "my_host-2", 23},
      {"", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:23x", false, "", 0},
      {":23", false, "", 0},
      {"5551234", false, "", 0},
      {"1-800-555-1234", false, "", 0},
      {"two words", false, "", 0},
      {"-option", false, "", 0},
      {"[::1", false, "", 0},
      {"[zz]:23", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    uint16_t port = 0;
    bool ok = TcpDialParse(c.number, &host, &port);
    EXPECT_EQ(ok, c.ok) << c.number;
    if (ok && c.ok) {
      EXPECT_EQ(host, c.host) << c.number;
      EXPECT_EQ(port, c.port) << c.number;
    }
  }
}

}  // namespace
}  // namespace vt
