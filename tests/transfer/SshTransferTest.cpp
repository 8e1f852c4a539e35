// Ymodem through an SSH call: the engine against lrzsz running in the session of a
// scripted SSH host, over the virtual modem and the program's serial path, with a file
// of 0xFF bytes only (which telnet would double and SSH must not).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "CommandLink.h"
#include "HostKeyAnswerer.h"
#include "RecordingView.h"
#include "platform/line/LineDialAgent.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "support/SshTestServer.h"
#include "support/TempDir.h"

namespace {

class SshTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"sb", "rb"}) {
      if (!CommandServer::Available(program))
        GTEST_SKIP() << program << " (lrzsz) is not installed";
    }
    mkdir(Far().c_str(), 0755);
    mkdir(Near().c_str(), 0755);
    mkdir((dir_.Path() + "/keys").c_str(), 0700);
    vt::LineSetKnownHostsFile(dir_.Path() + "/known");
    vt::LineSetKeyFolder(dir_.Path() + "/keys");
    vt::LineDialSetCredentials({"SSH BBS", "caller", "sesame"});
    SshTestServer::Logins logins;
    logins.password = "sesame";
    server_.SetLogins(logins);
    answerer_ = std::make_unique<HostKeyAnswerer>();
    link_ = std::make_unique<CommandLink>();
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", Near().c_str());
  }
  void TearDown() override {
    link_.reset();
    answerer_.reset();
    vt::LineDialSetCredentials({});
    vt::LineSetKnownHostsFile("VANTREL.SSH");
    vt::LineSetKeyFolder("");
  }
  std::string Far() const { return dir_.Path() + "/far"; }
  std::string Near() const { return dir_.Path() + "/near"; }

  RecordingView Transfer(std::vector<std::string> argv, int kind, const char* path) {
    server_.RunCommand(std::move(argv), Far());
    RecordingView view;
    EXPECT_TRUE(link_->Dial("ssh://caller@" + server_.Address()));
    TransferEngine engine(view);
    path ? engine.Send(path, kind) : engine.Receive(nullptr, kind);
    RunSteps(engine, view);
    SerialHangup();
    return view;
  }

  TempDir dir_;
  SshTestServer server_;
  std::unique_ptr<HostKeyAnswerer> answerer_;
  std::unique_ptr<CommandLink> link_;
};

const std::string kAllFf(3000, '\xFF');

TEST_F(SshTransferTest, FileOfFfBytesArrivesWholeBothWays) {
  TempDir::Write(Far() + "/ff.bin", kAllFf);
  // Ymodem-G (kind 7) streams the file; the upload (kind 6) is answered block by block.
  RecordingView down = Transfer({"sb", "ff.bin"}, kTransferYmodemG, nullptr);
  EXPECT_EQ(down.statuses.back(), "Transfer Completed!");
  EXPECT_EQ(TempDir::Read(Near() + "/FF.BIN"), kAllFf) << TempDir::Read(Far() + "/command.log");

  TempDir::Write(Near() + "/up.bin", kAllFf);
  RecordingView up = Transfer({"rb"}, kTransferYmodem, (Near() + "/up.bin").c_str());
  EXPECT_EQ(up.statuses.back(), "Transfer completed!");
  EXPECT_EQ(TempDir::Read(Far() + "/up.bin"), kAllFf) << TempDir::Read(Far() + "/command.log");
  EXPECT_EQ(server_.Saw().calls, 2);
}

}  // namespace
