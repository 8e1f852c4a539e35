// The host's upload preamble before the receiver starts: what the host echoes of it
// late is not taken for the receiver's answer.
#include "TransferFixture.h"
#include "services/Kinds.h"

namespace {

TEST_F(TransferTest, TheEchoOfThePreamblesLineEndIsNoAnswerOfTheReceiver) {
  TempDir::Write(dir_.Path() + "/up.bin", "data");
  view_.terminal = false;
  // The host echoes what is typed (backspaces aside) and asks its question after the
  // upload command.
  host_->Start([](const std::string& all, size_t fresh) {
    std::string reply;
    for (char c : all.substr(all.size() - fresh)) {
      if (c != '\b') reply += c;
    }
    if (all.size() >= 14 && all.compare(all.size() - 14, 14, "U DUMMY.FIL Y\r") == 0) {
      reply += "\x01TXT161\x02";
    }
    return reply;
  });
  // Once the engine waits for the receiver: the tail of the echo, then the start byte.
  bool sent = false;
  const int source = vt::ClockAddBusySource([&] {
    if (sent || view_.statuses.empty() || view_.statuses.back() != "Waiting for Receiver") {
      return false;
    }
    sent = true;
    pair_.far->Write("\nC");
    return true;
  });
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/up.bin").c_str(), kTransferYmodem);
  vt::ClockRemoveBusySource(source);
  EXPECT_TRUE(sent);
  EXPECT_EQ(view_.fields[TransferField::Protocol], "Ymodem");
  EXPECT_EQ(std::count(view_.statuses.begin(), view_.statuses.end(), "Receiver Not Ready"), 0);
  ASSERT_FALSE(view_.queue.empty());
  EXPECT_EQ(view_.queue.front(), XFER_SEND_HEADER);
  host_->Stop();
}

}  // namespace
