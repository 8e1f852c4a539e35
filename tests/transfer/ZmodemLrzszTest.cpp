// The Zmodem sides against lrzsz over a loopback socket (never a pty: its line discipline
// changes bytes). lrzsz runs with the socket as its standard input and output and is
// killed after its time, so every run is bounded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ZmodemPeer.h"
#include "support/CommandServer.h"
#include "support/TempDir.h"

namespace {

struct Sample {
  std::string name;
  std::string data;
};

// The sizes sit on and next to 1024 and 8192, with an empty and a one-byte file besides. Keep the
// order: the escaping test takes "Mixed Case.txt" by its index, 8, after six sized files, the
// random one and the 0xFF one.
std::vector<Sample> Samples() {
  std::vector<Sample> s;
  for (size_t n : {0, 1, 1023, 1024, 8192, 8193}) {
    s.push_back({"f" + std::to_string(n) + ".bin", SeededBytes(n, static_cast<unsigned>(n + 7))});
  }
  s.push_back({"Big Random.DAT", SeededBytes(1 << 20, 99)});
  s.push_back({"all ff", std::string(20000, '\xff')});
  // Every byte value, the escaped ones side by side.
  std::string all;
  for (int round = 0; round < 4; ++round) {
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    // Zmodem treats a carriage return after "@" specially and reads a run of CAN (0x18) as a
    // cancel, so these must come through as plain data. Each round adds 256 + 10 bytes, 1064 in
    // all.
    all += "@\r@\r\x18\x18\x18\x18\x18\x18";
  }
  s.push_back({"Mixed Case.txt", all});
  return s;
}

class ZmodemLrzszTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without lrzsz
  // reports skips and not failures.
  void SetUp() override {
    for (const char* program : {"sz", "rz"}) {
      if (!CommandServer::Available(program)) GTEST_SKIP() << program << " is not installed";
    }
  }
  std::string Far() const { return dir_.Path(); }

  // Runs `argv` (sz) on the far end and receives into `files`.
  ZmodemReceiver ReceiveFrom(std::vector<std::string> argv, MemoryFiles& files) {
    // Next sets the command that the following Connect is to reach, so it has to come first.
    server_.Next(std::move(argv), Far(), 60);
    const int fd = server_.Connect();
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed connection is
    // only recorded here.
    EXPECT_GE(fd, 0);
    ZmodemReceiver rx(files, [fd](const uint8_t* b, size_t n) { WriteAll(fd, b, n); });
    RunOverSocket(rx, fd, 60);
    close(fd);
    EXPECT_EQ(rx.result, ZmodemResult::Completed) << rx.message;
    // The returned receiver still refers to `files` and to a closed socket: read its results, but
    // do not drive it further.
    return rx;
  }
  // Runs rz on the far end and sends `source` to it.
  ZmodemSender SendTo(MemorySource& source) {
    server_.Next({"rz", "-q"}, Far(), 60);
    const int fd = server_.Connect();
    EXPECT_GE(fd, 0);
    ZmodemSender tx(source, [fd](const uint8_t* b, size_t n) { WriteAll(fd, b, n); });
    RunOverSocket(tx, fd, 60);
    // Closed before any caller waits for the child, so rz sees its input end.
    close(fd);
    EXPECT_EQ(tx.result, ZmodemResult::Completed) << tx.message;
    return tx;
  }

  TempDir dir_;
  CommandServer server_;
};

TEST_F(ZmodemLrzszTest, ReceivesABatchFromSz) {
  const std::vector<Sample> samples = Samples();
  std::vector<std::string> argv = {"sz", "-q"};
  for (const Sample& s : samples) {
    TempDir::Write(Far() + "/" + s.name, s.data);
    argv.push_back(s.name);
  }
  MemoryFiles files;
  const ZmodemReceiver rx = ReceiveFrom(argv, files);
  EXPECT_EQ(server_.WaitChild(5000), 0);
  // Fatal, because the loop below indexes the offers by sample.
  ASSERT_EQ(files.offers.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(files.offers[i].name, samples[i].name);
    EXPECT_EQ(files.offers[i].size, static_cast<int64_t>(samples[i].data.size()));
    EXPECT_GT(files.offers[i].mtime, 0);
    // Comparing inside EXPECT_TRUE makes a mismatch print the file's name and not up to a megabyte
    // of bytes.
    EXPECT_TRUE(files.complete[samples[i].name] == samples[i].data) << samples[i].name;
  }
  EXPECT_EQ(rx.filesDone, static_cast<int>(samples.size()));
}

TEST_F(ZmodemLrzszTest, ReceivesEscapedControlsAndLongSubpackets) {
  // Starts from the 1064 bytes of the mixed sample and grows by 9000 at a time, each piece seeded
  // with the length so far, to 307064 bytes after 34 pieces.
  std::string data = Samples()[8].data;
  while (data.size() < 300000) data += SeededBytes(9000, static_cast<unsigned>(data.size()));
  TempDir::Write(Far() + "/long.bin", data);
  MemoryFiles files;
  // -e: every control character escaped (announced by ZSINIT), in 8 KiB subpackets.
  ReceiveFrom({"sz", "-q", "-e", "--start-8k", "long.bin"}, files);
  EXPECT_TRUE(files.complete["long.bin"] == data);
  // A longest write of exactly 8192 shows that the large subpackets were really used and each was
  // handed on whole.
  EXPECT_EQ(files.longestWrite, 8192u);
}

TEST_F(ZmodemLrzszTest, ResumesAPartialFileFromItsLength) {
  const std::string data = SeededBytes(50000, 5);
  TempDir::Write(Far() + "/part.bin", data);
  MemoryFiles files;
  // MemoryFiles preloads these 12345 bytes and answers the offer with that offset. The result
  // matches only if sz goes on from exactly there: an earlier start would repeat bytes, a later
  // one would leave a gap.
  files.existing["part.bin"] = data.substr(0, 12345);
  files.onExisting = ZmodemStartAction::Receive;
  const ZmodemReceiver rx = ReceiveFrom({"sz", "-q", "part.bin"}, files);
  EXPECT_EQ(rx.startOffset, 12345);
  EXPECT_TRUE(files.complete["part.bin"] == data);
}

TEST_F(ZmodemLrzszTest, SkipsAFileAndTakesTheNext) {
  TempDir::Write(Far() + "/a.bin", SeededBytes(30000, 1));
  TempDir::Write(Far() + "/b.bin", SeededBytes(3000, 2));
  MemoryFiles files;
  files.existing["a.bin"] = "old";
  // The skip must not end the batch: ReceiveFrom still expects a completed session, and b.bin has
  // to follow.
  files.onExisting = ZmodemStartAction::Skip;
  ReceiveFrom({"sz", "-q", "a.bin", "b.bin"}, files);
  EXPECT_FALSE(files.complete.count("a.bin"));
  EXPECT_TRUE(files.complete["b.bin"] == SeededBytes(3000, 2));
}

TEST_F(ZmodemLrzszTest, SendsABatchToRz) {
  const std::vector<Sample> samples = Samples();
  MemorySource source;
  for (const Sample& s : samples) source.files.push_back({s.name, s.data});
  const ZmodemSender tx = SendTo(source);
  // Waiting for rz to exit with status 0 first means its files are finished when they are read
  // below.
  EXPECT_EQ(server_.WaitChild(5000), 0);
  for (const Sample& s : samples) {
    EXPECT_TRUE(TempDir::Read(Far() + "/" + s.name) == s.data) << s.name;
  }
  EXPECT_EQ(tx.filesDone, static_cast<int>(samples.size()));
}

TEST_F(ZmodemLrzszTest, RzSkipsAFileItHasAndTakesTheRest) {
  TempDir::Write(Far() + "/have.bin", "kept");
  MemorySource source;
  source.files = {{"have.bin", SeededBytes(9000, 3)}, {"new.bin", SeededBytes(9000, 4)}};
  SendTo(source);
  // The refusal comes from rz, reaches the source as a close that is not ok, and still lets the
  // session complete.
  EXPECT_EQ(source.skipped, std::vector<std::string>{"have.bin"});
  EXPECT_EQ(TempDir::Read(Far() + "/have.bin"), "kept");
  EXPECT_TRUE(TempDir::Read(Far() + "/new.bin") == SeededBytes(9000, 4));
}

}  // namespace
