// The engine through the I/O seam against scripted peers: no emulated PC, the line in
// memory, time moved only by the engine's own waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "RandomData.h"
#include "RecordingView.h"
#include "ScriptedIo.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "support/TempDir.h"
#include "support/YmodemPeer.h"
#include "transfer/TransferIoSerial.h"

namespace {

std::string Random(size_t n, unsigned seed) {
  return RandomData(n, seed);
}

bool Has(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ScriptedPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", Folder().c_str());
    mkdir(Folder().c_str(), 0755);
  }
  std::string Folder() const { return dir_.Path() + "/in"; }

  template <typename Peer>
  void Attach(Peer& peer) {
    io_.peer = [&peer](const std::string& fresh) { return peer.Feed(fresh); };
  }
  // Runs a send of `data` as "s.bin" with `kind`; the receiver starts with `start`.
  void SendFile(const std::string& data, int kind, const std::string& start) {
    const std::string path = dir_.Path() + "/s.bin";
    TempDir::Write(path, data);
    Start(start);
    TransferEngine engine(view_, io_, TransferDiskFiles());
    engine.Send(path.c_str(), kind);
    RunSteps(engine, view_);
    EXPECT_TRUE(view_.closed);
  }
  void ReceiveBatch(int kind) {
    TransferEngine engine(view_, io_, TransferDiskFiles());
    engine.Receive(nullptr, kind);
    RunSteps(engine, view_);
    EXPECT_TRUE(view_.closed);
  }
  // The receiver's start, there at the sender's first look (after its purge).
  void Start(const std::string& start) {
    auto started = std::make_shared<bool>(false);
    io_.beforeRead = [this, start, started] {
      if (!*started) io_.input += start;
      *started = true;
    };
  }
  bool Completed() const { return Has(view_.statuses, "Transfer completed!"); }

  TempDir dir_;
  ScriptedIo io_;
  RecordingView view_;
};

// The receiver's answers to each point of a send, against a receiver that keeps what it
// got: each run ends with its copy equal to the source, or with no completion claimed.
TEST_F(ScriptedPeerTest, ReceiverAnswersToEachBlock) {
  struct Case {
    const char* what;
    int block;  // 0 the header, -1 the EOT, -3 the closing header
    std::string answer;
    bool whole;
  };
  const Case cases[] = {
      {"block 1 asked again with C (a byte of it lost)", 1, "C", true},
      {"block 1 asked again with C twice", 1, "CC", true},
      {"block 1 refused", 1, "\x15", true},
      {"block 3 refused", 3, "\x15", true},
      {"a late start byte for block 3", 3, "C", true},
      {"noise for block 2", 2, "x", true},
      {"noise, then an ACK that answers nothing sure", 2, "x\x06", true},
      {"the header refused", 0, "\x15", true},
      {"the header asked again with C", 0, "C", true},
      {"block 2 unanswered", 2, "", true},
      {"EOT refused", -1, "\x15", true},
      {"EOT unanswered", -1, "", true},
      {"closing header unanswered", -3, "", true},
  };
  const std::string data = Random(5000, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io_ = {};
    view_ = {};
    peer::Receiver receiver('C');
    receiver.answerOnce[c.block] = c.answer;
    Attach(receiver);
    SendFile(data, kTransferYmodem, "C");
    const bool whole = receiver.files.size() == 1 && receiver.files[0].data == data;
    EXPECT_TRUE(whole || !Completed());
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(Completed(), c.whole);
    // Once the EOT is acknowledged the end waits a few seconds at most.
    if (c.block == -3) {
      EXPECT_LE(io_.now, 60u);
    }
  }
}

// The receiver's CAN CAN at each point of a send ends it at once: after the CANs not one
// byte of file data, and no completion claimed unless the EOT was acknowledged.
TEST_F(ScriptedPeerTest, ReceiverCancelAtEachPoint) {
  struct Case {
    const char* what;
    int block;
    bool completed;
  };
  const Case cases[] = {{"at the header", 0, false},
                        {"at block 1", 1, false},
                        {"at block 4", 4, false},
                        {"at the EOT", -1, false},
                        {"at the closing header", -3, true}};
  for (const int kind : {kTransferYmodem, kTransferYmodemG}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
      io_ = {};
      view_ = {};
      peer::Receiver receiver(kind == kTransferYmodemG ? 'G' : 'C');
      receiver.answerOnce[c.block] = "\x18\x18";
      Attach(receiver);
      SendFile(Random(6000, 4), kind, kind == kTransferYmodemG ? "G" : "C");
      // In streaming the answer to a block comes late: the sender stops at its next look.
      if (kind == kTransferYmodemG && c.block > 0) {
        EXPECT_FALSE(Completed());
        continue;
      }
      EXPECT_EQ(Completed(), c.completed);
      EXPECT_TRUE(Has(view_.statuses, "Have cancel!"));
      if (c.completed) continue;
      // What follows the last block the receiver cancelled: our CANs only.
      const size_t ourCans = io_.written.rfind(std::string(8, '\x18'));
      ASSERT_NE(ourCans, std::string::npos);
      const std::string tail = io_.written.substr(ourCans);
      EXPECT_EQ(tail.find('\x02'), std::string::npos);
      EXPECT_EQ(tail.find('\x04'), std::string::npos);
    }
  }
}

TEST_F(ScriptedPeerTest, TenRefusalsAbortASend) {
  peer::Receiver receiver('C');
  for (int i = 0; i < 11; ++i) receiver.nakOnce.insert(2);
  io_.peer = [&receiver](const std::string& fresh) {
    // Every try of block 2 refused.
    const std::string out = receiver.Feed(fresh);
    receiver.nakOnce.insert(2);
    return out;
  };
  SendFile(Random(4000, 5), kTransferYmodem, "C");
  EXPECT_FALSE(Completed());
  EXPECT_EQ(view_.statuses.back(), "Transfer aborted!");
}

// Whatever the receiving side prints before its start byte (a shell's echo, a banner)
// is skipped.
TEST_F(ScriptedPeerTest, StrayBytesBeforeTheStartAreSkipped) {
  for (const int kind : {kTransferYmodem, kTransferYmodemG}) {
    io_ = {};
    view_ = {};
    peer::Receiver receiver(kind == kTransferYmodemG ? 'G' : 'C');
    Attach(receiver);
    const std::string data = Random(3000, 6);
    SendFile(data, kind,
             std::string("rb: ready\r\n\x06*") + (kind == kTransferYmodemG ? "G" : "C"));
    ASSERT_EQ(receiver.files.size(), 1u);
    EXPECT_EQ(receiver.files[0].data, data);
    EXPECT_TRUE(Completed());
  }
}

// The user's Cancel mid-send: the other side gets the CANs, no data block after them.
TEST_F(ScriptedPeerTest, UserCancelMidSendTellsTheReceiver) {
  peer::Receiver receiver('C');
  Attach(receiver);
  const std::string path = dir_.Path() + "/s.bin";
  TempDir::Write(path, Random(20000, 7));
  Start("C");
  TransferEngine engine(view_, io_, TransferDiskFiles());
  engine.Send(path.c_str(), kTransferYmodem);
  for (int steps = 0; steps < 5000 && engine.blockNumber < 4; ++steps) {
    const int event = view_.queue.front();
    view_.queue.pop_front();
    engine.Step(event);
  }
  const size_t before = io_.written.size();
  engine.Cancel();
  RunSteps(engine, view_);
  const std::string after = io_.written.substr(before);
  EXPECT_EQ(after.substr(0, 8), std::string(8, '\x18'));
  EXPECT_EQ(after.find('\x02'), std::string::npos);
  EXPECT_FALSE(Completed());
  EXPECT_TRUE(view_.closed);
}

// A 183-byte file sent in 128-byte blocks shows its figures against its own size.
TEST_F(ScriptedPeerTest, FiguresOfA183ByteFileIn128ByteBlocks) {
  peer::Receiver receiver('C');
  Attach(receiver);
  SendFile(Random(183, 8), kTransferYmodem, "C");  // a short tail goes in 128-byte blocks
  EXPECT_TRUE(Completed());
  EXPECT_EQ(view_.fields[TransferField::BlockNumber], "2");
  EXPECT_EQ(view_.fields[TransferField::BlockNumberOf], "2");
  EXPECT_EQ(view_.fields[TransferField::BytesCompleted], "183");
  EXPECT_EQ(view_.fields[TransferField::BytesCompletedOf], "183");
  EXPECT_EQ(view_.fields[TransferField::Percent], "100%");
  EXPECT_EQ(view_.fields[TransferField::FileNumberOf], "(unknown)");
}

// Sizes as the header gives them: none, a negative one, one above 2 GiB.
TEST_F(ScriptedPeerTest, HeaderSizes) {
  const std::string data = "x" + Random(98, 9) + "y";  // 100 bytes, no pad at the end
  struct Case {
    const char* size;
    bool complete;
  };
  const Case cases[] = {
      {"", true}, {"-5", true}, {"100", true}, {"3000000000", false}, {"50", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    io_ = {};
    view_ = {};
    std::filesystem::remove_all(Folder());
    mkdir(Folder().c_str(), 0755);
    peer::Sender sender({{"p.bin", data}});
    sender.sizeText = c.size;
    Attach(sender);
    ReceiveBatch(kTransferYmodem);
    const std::string want = std::string(c.size) == "50" ? data.substr(0, 50) : data;
    if (c.complete) {
      EXPECT_EQ(TempDir::Read(Folder() + "/P.BIN"), want);
      EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
    } else {
      EXPECT_TRUE(Has(view_.statuses, "File incomplete!"));
      EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
    }
  }
}

// A sender that stops after block N while the line stays up: the receive ends by itself
// within its ten silent periods, tells the sender and keeps nothing.
TEST_F(ScriptedPeerTest, SilentSenderEndsTheReceive) {
  for (const int kind : {kTransferYmodem, kTransferYmodemG}) {
    SCOPED_TRACE(kind);
    io_ = {};
    view_ = {};
    peer::Sender sender({{"q.bin", Random(10000, 10)}});
    sender.silentAfter = 3;
    sender.streaming = kind == kTransferYmodemG;
    if (kind == kTransferYmodemG) sender.skipBlock = 4;  // the streamed blocks stop after block 3
    Attach(sender);
    if (kind == kTransferYmodemG) {
      io_.peer = [&sender](const std::string& fresh) {
        std::string out = sender.Feed(fresh);
        const size_t eot = out.rfind('\x04');
        // Streamed blocks up to 3, then nothing (no EOT).
        if (eot != std::string::npos) out.erase(eot);
        const size_t cut = out.find(peer::Frame(5, std::string(1024, '\0')).substr(0, 3));
        if (cut != std::string::npos) out.erase(cut);
        return out;
      };
    }
    ReceiveBatch(kind);
    EXPECT_EQ(view_.statuses.back(), "Transfer Aborted!");
    EXPECT_TRUE(Has(view_.statuses, "Sender not responding!") || kind == kTransferYmodemG);
    EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
    EXPECT_NE(io_.written.find(std::string(8, '\x18')), std::string::npos);
    EXPECT_LT(io_.now, 60u * 182 / 10);  // within a minute
  }
}

// In terminal mode the receive starts with the start byte standard senders know; the
// host's own front end keeps its 'U'.
TEST_F(ScriptedPeerTest, FirstStartByteByMode) {
  struct Case {
    bool terminal;
    int kind;
    char first;
  };
  const Case cases[] = {{true, kTransferYmodem, 'C'},
                        {true, kTransferYmodemG, 'G'},
                        {false, kTransferYmodem, 'U'},
                        {true, kTransferXmodem, '\x15'},
                        {true, kTransferXmodemCrc, 'C'}};
  for (const Case& c : cases) {
    io_ = {};
    view_ = {};
    view_.terminal = c.terminal;
    TransferEngine engine(view_, io_, TransferDiskFiles());
    engine.Receive(c.kind <= kTransferXmodem1KG ? "x.bin" : nullptr, c.kind);
    const int event = view_.queue.front();
    view_.queue.pop_front();
    engine.Step(event);
    ASSERT_FALSE(io_.written.empty());
    EXPECT_EQ(io_.written[0], c.first) << c.kind;
  }
}

// A standard sender that starts only on 'C' sends its first block at once.
TEST_F(ScriptedPeerTest, StandardSenderStartsAtOnceInTerminalMode) {
  peer::Sender sender({{"c.bin", Random(2000, 11)}});
  sender.onlyOnC = true;
  Attach(sender);
  ReceiveBatch(kTransferYmodem);
  EXPECT_EQ(TempDir::Read(Folder() + "/C.BIN"), Random(2000, 11));
  EXPECT_LT(io_.now, 18u);  // the first block within a second
}

// An Xmodem receive into the name the user gave, from a sender that knows only sums:
// after three 'C' the receiver asks with NAK; the padding of the last block goes.
TEST_F(ScriptedPeerTest, XmodemReceiveFallsBackToSums) {
  const std::string data = Random(300, 12) + "end";
  int blocks = 0;
  io_.peer = [&](const std::string& fresh) -> std::string {
    if (fresh != "\x15" && fresh != "\x06") return {};  // no CRC here
    if (fresh == "\x06") ++blocks;
    if (blocks * 128 >= static_cast<int>(data.size())) return "\x04";
    std::string d = data.substr(static_cast<size_t>(blocks) * 128, 128);
    d.resize(128, '\x1A');
    std::string f = {'\x01', static_cast<char>(blocks + 1), static_cast<char>(254 - blocks)};
    f += d;
    f.push_back(static_cast<char>(BlockCheck(reinterpret_cast<const uint8_t*>(d.data()), 128).sum));
    return f;
  };
  TransferEngine engine(view_, io_, TransferDiskFiles());
  engine.Receive("Mine.Bin", kTransferXmodemCrc);
  RunSteps(engine, view_);
  EXPECT_EQ(io_.written.substr(0, 4), "CCC\x15");
  EXPECT_EQ(TempDir::Read(Folder() + "/Mine.Bin"), data);
  EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
}

// The temporary and its rename: a killed receive leaves only its temporary, never the
// name; a start-up removes the temporaries of processes that no longer run and keeps
// those of a running one.
TEST_F(ScriptedPeerTest, KilledReceiveLeavesOnlyAStaleTemporary) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TransferOpenResult result;
    auto sink = TransferDiskFiles().FilesCreate(Folder(), "CUT.BIN", &result);
    if (sink) sink->SinkWrite(reinterpret_cast<const uint8_t*>("half"), 4);
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string stale = TransferTemporaryName("CUT.BIN", child);
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{stale});
  EXPECT_EQ(
      std::filesystem::status(Folder() + "/" + stale).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // One of a process still running stays.
  const std::string running = TransferTemporaryName("RUN.BIN", getppid());
  TempDir::Write(Folder() + "/" + running, "busy");
  EXPECT_EQ(TransferStaleRemove(Folder()), 1);
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{running});
}

// Commit refuses a name that appeared meanwhile; an uncommitted sink leaves nothing.
TEST_F(ScriptedPeerTest, SinkCommitsOnlyToAFreeName) {
  TransferOpenResult result;
  auto sink = TransferDiskFiles().FilesCreate(Folder(), "A.BIN", &result);
  ASSERT_EQ(result, TransferOpenResult::Opened);
  ASSERT_TRUE(sink->SinkWrite(reinterpret_cast<const uint8_t*>("new"), 3));
  TempDir::Write(Folder() + "/A.BIN", "old");
  EXPECT_FALSE(sink->SinkCommit(false));
  sink.reset();
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"A.BIN"});
  EXPECT_EQ(TempDir::Read(Folder() + "/A.BIN"), "old");

  EXPECT_EQ(TransferDiskFiles().FilesCreate(Folder(), "A.BIN", &result), nullptr);
  EXPECT_EQ(result, TransferOpenResult::Exists);
  EXPECT_EQ(TransferDiskFiles().FilesCreate(Folder(), "  ", &result), nullptr);
  EXPECT_EQ(result, TransferOpenResult::InvalidName);

  sink = TransferDiskFiles().FilesCreate(Folder(), "B.BIN", &result);
  ASSERT_TRUE(sink->SinkWrite(reinterpret_cast<const uint8_t*>("bee"), 3));
  EXPECT_TRUE(sink->SinkCommit(false));
  sink.reset();
  EXPECT_EQ(TempDir::Read(Folder() + "/B.BIN"), "bee");
  // Whole, the file has the modes of any new file, no longer owner-only.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat((Folder() + "/B.BIN").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(Entries(Folder()), (std::vector<std::string>{"A.BIN", "B.BIN"}));
}

}  // namespace

namespace {

// A damaged header is refused with NAK; silence after it brings the start byte back, since
// a sender not yet started would take the NAK as a request for sums.
TEST_F(ScriptedPeerTest, SilenceAfterABadHeaderAsksWithTheStartByteAgain) {
  bool sent = false;
  io_.peer = [&sent](const std::string&) {
    if (sent) return std::string();
    sent = true;
    std::string header = peer::Frame(0, peer::HeaderData("h.bin", 10));
    header[5] ^= 0x40;
    return header;
  };
  ReceiveBatch(kTransferYmodem);
  EXPECT_EQ(io_.written.substr(0, 3),
            "C\x15"
            "C");
}

// A sender in a shell on a tty: its echo can come before a header, and the start byte
// sent with the header's ACK can be lost. It starts each file's data only on 'C', so
// block 1 must be asked for with 'C' whatever brought the header, and again after
// silence; every file of the batch comes whole, each after a few seconds at most.
TEST_F(ScriptedPeerTest, TtySenderStartsEachFileOnlyOnTheStartByte) {
  struct Case {
    const char* fault;
    bool strayBeforeHeader;  // a stray byte before each header's first sending
    bool loseStartAfterAck;  // the 'C' after each ACK (of a header, of an EOT) lost
    bool echoForStart;       // a stray byte comes back in its place
    uint64_t maxSeconds;
  };
  const Case cases[] = {
      {"echo before each header", true, false, false, 1},
      {"start byte after each ACK lost", false, true, false, 20},
      {"echo in place of the start byte", false, true, true, 20},
      {"all", true, true, true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    io_ = {};
    view_ = {};
    std::filesystem::remove_all(Folder());
    mkdir(Folder().c_str(), 0755);
    const std::vector<peer::File> files = {{"a.bin", Random(3000, 21)},
                                           {"b.bin", std::string(3000, '\xFF')}};
    peer::Sender sender(files);
    sender.onlyOnC = true;
    bool acked = false;
    std::set<std::string> strayed;  // each header is sent after the echo once
    io_.peer = [&](const std::string& fresh) {
      std::string in = fresh;
      const bool lost = c.loseStartAfterAck && acked && in == "C";
      acked = fresh == "\x06";
      if (lost) return std::string(c.echoForStart ? "\r" : "");
      std::string out = sender.Feed(in);
      if (c.strayBeforeHeader && out.size() == 133 && out[1] == 0 && strayed.insert(out).second)
        out = "\r" + out;
      return out;
    };
    ReceiveBatch(kTransferYmodem);
    std::string said;
    for (const std::string& st : view_.statuses) said += "[" + st + "]";
    EXPECT_EQ(view_.statuses.back(), "Transfer Completed!") << said;
    EXPECT_TRUE(sender.done);
    EXPECT_TRUE(TempDir::Read(Folder() + "/A.BIN") == files[0].data);
    EXPECT_TRUE(TempDir::Read(Folder() + "/B.BIN") == files[1].data);
    EXPECT_LT(io_.now, c.maxSeconds * 182 / 10);
  }
}

}  // namespace

namespace {

class AskingView : public RecordingView {
 public:
  bool TransferAskExisting(const std::string& name) override {
    asked = name;
    return true;
  }
  std::string asked;
};

// A file asked for by name that exists already: the user overwrites it, takes a free
// name beside it, or skips it.
TEST_F(ScriptedPeerTest, ExistingFileAskedForByName) {
  struct Case {
    TransferEngine::Existing choice;
    std::vector<std::string> entries;
    std::string kept;  // what KEEP.TXT holds afterwards
  };
  const Case cases[] = {
      {TransferEngine::Existing::Overwrite, {"KEEP.TXT", "KEEP1.TXT"}, "theirs"},
      {TransferEngine::Existing::Rename, {"KEEP.TXT", "KEEP1.TXT", "KEEP2.TXT"}, "mine"},
      {TransferEngine::Existing::Skip, {"KEEP.TXT", "KEEP1.TXT"}, "mine"},
  };
  TempDir::Write(Folder() + "/KEEP.TXT", "mine");
  TempDir::Write(Folder() + "/KEEP1.TXT", "older");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    io_ = {};
    AskingView view;
    view.terminal = false;
    peer::Sender sender({{"keep.txt", "theirs"}});
    Attach(sender);
    TransferEngine engine(view, io_, TransferDiskFiles());
    engine.Receive("KEEP.TXT", kTransferYmodem);
    RunSteps(engine, view);
    ASSERT_EQ(view.asked, "KEEP.TXT");
    ASSERT_TRUE(engine.AwaitingChoice());
    EXPECT_FALSE(view.closed);
    engine.ExistingChosen(c.choice);
    RunSteps(engine, view);
    EXPECT_EQ(view.statuses.back(), "Transfer Completed!");
    EXPECT_EQ(Entries(Folder()), c.entries);
    EXPECT_EQ(TempDir::Read(Folder() + "/KEEP.TXT"), c.kept);
    EXPECT_EQ(TempDir::Read(Folder() + "/KEEP1.TXT"), "older");
    if (c.choice == TransferEngine::Existing::Rename) {
      EXPECT_EQ(TempDir::Read(Folder() + "/KEEP2.TXT"), "theirs");
      std::remove((Folder() + "/KEEP2.TXT").c_str());
    }
    if (c.choice == TransferEngine::Existing::Overwrite)
      TempDir::Write(Folder() + "/KEEP.TXT", "mine");
  }
}

}  // namespace
