// A Ymodem download from lrzsz's sb typed into a shell on a real OpenSSH sshd's PTY, over
// the virtual modem and the program's serial path, with the real clock. On a tty lrzsz
// flushes its input, so an answer that comes together with another can be lost.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CommandLink.h"
#include "HostKeyAnswerer.h"
#include "RandomData.h"
#include "RecordingView.h"
#include "platform/line/LineDialAgent.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "support/OpenSshServer.h"
#include "support/TempDir.h"

namespace {

class SshPtyTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CommandServer::Available("sb")) GTEST_SKIP() << "sb (lrzsz) is not installed";
    const std::string why = OpenSshServer::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    mkdir(Far().c_str(), 0755);
    mkdir(Near().c_str(), 0755);
    mkdir(Keys().c_str(), 0700);
    sshd_ = std::make_unique<OpenSshServer>(dir_.Path(), Keys());
    vt::LineSetKnownHostsFile(dir_.Path() + "/known");
    vt::LineSetKeyFolder(Keys());
    vt::LineDialSetCredentials({"OpenSSH", "nobody-here", ""});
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
  std::string Keys() const { return dir_.Path() + "/keys"; }

  // Reads the line until `want` has come (or 10 s have passed); what came.
  static std::string Await(const std::string& want) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      const int c = SerialGetChar();
      if (c < 0) {
        SerialWaitInput(1);
        continue;
      }
      got.push_back(static_cast<char>(c));
    }
    return got;
  }
  static void Type(const std::string& text) {
    SerialWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
    SerialDrain();
  }

  TempDir dir_;
  std::unique_ptr<OpenSshServer> sshd_;
  std::unique_ptr<HostKeyAnswerer> answerer_;
  std::unique_ptr<CommandLink> link_;
};

TEST_F(SshPtyTransferTest, BatchFromSbTypedIntoTheShellArrivesWhole) {
  ASSERT_NE(sshd_->Port(), 0) << sshd_->Log();
  const std::vector<std::pair<std::string, std::string>> files = {
      {"random.bin", RandomData(3000, 7)},
      {"ff.bin", std::string(3000, '\xFF')},
      {"big.bin", RandomData(100 * 1024, 8)},
  };
  std::string command = "cd " + Far() + " && sb";
  for (const auto& [name, data] : files) {
    TempDir::Write(Far() + "/" + name, data);
    command += " " + name;
  }
  const std::string user = getpwuid(geteuid())->pw_name;
  ASSERT_TRUE(link_->Dial("ssh://" + user + "@" + sshd_->Address())) << sshd_->Log();
  // The shell's answer to a marker first, so that the command goes to a ready shell.
  Type("echo RE''ADY\r");
  ASSERT_NE(Await("READY\r\n").find("READY\r\n"), std::string::npos);
  Type(command + "\r");
  Await(" big.bin\r\n");  // the shell's echo of the command
  Await(" big.bin\r\n");
  RecordingView view;
  TransferEngine engine(view);
  const auto start = std::chrono::steady_clock::now();
  engine.Receive(nullptr, kTransferYmodem);
  RunSteps(engine, view);
  const auto took = std::chrono::steady_clock::now() - start;
  std::string said;
  for (const std::string& st : view.statuses) said += "[" + st + "]";
  ASSERT_FALSE(view.statuses.empty());
  EXPECT_EQ(view.statuses.back(), "Transfer Completed!") << said;
  for (const auto& [name, data] : files) {
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(TempDir::Read(Near() + "/" + upper), data) << name << " " << said;
  }
  // Lost answers are asked again at once, not after the sender's time-outs.
  EXPECT_LT(took, std::chrono::seconds(20)) << said;
  Type("exit\r");
}

}  // namespace
