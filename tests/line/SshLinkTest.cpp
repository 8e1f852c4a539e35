// SSH calls of the virtual modem against a scripted SSH host on loopback: each login,
// the host-key question and the known-hosts file, the PTY and its size, and the bytes
// unchanged both ways.
#include <gtest/gtest.h>
#include <libssh/libssh.h>
#include <sys/stat.h>

#include <mutex>

#include "LineTestUtil.h"
#include "platform/line/LineDialAgent.h"
#include "platform/line/VirtualModem.h"
#include "support/SshTestServer.h"
#include "support/TempDir.h"

namespace vt {
namespace {

using linetest::Collect;
using linetest::Type;

class SshLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(Keys().c_str(), 0700);
    LineSetKnownHostsFile(Known());
    LineSetKeyFolder(Keys());  // never the user's own ~/.ssh
    LineDialSetCredentials({"My BBS", "caller", "sesame"});
    LineSetWindowSize(80, 24);
    // The same password as in the entry above, so a plain Dial logs in unless a test changes one
    // side.
    logins.password = "sesame";
    server.SetLogins(logins);
    LineSettings s;
    s.bitsPerSecond = 38400;
    modem.SetLine(s);
    modem.SetControl(true, true);
  }
  void TearDown() override {
    LineDialSetCredentials({});
    LineSetKnownHostsFile("VANTREL.SSH");
    LineSetKeyFolder("");
    std::string ignored;
    // Notices are held outside the modem, so one left here could be read by the next test as its
    // own.
    while (LineDialTakeNotice(&ignored)) {
    }
  }
  std::string Known() const { return dir.Path() + "/known"; }
  std::string Keys() const { return dir.Path() + "/keys"; }

  // Dials and answers a host-key question (when one comes) with `accept`; returns what
  // the modem said up to its result, and the question asked, if any.
  std::string Dial(const std::string& address, bool accept, LineHostKeyQuestion* asked = nullptr) {
    Type(modem, "ATDT " + address + "\r");
    std::string got;
    // Waits in short slices because an unknown key holds the call until it is answered: one long
    // wait for the result would never reach the question check below.
    for (int slice = 0; slice < 200; ++slice) {
      got += Collect(modem, "", 50);
      // Waiting for the whole "V42\r\n" means the result line is complete. It is 5 characters
      // long, so for "...V42\r\nANSI" the returned text ends after the line break and `after`
      // keeps "ANSI" for Read.
      size_t end = got.find("V42\r\n");
      if (got.find("CONNECT") != std::string::npos && end != std::string::npos) {
        after = got.substr(end + 5);
        return got.substr(0, end + 5);
      }
      if (got.find("NO CARRIER") != std::string::npos) break;
      LineHostKeyQuestion q;
      if (LineDialQuestion(&q)) {
        // Written only when a question comes, so a caller's untouched question with an empty host
        // proves that none was asked.
        if (asked) *asked = q;
        LineDialAnswer(accept);
      }
    }
    return got;
  }
  // What the host sent after CONNECT, up to `until`.
  std::string Read(const std::string& until) {
    // Taking `after` empties it, so the same bytes are not returned twice. The modem is read only
    // if `until` has not arrived yet.
    std::string got = std::exchange(after, "");
    if (got.find(until) == std::string::npos) got += Collect(modem, until);
    return got;
  }
  void HangUp() {
    modem.SetControl(false, true);
    // Takes the hang-up's result off the line. Left there, the next Dial would find NO CARRIER and
    // stop at once.
    Collect(modem, "NO CARRIER\r\n");
    modem.SetControl(true, true);
  }

  std::string after;
  // Declared ahead of the server and the modem, so it is destroyed after both and the paths in it
  // outlast them.
  TempDir dir;
  SshTestServer::Logins logins;
  SshTestServer server;
  VirtualModem modem;
};

TEST_F(SshLinkTest, UnknownKeyIsAskedOnceThenKeptOwnerOnly) {
  LineHostKeyQuestion asked;
  std::string got = Dial("ssh://caller@" + server.Address(), true, &asked);
  ASSERT_NE(got.find("CONNECT 38400/ARQ/V42"), std::string::npos) << got;
  EXPECT_EQ(asked.host, server.Address());
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(asked.fingerprint.rfind("SHA256:", 0), 0u) << asked.fingerprint;
  EXPECT_EQ(Read("\r\n"), "ANSI 80x24\r\n");  // the PTY the host was asked for
  EXPECT_EQ(server.Saw().method, "password");
  struct stat st {};
  ASSERT_EQ(stat(Known().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  HangUp();

  LineHostKeyQuestion again;
  // Would refuse the key if asked, so a CONNECT here can come only from the key kept by the first
  // call.
  got = Dial("ssh://caller@" + server.Address(), false, &again);
  EXPECT_NE(got.find("CONNECT"), std::string::npos) << got;
  EXPECT_TRUE(again.host.empty());  // known now: no question
  EXPECT_EQ(server.Saw().calls, 2);
}

TEST_F(SshLinkTest, CancelledKeyIsNoCarrierAndNotKept) {
  std::string got = Dial("ssh://caller@" + server.Address(), false);
  EXPECT_NE(got.find("NO CARRIER"), std::string::npos) << got;
  // No login method was recorded: the password did not go to a host whose key was turned down.
  EXPECT_EQ(server.Saw().method, "");
  LineHostKeyQuestion asked;
  got = Dial("ssh://caller@" + server.Address(), true, &asked);
  EXPECT_FALSE(asked.host.empty());  // asked again, since nothing was kept
  EXPECT_NE(got.find("CONNECT"), std::string::npos) << got;
}

TEST_F(SshLinkTest, ChangedKeyRefusesTheCallNamingTheHost) {
  ASSERT_NE(Dial("ssh://caller@" + server.Address(), true).find("CONNECT"), std::string::npos);
  HangUp();
  server.NewHostKey();
  LineHostKeyQuestion asked;
  // Ready to accept, so the refusal cannot be due to the answer given.
  std::string got = Dial("ssh://caller@" + server.Address(), true, &asked);
  EXPECT_NE(got.find("NO CARRIER"), std::string::npos) << got;
  EXPECT_TRUE(asked.host.empty());  // never offered for acceptance
  std::string notice;
  ASSERT_TRUE(LineDialTakeNotice(&notice));
  EXPECT_EQ(notice, "The host key of " + server.Address() + " has changed: call refused.");
  // The first call did log in, so an empty method shows that the second one ended before any
  // login.
  EXPECT_EQ(server.Saw().method, "");
}

// One row of the login table: the ways in that the host offers, the address dialled, and the
// method or notice expected. The last two fields have defaults, so a row names them only where it
// differs.
struct LoginCase {
  const char* what;
  bool none;
  std::string password;  // the host's
  bool passwordLogin;
  bool interactive;
  bool key;
  std::string address;  // before the host; the entry's user is "caller"
  std::string method;   // empty: refused
  std::string notice = "The host refused the password of My BBS.";
  std::string entryUser = "caller";
};

// The entry's password is "sesame" in every row; the host's side varies. The key file is present
// throughout, so the password rows also show that a key the host does not accept gives way to the
// next method. In the last row the host would admit anyone, so the missing user name alone must
// stop the call.
TEST_F(SshLinkTest, LogsInEveryWayTheHostOffersAndReportsARefusal) {
  const LoginCase cases[] = {
      {"password", false, "sesame", true, false, false, "ssh://caller@", "password"},
      {"the entry's name", false, "sesame", true, false, false, "ssh://", "password"},
      {"none", true, "", false, false, false, "ssh://caller@", "none"},
      {"keyboard-interactive", false, "sesame", false, true, false, "ssh://caller@",
       "keyboard-interactive"},
      {"key", false, "", false, false, true, "ssh://caller@", "key"},
      {"wrong password", false, "other", true, true, false, "ssh://caller@", ""},
      {"wrong user", false, "sesame", true, false, false, "ssh://someone@", ""},
      {"no user anywhere", true, "", false, false, false, "ssh://", "",
       "No user name for " + server.Address() + ": put one in the address.", ""},
  };
  ssh_key key = nullptr;
  ASSERT_EQ(ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key), SSH_OK);
  // Written without a passphrase, into the key folder that SetUp named.
  ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, (Keys() + "/id_ed25519").c_str());
  ssh_pki_export_pubkey_file(key, (Keys() + "/id_ed25519.pub").c_str());
  ssh_key_free(key);
  for (const auto& c : cases) {
    SshTestServer::Logins l;
    l.none = c.none;
    l.password = c.password;
    l.passwordLogin = c.passwordLogin;
    l.interactive = c.interactive;
    if (c.key) l.authorizedPublicKey = Keys() + "/id_ed25519.pub";
    server.SetLogins(l);
    LineDialSetCredentials({"My BBS", c.entryUser, "sesame"});
    std::string got = Dial(c.address + server.Address(), true);
    if (c.method.empty()) {
      EXPECT_NE(got.find("NO CARRIER"), std::string::npos) << c.what << ": " << got;
      std::string notice;
      // Taking the notice removes it, so the next refused row reads its own.
      EXPECT_TRUE(LineDialTakeNotice(&notice)) << c.what;
      EXPECT_EQ(notice, c.notice) << c.what;
    } else {
      EXPECT_NE(got.find("CONNECT"), std::string::npos) << c.what << ": " << got;
      EXPECT_EQ(server.Saw().method, c.method) << c.what;
      EXPECT_EQ(server.Saw().user, "caller") << c.what;
      // Only a connected call needs this; a refused one has already ended with NO CARRIER.
      HangUp();
    }
  }
}

TEST_F(SshLinkTest, TraceNotesTellTheLoginWithoutItsPassword) {
  std::vector<std::string> notes;
  // Notes may arrive from the dial's worker thread while the test runs, so both sides lock.
  std::mutex m;
  LineDialSetNoteSink([&](const std::string& n) {
    std::lock_guard lock(m);
    notes.push_back(n);
  });
  ASSERT_NE(Dial("ssh://caller@" + server.Address(), true).find("CONNECT"), std::string::npos);
  HangUp();
  // The sink refers to `notes` and `m` on this stack, so it is removed before they are read and go
  // out of scope.
  LineDialSetNoteSink(nullptr);
  std::lock_guard lock(m);
  std::string all;
  for (const auto& n : notes) all += n + "\n";
  EXPECT_NE(all.find("dial ssh caller@" + server.Address() + "\n"), std::string::npos) << all;
  EXPECT_NE(all.find("ssh: logged in as caller by password\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("sesame"), std::string::npos) << all;
}

TEST_F(SshLinkTest, BytesPassUnchangedAndThePtyFollowsTheWindowSize) {
  ASSERT_NE(Dial("ssh://caller@" + server.Address(), true).find("CONNECT"), std::string::npos);
  // Takes the host's "ANSI 80x24" greeting, which would otherwise stand in front of the returned
  // bytes.
  Read("\r\n");
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  all += std::string(3, '\xFF');
  Type(modem, all);
  // The marker is 0xFE and four 0xFF: the run's own last byte and the three added. A lone 0xFF
  // would match before the end of the 259 bytes.
  EXPECT_EQ(Collect(modem, all.substr(all.size() - 5)), all);  // no 0xFF doubled or lost
  LineSetWindowSize(100, 40);
  // The new size reaches the host some time after the call returns, so the test polls for it.
  for (int i = 0; i < 40 && server.Saw().resizes.empty(); ++i) Collect(modem, "", 50);
  auto resizes = server.Saw().resizes;
  // Just one: the first 80x24 went with the PTY request and is no resize.
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0], std::make_pair(100, 40));
  LineSetWindowSize(80, 24);
}

// A host that takes the connection and never speaks: the dial ends within S7 (and a key
// ends it at once), and the worker lets go of the socket.
TEST_F(SshLinkTest, SilentHostEndsWithinTheDialTimeOrAtAKey) {
  linetest::TcpListener silent;
  Type(modem, "ATS7=1\r");
  Collect(modem, "OK\r\n");
  for (bool byKey : {false, true}) {
    auto start = linetest::steady_clock::now();
    Type(modem, "ATDT ssh://caller@" + silent.Address() + "\r");
    // The TCP connection succeeds, so what the modem then waits for is the SSH greeting.
    int far = silent.Accept();
    ASSERT_GE(far, 0);
    if (byKey) Type(modem, "x");
    EXPECT_NE(Collect(modem, "NO CARRIER", 4000).find("NO CARRIER"), std::string::npos);
    // S7 is one second here. The 500 ms limit lies below it, so in the second round the key must
    // have ended the dial, not the timer.
    EXPECT_LT(linetest::steady_clock::now() - start, std::chrono::milliseconds(byKey ? 500 : 3000));
    EXPECT_TRUE(linetest::PeerClosed(far)) << byKey;
    close(far);
  }
}

TEST_F(SshLinkTest, DtrDropWhileTheKeyIsAskedCallsTheDialOff) {
  Type(modem, "ATDT ssh://caller@" + server.Address() + "\r");
  LineHostKeyQuestion q;
  // Polls without answering, which keeps the dial waiting at the question.
  for (int i = 0; i < 100 && !LineDialQuestion(&q); ++i) Collect(modem, "", 50);
  ASSERT_FALSE(q.host.empty());
  modem.SetControl(false, true);
  EXPECT_NE(Collect(modem, "NO CARRIER").find("NO CARRIER"), std::string::npos);
  // The worker may withdraw the question a little after NO CARRIER is shown.
  for (int i = 0; i < 40 && LineDialQuestion(&q); ++i) Collect(modem, "", 50);
  EXPECT_FALSE(LineDialQuestion(&q));  // the question is withdrawn
}

}  // namespace
}  // namespace vt
