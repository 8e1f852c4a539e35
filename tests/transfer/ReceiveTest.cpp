/*
 * Runs the engine's receiving side against a played far end and judges it by the files on disk,
 * the status lines and the error count. Usually a peer::Sender with its files is given to Play,
 * Receive starts the engine, and Run takes it to its end. The view, the host and the line pair
 * belong to the fixture, so a test with several transfers puts a new PlayedHost on the same far
 * end and clears the view before the next engine starts. Sent names are in lower case, and the
 * files are looked for in upper case.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "TransferFixture.h"
#include "services/Kinds.h"

namespace {

// lstat looks at the name itself, so a symbolic link counts as present even when its target is
// missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST_F(TransferTest, ReceivesABatchByteForByte) {
  // The sizes lie on and around the 128 and 1024 byte block limits, where padding and the last
  // block's length are easiest to get wrong; the empty file must still be created.
  const std::vector<size_t> sizes = {0, 1, 127, 128, 1023, 1024, 1025, 2500, 70000};
  std::vector<peer::File> batch;
  for (size_t i = 0; i < sizes.size(); ++i) {
    batch.push_back({"f" + std::to_string(i) + ".bin", Random(sizes[i], static_cast<unsigned>(i))});
  }
  peer::Sender sender(batch);
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_TRUE(view_.closed);
  EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
  for (const peer::File& f : batch) {
    std::string upper = f.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(Downloaded(upper), f.data) << f.name;
  }
  // Terminal mode has no download list to take the names from.
  EXPECT_TRUE(view_.downloaded.empty());
}

TEST_F(TransferTest, StreamingReceiveOfYmodemG) {
  // With at most 1024 bytes to a block, 300000 bytes need at least 293 blocks, so the one-byte
  // block number wraps during the stream.
  peer::Sender sender({{"big.dat", Random(300000, 7)}});
  sender.streaming = true;
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodemG);
  Run(engine);
  EXPECT_EQ(Downloaded("BIG.DAT"), Random(300000, 7));
  EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
}

TEST_F(TransferTest, SenderThatStartsOnlyOnCIsAskedBothWays) {
  peer::Sender sender({{"c.txt", "hello"}});
  sender.onlyOnC = true;
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_EQ(Downloaded("C.TXT"), "hello");
}

// Blocks 2 and 4 arrive damaged once, and the answers to 3 and 5 are lost once, which makes the
// sender repeat blocks already written. The repeats must be acknowledged but not written again.
// Only the two damaged blocks count as errors, hence a total of 2.
TEST_F(TransferTest, BadBlocksAreRetriedInYmodemAndRepeatsAcknowledged) {
  peer::Sender sender({{"r.bin", Random(5000, 3)}});
  sender.corruptOnce = {2, 4};
  sender.loseAckOnce = {3, 5};
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_EQ(Downloaded("R.BIN"), Random(5000, 3));
  EXPECT_EQ(engine.totalErrors, 2);
  EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
}

// A stream with a hole, a lost block or an early end can never be a whole file: each ends
// in an abort with the partial file gone.
TEST_F(TransferTest, DamagedStreamsAbortAndLeaveNoPartialFile) {
  struct Case {
    const char* what;
    int kind;
    bool streaming;
    int corrupt;
    int skip;
    bool eotEarly;
  };
  // The first row's damage is the kind that plain Ymodem repairs by a retry in the test above; a
  // streaming sender doesn't wait for answers to its blocks, so here it must end the transfer. The
  // file takes at least four blocks, so block 2 lies inside it.
  const Case cases[] = {{"bad block in Ymodem-G", kTransferYmodemG, true, 2, 0, false},
                        {"missing block", kTransferYmodem, false, 0, 2, false},
                        {"early EOT", kTransferYmodem, false, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The view must be cleared for each case: closed would still be true from the one before, and
    // RunSteps stops on it.
    view_ = {};
    peer::Sender sender({{"p.bin", Random(4096, 1)}});
    sender.streaming = c.streaming;
    if (c.corrupt) sender.corruptOnce = {c.corrupt};
    sender.skipBlock = c.skip;
    sender.eotEarly = c.eotEarly;
    host_ = std::make_unique<PlayedHost>(pair_.far);
    Play(sender);
    TransferEngine engine(view_);
    engine.Receive(nullptr, c.kind);
    Run(engine);
    EXPECT_EQ(view_.statuses.back(), "Transfer Aborted!");
    EXPECT_FALSE(Exists(dir_.Path() + "/P.BIN"));
    // The host is stopped before the purge; in the other order it could still send bytes of this
    // case that the next one would read.
    host_->Stop();
    TransferPurge(false);
  }
}

// In a batch an existing name skips that file and the batch goes on; a file asked for
// by name is refused.
TEST_F(TransferTest, ExistingNameIsKeptSkippedInABatchRefusedByName) {
  TempDir::Write(dir_.Path() + "/KEEP.TXT", "mine");
  // The clashing file is put between two others and has several blocks, so c.txt arrives whole
  // only if engine and sender are still in step after the skip.
  peer::Sender sender({{"a.txt", "first"}, {"keep.txt", Random(3000, 9)}, {"c.txt", "third"}});
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(), "File exists - skipped"),
            view_.statuses.end());
  EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
  EXPECT_EQ(Downloaded("KEEP.TXT"), "mine");
  EXPECT_EQ(Downloaded("A.TXT"), "first");
  EXPECT_EQ(Downloaded("C.TXT"), "third");
  EXPECT_TRUE(view_.downloaded.empty());  // terminal mode: no list

  host_->Stop();
  TransferPurge(false);
  host_ = std::make_unique<PlayedHost>(pair_.far);
  view_ = {};
  // This follows the reset because a fresh view starts in terminal mode.
  view_.terminal = false;
  peer::Sender named({{"keep.txt", "theirs"}});
  Play(named);
  TransferEngine byName(view_);
  byName.Receive("KEEP.TXT", kTransferYmodem);
  Run(byName);
  // Without two entries, size() - 2 would wrap round and index far outside the vector, so the test
  // stops here.
  ASSERT_GE(view_.statuses.size(), 2u);
  // Block #0 is the header: the clash is found before any data block is taken.
  EXPECT_EQ(view_.statuses[view_.statuses.size() - 2], "File already exists!- Block #0");
  EXPECT_EQ(view_.statuses.back(), "Transfer Aborted!");
  EXPECT_EQ(Downloaded("KEEP.TXT"), "mine");
}

// The link's target doesn't exist, so opening the name for writing through the link would create
// it. Its absence afterwards shows that nothing was written that way, and the batch still ends as
// completed.
TEST_F(TransferTest, SymlinkAtTheNameIsNeverFollowed) {
  const std::string target = dir_.Path() + "/elsewhere";
  ASSERT_EQ(symlink(target.c_str(), (dir_.Path() + "/LINK.TXT").c_str()), 0);
  peer::Sender sender({{"link.txt", "payload"}});
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(view_.statuses.back(), "Transfer Completed!");
}

// Twelve characters are the longest name taken, 8 + 1 + 3. One more aborts the whole transfer,
// unlike a name that already exists, which only skips its file.
TEST_F(TransferTest, NamesOf12And13Characters) {
  for (const std::string name : {"abcdefgh.txt", "abcdefghi.txt"}) {
    SCOPED_TRACE(name);
    view_ = {};
    host_ = std::make_unique<PlayedHost>(pair_.far);
    peer::Sender sender({{name, "x"}});
    Play(sender);
    TransferEngine engine(view_);
    engine.Receive(nullptr, kTransferYmodem);
    Run(engine);
    const bool accepted = name.size() == 12;
    EXPECT_EQ(view_.statuses.back(), accepted ? "Transfer Completed!" : "Transfer Aborted!");
    host_->Stop();
    TransferPurge(false);
  }
}

TEST_F(TransferTest, OneCanAbortsAndTenTimeoutsEndYmodemG) {
  host_->Start([](const std::string& all, size_t fresh) {
    // The two lengths are equal only while everything received is new, so a single CAN answers the
    // first bytes and later ones get nothing.
    return all.size() == fresh ? std::string("\x18") : std::string();
  });
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_EQ(view_.statuses.back(), "Transfer Aborted!");

  // This host is given no script and stays silent, so each error counted is a timeout.
  host_ = std::make_unique<PlayedHost>(pair_.far);
  view_ = {};
  TransferEngine silent(view_);
  silent.Receive(nullptr, kTransferYmodemG);
  Run(silent);
  EXPECT_EQ(silent.totalErrors, 10);
  EXPECT_EQ(view_.statuses.back(), "Transfer Aborted!");
}

TEST_F(TransferTest, KindsZeroAndOneRunAsYmodem) {
  peer::Sender sender({{"k.txt", "kind"}});
  Play(sender);
  TransferEngine engine(view_);
  engine.Receive(nullptr, 0);
  // Checked before Run, since Receive itself must already have shown the protocol's name.
  EXPECT_EQ(view_.fields[TransferField::Protocol], "Ymodem");
  Run(engine);
  EXPECT_EQ(Downloaded("K.TXT"), "kind");
}

// Steps the engine directly, with its counters set by hand. The start is the present tick, and the
// rate expected is that of one whole tick: 1024 * 182 / 10 = 18636. Then 200 MiB in 182 ticks, or
// ten seconds, give 20971520; bytes times 182 is about 38 thousand million on the way, too much
// for 32 bits.
TEST_F(TransferTest, CpsAfterOneTickAndBeyond32Bits) {
  TransferEngine engine(view_);
  engine.startTicks = vt::ClockTicks();
  engine.fileSize = 1LL << 40;
  engine.bytesDone = 1024;
  engine.Step(XFER_SHOW_STATS);
  EXPECT_EQ(view_.fields[TransferField::Cps], std::to_string(1024 * 182 / 10));
  engine.bytesDone = 200LL * 1024 * 1024;
  engine.startTicks = vt::ClockTicks() - 182;
  engine.Step(XFER_SHOW_STATS);
  EXPECT_EQ(view_.fields[TransferField::Cps], std::to_string(200LL * 1024 * 1024 / 10));
}

// Without hardware flow control nothing but the protocol's answers goes to the sender
// around a block's write: an in-band pause byte would read as a bad answer.
TEST_F(TransferTest, BlockWritesSendNoInBandPause) {
  peer::Sender sender({{"q.bin", Random(4000, 12)}});
  Play(sender);
  // Set before Receive so that the whole transfer runs without hardware flow control.
  Config.useCtsRts = 0;
  TransferEngine engine(view_);
  engine.Receive(nullptr, kTransferYmodem);
  Run(engine);
  EXPECT_EQ(Downloaded("Q.BIN"), Random(4000, 12));
  for (const char c : host_->Received()) {
    EXPECT_TRUE(c == 'U' || c == 'C' || c == '\x06' || c == '\r') << static_cast<int>(c);
  }
}
