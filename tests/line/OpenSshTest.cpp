// SSH calls against a real OpenSSH sshd on loopback: a key login into a shell on a PTY
// of type "ANSI" whose size follows the host's screen.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include "LineTestUtil.h"
#include "platform/line/LineDialAgent.h"
#include "platform/line/VirtualModem.h"
#include "support/OpenSshServer.h"
#include "support/TempDir.h"

namespace vt {
namespace {

using linetest::Collect;
using linetest::Type;

// The line layer's settings for one test, put back however it ends.
struct DialSettings {
  DialSettings(const std::string& folder, const std::string& keys) {
    LineSetKnownHostsFile(folder + "/known");
    LineSetKeyFolder(keys);
    LineSetWindowSize(80, 24);
    LineDialSetCredentials({"OpenSSH", "nobody-here", ""});
  }
  ~DialSettings() {
    LineDialSetCredentials({});
    LineSetKnownHostsFile("VANTREL.SSH");
    LineSetKeyFolder("");
    LineSetWindowSize(80, 24);
  }
};

TEST(OpenSsh, KeyLoginGetsAnAnsiPtyThatFollowsTheWindowSize) {
  std::string why = OpenSshServer::Unavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  std::string keys = dir.Path() + "/keys";
  mkdir(keys.c_str(), 0700);
  OpenSshServer sshd(dir.Path(), keys);
  ASSERT_NE(sshd.Port(), 0) << sshd.Log();
  DialSettings settings(dir.Path(), keys);
  VirtualModem modem;
  modem.SetControl(true, true);
  std::string user = getpwuid(geteuid())->pw_name;
  Type(modem, "ATDT ssh://" + user + "@" + sshd.Address() + "\r");
  std::string got;
  for (int i = 0; i < 100 && got.find("CONNECT") == std::string::npos; ++i) {
    got += Collect(modem, "CONNECT", 50);
    LineHostKeyQuestion q;
    if (LineDialQuestion(&q)) LineDialAnswer(true);
    if (got.find("NO CARRIER") != std::string::npos) break;
  }
  ASSERT_NE(got.find("CONNECT"), std::string::npos) << got << sshd.Log();
  Type(modem, "stty size; echo T=$TERM.\r");
  got = Collect(modem, "T=ANSI.", 5000);
  EXPECT_NE(got.find("24 80"), std::string::npos) << got;
  EXPECT_NE(got.find("T=ANSI."), std::string::npos) << got;
  LineSetWindowSize(100, 40);
  Type(modem, "stty size; echo E=N''D.\r");  // the typed line's echo differs
  got = Collect(modem, "E=ND.\r", 5000);
  EXPECT_NE(got.find("40 100"), std::string::npos) << got;
  Type(modem, "exit\r");  // the host hangs up
  EXPECT_NE(Collect(modem, "NO CARRIER", 5000).find("NO CARRIER"), std::string::npos);
}

}  // namespace
}  // namespace vt
