// The virtual modem against loopback peers: telnet and plain TCP servers opened here,
// registered endpoints on socket pairs. Real time is used only for the network, with
// short bounded waits.
#include "platform/line/VirtualModem.h"

#include "platform/line/LineDialAgent.h"
#include "platform/line/LineHostSize.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>

#include "LineTestUtil.h"

namespace vt {
namespace {

using linetest::Collect;
using linetest::PeerClosed;
using linetest::ReadBytes;
using linetest::Send;
using linetest::Signalled;
using linetest::TcpListener;
using linetest::Type;

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s.push_back(static_cast<char>(c));
  return s;
}

constexpr int IAC = 255, WILL = 251, DO = 253;
const std::string kOffers = Bytes({IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3});
const std::string kAgree = Bytes({IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3});

class VirtualModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LineSettings s;
    s.bitsPerSecond = 38400;
    modem.SetLine(s);
    modem.SetControl(true, true);
  }
  void TearDown() override {
    for (int fd : fds) close(fd);
  }
  // Dials and returns the server's side of the call.
  int DialListener(TcpListener& server) {
    Type(modem, "ATDT" + server.Address() + "\r");
    int fd = server.Accept();
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
  // Dials the endpoint "TestPoint" (a socket pair) and returns the far end of the call,
  // or -1 when it did not connect. The test closes it and unregisters the endpoint.
  int DialEndpoint() {
    int far = -1;
    VirtualModemRegisterEndpoint("TestPoint", [&far] {
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
      far = sv[1];
      return sv[0];
    });
    Type(modem, "ATDT testpoint\r");
    if (Collect(modem, "V42\r\n").find("CONNECT") == std::string::npos) return -1;
    return far;
  }
  VirtualModem modem;
  std::vector<int> fds;
};

TEST_F(VirtualModemTest, CommandModeAnswersAndSettlesItsFd) {
  EXPECT_EQ(modem.Describe(), "virtual modem");
  EXPECT_FALSE(modem.Status().dcd);
  EXPECT_TRUE(modem.Status().cts);
  Type(modem, "ATE0\r");
  EXPECT_TRUE(Signalled(modem));
  EXPECT_EQ(Collect(modem, "OK\r\n"), "ATE0\r\r\nOK\r\n");
  // Everything taken: the fd must not stay readable, or the hardware thread would spin.
  EXPECT_FALSE(Signalled(modem));
  Type(modem, "ATI\r");
  EXPECT_EQ(Collect(modem, "OK\r\n"), "\r\nVantrel virtual modem\r\n\r\nOK\r\n");
}

TEST_F(VirtualModemTest, TelnetCallNegotiatesAndEscapesBothWays) {
  TcpListener server;
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  std::string answer = Collect(modem, "V42\r\n");
  EXPECT_NE(answer.find("\r\nCONNECT 38400/ARQ/V42\r\n"), std::string::npos) << answer;
  EXPECT_TRUE(modem.Status().dcd);
  EXPECT_EQ(ReadBytes(peer, kOffers.size()), kOffers);

  Send(peer, kAgree + Bytes({'A', IAC, IAC, 'B', '\r', 0}));
  // Binary from the peer: the NUL after the CR is data.
  EXPECT_EQ(Collect(modem, Bytes({'\r', 0})), Bytes({'A', 0xFF, 'B', '\r', 0}));

  Type(modem, Bytes({'x', 0xFF, 'y', '\r'}));
  EXPECT_EQ(ReadBytes(peer, 5), Bytes({'x', 0xFF, 0xFF, 'y', '\r'}));
}

TEST_F(VirtualModemTest, TelnetServerThatNeverNegotiatesGetsNvtManners) {
  TcpListener server;
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  EXPECT_NE(Collect(modem, "CONNECT").find("CONNECT"), std::string::npos);
  EXPECT_EQ(ReadBytes(peer, kOffers.size()), kOffers);  // our offers, unanswered
  Send(peer, "Welcome\r\n");
  EXPECT_NE(Collect(modem, "Welcome\r\n").find("Welcome\r\n"), std::string::npos);
  // Enter as CR NUL, and the host does not echo, so the modem does.
  Type(modem, "guest\r");
  EXPECT_EQ(ReadBytes(peer, 7), Bytes({'g', 'u', 'e', 's', 't', '\r', 0}));
  EXPECT_EQ(Collect(modem, "guest\r\n"), "guest\r\n");
}

TEST_F(VirtualModemTest, FarEndClosingDropsCarrierAfterItsLastBytes) {
  TcpListener server;
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  Collect(modem, "V42\r\n");
  Send(peer, "bye");
  close(peer);
  fds.clear();
  std::string got = Collect(modem, "NO CARRIER\r\n");
  EXPECT_NE(got.find("bye\r\nNO CARRIER\r\n"), std::string::npos) << got;
  EXPECT_FALSE(modem.Status().dcd);
  Type(modem, "AT\r");  // back in command mode
  EXPECT_NE(Collect(modem, "OK").find("AT\r\r\nOK"), std::string::npos);
}

TEST_F(VirtualModemTest, DtrDropHangsUp) {
  TcpListener server;
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  Collect(modem, "V42\r\n");
  ASSERT_TRUE(modem.Status().dcd);
  modem.SetControl(false, true);
  EXPECT_TRUE(PeerClosed(peer));
  EXPECT_NE(Collect(modem, "NO CARRIER").find("NO CARRIER"), std::string::npos);
  EXPECT_FALSE(modem.Status().dcd);
  modem.SetControl(true, true);
  Type(modem, "AT\r");
  EXPECT_NE(Collect(modem, "OK").find("OK"), std::string::npos);
}

TEST_F(VirtualModemTest, RefusedConnectionIsNoCarrier) {
  int port;
  {
    TcpListener gone;  // a port that nobody listens on any more
    port = gone.Port();
  }
  Type(modem, "ATDT127.0.0.1:" + std::to_string(port) + "\r");
  EXPECT_NE(Collect(modem, "NO CARRIER\r\n").find("\r\nNO CARRIER\r\n"), std::string::npos);
  EXPECT_FALSE(modem.Status().dcd);
}

TEST_F(VirtualModemTest, UnresolvableNameIsNoCarrierWithinTheConnectTime) {
  // S7 bounds the whole dial, name look-up included.
  Type(modem, "ATS7=3\r");
  Collect(modem, "OK\r\n");
  auto start = linetest::steady_clock::now();
  Type(modem, "ATDTno-such-host.invalid\r");
  EXPECT_NE(Collect(modem, "NO CARRIER", 6000).find("\r\nNO CARRIER\r\n"), std::string::npos);
  EXPECT_LT(linetest::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(VirtualModemTest, TelephoneNumbersAreNoCarrierAtOnce) {
  Type(modem, "ATDT555-1234\r");
  EXPECT_EQ(Collect(modem, "NO CARRIER\r\n", 500), "ATDT555-1234\r\r\nNO CARRIER\r\n");
}

TEST_F(VirtualModemTest, NumericResultsAndEchoOffThroughTheDevice) {
  TcpListener server;
  Type(modem, "ATE0V0\r");
  EXPECT_EQ(Collect(modem, "0\r"), "ATE0V0\r0\r");
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(Collect(modem, "28\r"), "28\r");  // CONNECT 38400
}

TEST_F(VirtualModemTest, EndpointIsDialledByNameWithoutTelnet) {
  const int far = DialEndpoint();
  ASSERT_GE(far, 0);
  fds.push_back(far);
  Type(modem, Bytes({'h', 0xFF, '\r'}));
  EXPECT_EQ(ReadBytes(far, 3), Bytes({'h', 0xFF, '\r'}));  // no offers, no doubling
  Send(far, Bytes({IAC, DO, 0}));
  EXPECT_EQ(Collect(modem, "", 200), Bytes({IAC, DO, 0}));
  // A write the socket can take is on it when Write returns, not left for another thread.
  Type(modem, "k");
  char c = 0;
  EXPECT_EQ(recv(far, &c, 1, MSG_DONTWAIT), 1);
  EXPECT_EQ(c, 'k');
  VirtualModemRegisterEndpoint("TestPoint", nullptr);
}

// An endpoint's call is read by the reader from the socket itself: Fd() is readable as
// the far end sends, and one Read takes the run. A hang-up nobody reads towards still
// drops the carrier, with the bytes before it kept for the reader.
TEST_F(VirtualModemTest, EndpointBytesWakeTheReaderAndAHangUpFollowsThem) {
  const int far = DialEndpoint();
  ASSERT_GE(far, 0);
  EXPECT_FALSE(Signalled(modem));
  const std::string run(3000, 'x');
  Send(far, run);
  pollfd p{modem.Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 3000), 1);
  uint8_t buf[4096];
  EXPECT_EQ(modem.Read(buf, sizeof buf), run.size());
  EXPECT_FALSE(Signalled(modem));
  Send(far, "bye");
  shutdown(far, SHUT_WR);  // the far end's last word; its socket stays open
  fds.push_back(far);
  for (int i = 0; i < 300 && modem.Status().dcd; ++i) {
    pollfd s{modem.StatusFd(), POLLIN, 0};
    poll(&s, 1, 10);
  }
  EXPECT_FALSE(modem.Status().dcd);
  EXPECT_EQ(Collect(modem, "NO CARRIER\r\n"), "bye\r\nNO CARRIER\r\n");
  VirtualModemRegisterEndpoint("TestPoint", nullptr);
}

TEST_F(VirtualModemTest, EndpointThatFailsIsNoCarrier) {
  VirtualModemRegisterEndpoint("NOWHERE", [] { return -1; });
  Type(modem, "ATDTNOWHERE\r");
  EXPECT_NE(Collect(modem, "NO CARRIER").find("NO CARRIER"), std::string::npos);
  VirtualModemRegisterEndpoint("NOWHERE", nullptr);
}

// An endpoint that connects only when the test lets it, to hold the modem in the dial.
struct SlowEndpoint {
  std::mutex mutex;
  std::condition_variable cv;
  bool entered = false, release = false;
  int far = -1;
  int Connect() {
    std::unique_lock lock(mutex);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [this] { return release; });
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    far = sv[1];
    cv.notify_all();
    return sv[0];
  }
  int WaitFar() {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(3), [this] { return far >= 0; });
    return far;
  }
  void WaitEntered() {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(3), [this] { return entered; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    release = true;
    cv.notify_all();
  }
};

TEST_F(VirtualModemTest, KeyPressOrDtrDropAbandonsTheDialAndTheLateCallIsClosed) {
  for (bool byDtr : {false, true}) {
    SlowEndpoint slow;
    VirtualModemRegisterEndpoint("SLOW", [&slow] { return slow.Connect(); });
    modem.SetControl(true, true);
    Type(modem, "ATDTSLOW\r\n");  // the LF after the CR does not abort
    slow.WaitEntered();
    EXPECT_EQ(Collect(modem, "", 50), "ATDTSLOW\r");
    if (byDtr) {
      modem.SetControl(false, true);
    } else {
      Type(modem, "x");
    }
    EXPECT_EQ(Collect(modem, "NO CARRIER\r\n", 1000), "\r\nNO CARRIER\r\n");
    slow.Release();
    // The connection that arrives after the hang-up is closed, never reported.
    int far = slow.WaitFar();
    ASSERT_GE(far, 0);
    EXPECT_TRUE(PeerClosed(far));
    close(far);
    EXPECT_FALSE(modem.Status().dcd);
    EXPECT_EQ(Collect(modem, "", 50), "");
    VirtualModemRegisterEndpoint("SLOW", nullptr);
  }
}

TEST_F(VirtualModemTest, CtsFallsWhenTheNetworkFallsBehind) {
  int far = -1;
  VirtualModemRegisterEndpoint("SINK", [&far] {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    far = sv[1];
    return sv[0];
  });
  Type(modem, "ATDTSINK\r");
  Collect(modem, "V42\r\n");
  ASSERT_GE(far, 0);
  fds.push_back(far);
  // Nobody reads the far end: once the socket is full, our queue grows and CTS falls.
  std::string block(4096, 'z');
  bool ctsFell = false;
  for (int i = 0; i < 1024 && !ctsFell; ++i) {
    Type(modem, block);
    ctsFell = !modem.Status().cts;
  }
  EXPECT_TRUE(ctsFell);
  // Reading the far end drains the queue and CTS comes back.
  auto deadline = linetest::steady_clock::now() + std::chrono::seconds(5);
  bool ctsBack = false;
  while (!ctsBack && linetest::steady_clock::now() < deadline) {
    ReadBytes(far, 65536, 50);
    ctsBack = modem.Status().cts;
  }
  EXPECT_TRUE(ctsBack);
  VirtualModemRegisterEndpoint("SINK", nullptr);
}

TEST_F(VirtualModemTest, RawCallSendsNoTelnetAndPassesEveryByte) {
  TcpListener server;
  Type(modem, "ATDT raw://" + server.Address() + "\r");
  int peer = server.Accept();
  ASSERT_GE(peer, 0);
  fds.push_back(peer);
  EXPECT_NE(Collect(modem, "V42\r\n").find("CONNECT"), std::string::npos);
  Type(modem, Bytes({'a', 0xFF, '\r', 'b'}));
  EXPECT_EQ(ReadBytes(peer, 5, 300), Bytes({'a', 0xFF, '\r', 'b'}));  // no offers before it
  Send(peer, Bytes({IAC, DO, 3, '\r', 0}));
  EXPECT_EQ(Collect(modem, Bytes({'\r', 0})), Bytes({IAC, DO, 3, '\r', 0}));
  EXPECT_EQ(ReadBytes(peer, 1, 100), "");  // nothing answered, nothing echoed
}

TEST_F(VirtualModemTest, BracketedIpv6AddressIsDialledForEachKind) {
  int listener = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  socklen_t length = sizeof a;
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0) {
    close(listener);
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  std::string port = std::to_string(ntohs(a.sin6_port));
  for (std::string scheme : {"raw://", "telnet://", ""}) {
    Type(modem, "ATDT " + scheme + "[::1]:" + port + "\r");
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1) << scheme;
    int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    fds.push_back(peer);
    EXPECT_NE(Collect(modem, "V42\r\n").find("CONNECT"), std::string::npos) << scheme;
    // Only the telnet kinds open with their offers.
    EXPECT_EQ(ReadBytes(peer, kOffers.size(), 200), scheme == "raw://" ? "" : kOffers) << scheme;
    modem.SetControl(false, true);
    Collect(modem, "NO CARRIER\r\n");
    modem.SetControl(true, true);
  }
  close(listener);
}

TEST_F(VirtualModemTest, UrgentSynchIsReadInlineAndNeverDrawn) {
  TcpListener server;
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  Collect(modem, "V42\r\n");
  ReadBytes(peer, kOffers.size());
  Send(peer, kAgree + "before");
  // The Synch: IAC DM with the DM as TCP urgent data, as telnetd sends it after Ctrl-C.
  std::string synch = Bytes({IAC, 242});
  ASSERT_EQ(send(peer, synch.data(), synch.size(), MSG_OOB), 2);
  Send(peer, "after");
  EXPECT_EQ(Collect(modem, "after"), "beforeafter");
}

TEST_F(VirtualModemTest, WindowSizeIsSentAgainWhenTheHostScreenChanges) {
  LineSetWindowSize(80, 24);
  TcpListener server;
  int peer = DialListener(server);
  ASSERT_GE(peer, 0);
  Collect(modem, "V42\r\n");
  ReadBytes(peer, kOffers.size());
  Send(peer, Bytes({IAC, DO, 31}));
  std::string first = Bytes({IAC, WILL, 31, IAC, 250, 31, 0, 80, 0, 24, IAC, 240});
  EXPECT_EQ(ReadBytes(peer, first.size()), first);
  LineSetHostRows(50);  // as the terminal tells the rows it shows
  std::string again = Bytes({IAC, 250, 31, 0, 80, 0, 50, IAC, 240});
  EXPECT_EQ(ReadBytes(peer, again.size()), again);
  EXPECT_EQ(LineHostRows(), 50);
  LineSetHostRows(kLineDefaultHostRows);
}

TEST_F(VirtualModemTest, RloginOpensSendsTheWindowSizeWhenAskedAndPassesData) {
  LineSetWindowSize(80, 24);
  TcpListener server;
  Type(modem, "ATDT rlogin://guest@" + server.Address() + "\r");
  int peer = server.Accept();
  ASSERT_GE(peer, 0);
  fds.push_back(peer);
  if (geteuid() == 0) {  // the host's proof of a privileged client
    sockaddr_in from{};
    socklen_t length = sizeof from;
    getpeername(peer, reinterpret_cast<sockaddr*>(&from), &length);
    EXPECT_LT(ntohs(from.sin_port), 1024);
  }
  EXPECT_NE(Collect(modem, "V42\r\n").find("CONNECT"), std::string::npos);
  std::string hello = std::string("\0guest\0guest\0ANSI/38400\0", 24);
  EXPECT_EQ(ReadBytes(peer, hello.size()), hello);
  // The host's NUL accepts the call and is no data; 0xFF passes unchanged both ways.
  Send(peer, Bytes({0, 'h', 'i', 0xFF}));
  EXPECT_EQ(Collect(modem, Bytes({0xFF})), Bytes({'h', 'i', 0xFF}));
  Type(modem, Bytes({'l', 's', '\r', 0xFF}));
  EXPECT_EQ(ReadBytes(peer, 4), Bytes({'l', 's', '\r', 0xFF}));
  // The window-size request is urgent data; the answer is the 12-byte message.
  ASSERT_EQ(send(peer, "\x80", 1, MSG_OOB), 1);
  std::string size = Bytes({0xFF, 0xFF, 's', 's', 0, 24, 0, 80, 0, 0, 0, 0});
  EXPECT_EQ(ReadBytes(peer, size.size()), size);
  LineSetWindowSize(100, 40);
  EXPECT_EQ(ReadBytes(peer, size.size()), Bytes({0xFF, 0xFF, 's', 's', 0, 40, 0, 100, 0, 0, 0, 0}));
  LineSetWindowSize(80, 24);
  EXPECT_EQ(ReadBytes(peer, size.size()), size);
  Send(peer, "more");
  EXPECT_EQ(Collect(modem, "more"), "more");  // the urgent byte is never drawn
}

TEST_F(VirtualModemTest, TraceNotesSayTheKindAndWhyACallEnded) {
  std::vector<std::string> notes;
  std::mutex m;
  LineDialSetNoteSink([&](const std::string& n) {
    std::lock_guard lock(m);
    notes.push_back(n);
  });
  int port;
  {
    TcpListener closed;
    port = closed.Port();
  }
  Type(modem, "ATDT raw://127.0.0.1:" + std::to_string(port) + "\r");
  EXPECT_NE(Collect(modem, "NO CARRIER").find("NO CARRIER"), std::string::npos);
  LineDialSetNoteSink(nullptr);
  std::lock_guard lock(m);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "dial raw 127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(notes[1], "dial: connection refused; NO CARRIER");
}

}  // namespace
}  // namespace vt
