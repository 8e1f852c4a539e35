// The engine against lrzsz, a second implementation of the protocols, over a socket
// dialled through the virtual modem and the program's serial path, with the real clock.
// lrzsz runs with the socket as its standard input and output (never on a pty, where it
// flushes its input). Every run is bounded: the server kills lrzsz after its time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CommandLink.h"
#include "RandomData.h"
#include "RecordingView.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "support/TempDir.h"

namespace {

const size_t kSizes[] = {0, 1, 127, 128, 1023, 1024, 1025, 2500, 1 << 20};

std::string Random(size_t n, unsigned seed) {
  return RandomData(n, seed);
}

std::string NameOf(size_t i) {
  return "f" + std::to_string(i) + ".bin";
}

// Byte for byte, told briefly: the sizes and the first difference.
::testing::AssertionResult Same(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes, wanted " << want.size() << ", first difference at " << at;
}

class LrzszTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"sb", "rb", "sx", "rx"}) {
      if (!CommandServer::Available(program))
        GTEST_SKIP() << program << " (lrzsz) is not installed";
    }
    link_ = std::make_unique<CommandLink>();
    mkdir(Far().c_str(), 0755);
    mkdir(Near().c_str(), 0755);
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", Near().c_str());
  }
  void TearDown() override { link_.reset(); }

  std::string Far() const { return dir_.Path() + "/far"; }
  std::string Near() const { return dir_.Path() + "/near"; }

  // The far end's files, written into its folder; their names for the command line.
  std::vector<std::string> WriteFarFiles() {
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(kSizes); ++i) {
      TempDir::Write(Far() + "/" + NameOf(i), Random(kSizes[i], static_cast<unsigned>(i + 1)));
      names.push_back(NameOf(i));
    }
    return names;
  }

  // Dials `argv` and runs one receive (path nullptr; an Xmodem one into `name`) or send
  // of `path` to its end.
  RecordingView Transfer(std::vector<std::string> argv, int kind, const char* path,
                         const char* name = nullptr) {
    RecordingView view;
    link_->server.Next(std::move(argv), Far(), 60);
    EXPECT_TRUE(link_->Dial());
    TransferEngine engine(view);
    if (path) {
      engine.Send(path, kind);
    } else {
      engine.Receive(name, kind);
    }
    RunSteps(engine, view);
    exitCode_ = link_->HangUp();
    std::string said;
    for (const std::string& st : view.statuses) said += "[" + st + "]";
    RecordProperty("statuses", said);
    return view;
  }

  TempDir dir_;
  std::unique_ptr<CommandLink> link_;
  int exitCode_ = 0;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Downloads the whole batch from each way of sending that lrzsz offers.
TEST_F(LrzszTest, DownloadsEveryFileOfABatchByteForByte) {
  struct Case {
    std::vector<std::string> command;
    int kind;
  };
  const Case all[] = {
      {{"sb"}, kTransferYmodem}, {{"sb", "-k"}, kTransferYmodem}, {{"sb"}, kTransferYmodemG}};
  const std::vector<Case> cases(std::begin(all), std::end(all));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.back() + " kind " + std::to_string(c.kind));
    std::vector<std::string> argv = c.command;
    for (const std::string& n : WriteFarFiles()) argv.push_back(n);
    RecordingView view = Transfer(argv, c.kind, nullptr);
    EXPECT_EQ(view.statuses.back(), "Transfer Completed!");
    // The last file's figures, counted in the sender's own block size.
    EXPECT_EQ(view.fields[TransferField::BlockNumber], view.fields[TransferField::BlockNumberOf]);
    EXPECT_EQ(view.fields[TransferField::BytesCompleted], "1048576");
    EXPECT_EQ(view.fields[TransferField::BytesCompletedOf], "1048576");
    EXPECT_EQ(exitCode_, 0) << TempDir::Read(Far() + "/command.log");
    for (size_t i = 0; i < std::size(kSizes); ++i) {
      const std::string got = Near() + "/" + Upper(NameOf(i));
      EXPECT_TRUE(Same(TempDir::Read(got), Random(kSizes[i], static_cast<unsigned>(i + 1)))) << got;
      std::remove(got.c_str());
    }
  }
}

// Each file on its own, since the terminal's upload sends one file.
TEST_F(LrzszTest, UploadsEachFileByteForByte) {
  for (const int kind : {kTransferYmodem, kTransferYmodemG}) {
    for (size_t i = 0; i < std::size(kSizes); ++i) {
      // lrzsz's receiver never asks for streaming: kind 7 falls back to answered blocks,
      // shown on a few sizes.
      if (kind == kTransferYmodemG && kSizes[i] != 0 && kSizes[i] != 1025 && kSizes[i] != (1 << 20))
        continue;
      SCOPED_TRACE("kind " + std::to_string(kind) + " size " + std::to_string(kSizes[i]));
      const std::string data = Random(kSizes[i], static_cast<unsigned>(i + 7));
      const std::string source = Near() + "/" + NameOf(i);
      TempDir::Write(source, data);
      const RecordingView view = Transfer({"rb"}, kind, source.c_str());
      EXPECT_EQ(view.statuses.back(), "Transfer completed!");
      EXPECT_EQ(exitCode_, 0) << TempDir::Read(Far() + "/command.log");
      EXPECT_TRUE(Same(TempDir::Read(Far() + "/" + NameOf(i)), data));
      std::remove((Far() + "/" + NameOf(i)).c_str());
    }
  }
}

// Xmodem both ways: checksum, CRC and 1K. Xmodem pads the last block and gives no
// size: the receive drops the padding, rx keeps it.
TEST_F(LrzszTest, XmodemBothWays) {
  // Data that does not itself end in the pad byte, so the copy can be whole.
  std::string data = Random(3000, 3);
  data.back() = 'e';
  struct Case {
    std::vector<std::string> command;
    int kind;
  };
  const Case sends[] = {{{"rx", "x.bin"}, 2},
                        {{"rx", "-c", "x.bin"}, 3},
                        {{"rx", "-c", "x.bin"}, 4},
                        {{"rx", "x.bin"}, 4}};
  for (const Case& c : sends) {
    SCOPED_TRACE(c.command[1] + " kind " + std::to_string(c.kind));
    TempDir::Write(Near() + "/x.bin", data);
    const RecordingView view = Transfer(c.command, c.kind, (Near() + "/x.bin").c_str());
    EXPECT_EQ(view.statuses.back(), "Transfer completed!");
    const std::string got = TempDir::Read(Far() + "/x.bin");
    EXPECT_TRUE(Same(got.substr(0, data.size()), data));
    EXPECT_EQ(got.find_first_not_of('\x1A', data.size()), std::string::npos);
    std::remove((Far() + "/x.bin").c_str());
  }
  const Case receives[] = {{{"sx", "y.bin"}, 2}, {{"sx", "y.bin"}, 3}, {{"sx", "-k", "y.bin"}, 4}};
  for (const Case& c : receives) {
    SCOPED_TRACE(c.command[1] + " kind " + std::to_string(c.kind));
    TempDir::Write(Far() + "/y.bin", data);
    const RecordingView view = Transfer(c.command, c.kind, nullptr, "got.bin");
    EXPECT_EQ(view.statuses.back(), "Transfer Completed!");
    EXPECT_TRUE(Same(TempDir::Read(Near() + "/got.bin"), data));
    std::remove((Near() + "/got.bin").c_str());
  }
}

}  // namespace
