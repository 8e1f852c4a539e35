/*
 * Sends files through the transfer engine over a linked pair of line ends, with a played host at
 * the far end giving the receiver's answers. A test writes its source file, sets up the answers
 * and usually a start byte, then calls Send, which prepares the transfer, and Run, which carries
 * it out. The answers come either from a peer receiver that rebuilds the file or from a small
 * function that refuses or cancels at a chosen point. The checks then compare the receiver's copy,
 * the raw bytes on the line, the engine's counters and the status texts the view recorded.
 */
#include "TransferFixture.h"
#include "services/Kinds.h"

TEST_F(TransferTest, SendsFilesOfEverySizeIncludingEmpty) {
  // The sizes sit on block edges: 128 fills one short block and 2048 two long ones without
  // padding, 1 leaves a block nearly empty, and 0 has no data yet must still reach the receiver as
  // a file.
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{128}, size_t{2500}, size_t{2048}, size_t{100000}}) {
    SCOPED_TRACE(size);
    view_ = {};
    host_ = std::make_unique<PlayedHost>(pair_.far);
    const std::string data = Random(size, static_cast<unsigned>(size));
    TempDir::Write(dir_.Path() + "/UP.BIN", data);
    peer::Receiver receiver('C');
    Play(receiver);
    TransferEngine engine(view_);
    engine.Send((dir_.Path() + "/UP.BIN").c_str(), kTransferYmodem);
    Run(engine);
    EXPECT_TRUE(view_.closed);
    // The texts are matched exactly: a finished send says "completed" with a small c, a finished
    // receive "Completed".
    EXPECT_EQ(view_.statuses.back(), "Transfer completed!");
    ASSERT_EQ(receiver.files.size(), 1u);
    // The header carries the name without its folder and in lower case, so UP.BIN arrives as
    // up.bin.
    EXPECT_EQ(receiver.files[0].name, "up.bin");
    EXPECT_EQ(receiver.files[0].data, data);
    EXPECT_TRUE(receiver.done);
    // The receiver lives for one round but host_ belongs to the fixture, so the host must stop
    // while the receiver still exists.
    host_->Stop();
    TransferPurge(false);
  }
}

TEST_F(TransferTest, TailOf128ByteBlocksCarriesPadding) {
  TempDir::Write(dir_.Path() + "/T.BIN", Random(2500, 9));
  std::string wire;
  peer::Receiver receiver('U');
  host_->Start([&](const std::string& all, size_t fresh) {
    // The host passes all bytes so far plus the count of new ones. The whole is kept for the
    // layout checks below, while the receiver is fed only the new end, or it would see old blocks
    // twice.
    wire = all;
    return receiver.Feed(all.substr(all.size() - fresh));
  });
  StartOnFirstWait(receiver.Begin());
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/T.BIN").c_str(), kTransferYmodem);
  // 2500 is 2 * 1024 + 452, and 452 bytes need four 128-byte blocks: six blocks in all, the short
  // ones starting at number 3. Both figures are already set after Send, before a step has run.
  EXPECT_EQ(engine.blockCount, 6);
  EXPECT_EQ(engine.tailStartBlock, 3);
  Run(engine);
  ASSERT_EQ(receiver.files.size(), 1u);
  // The same size and seed give the same bytes again, so the source need not be kept. The copy
  // must be 2500 bytes long, without the padding that was on the line.
  EXPECT_EQ(receiver.files[0].data, Random(2500, 9));
  // Header, two 1024-byte blocks, four 128-byte blocks, EOT, the closing header.
  const size_t block6 = 133 + 2 * 1029 + 3 * 133;
  // A block is 3 bytes of head, its data and 2 of CRC, so 133 or 1029 bytes, and block 6 starts at
  // 133 + 2058 + 399 = 2590. The line must hold all of it before it is indexed.
  ASSERT_GT(wire.size(), block6 + 133);
  EXPECT_EQ(wire[block6], '\x01');
  EXPECT_EQ(wire[block6 + 1], '\x06');
  // The last block holds 452 - 3 * 128 = 68 bytes of the file after its 3-byte head; the other 60
  // are filled with 0x1A.
  EXPECT_EQ(wire.substr(block6 + 3 + 68, 60), std::string(60, '\x1A'));
}

TEST_F(TransferTest, RefusedBlocksAreSentAgainAndAFirstEotNakIsAnswered) {
  TempDir::Write(dir_.Path() + "/N.BIN", Random(4000, 2));
  peer::Receiver receiver('C');
  receiver.nakOnce = {2, 3};
  receiver.nakFirstEot = true;
  Play(receiver);
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/N.BIN").c_str(), kTransferYmodem);
  Run(engine);
  ASSERT_EQ(receiver.files.size(), 1u);
  EXPECT_EQ(receiver.files[0].data, Random(4000, 2));
  // One error for each refused block; the NAK to the first EOT is not counted.
  EXPECT_EQ(engine.totalErrors, 2);
}

TEST_F(TransferTest, TenRefusalsAbortYmodemAndOneAbortsYmodemG) {
  struct Case {
    int kind;
    char start;
    int errors;
  };
  for (const Case c : {Case{kTransferYmodem, 'C', 10}, Case{kTransferYmodemG, 'G', 1}}) {
    SCOPED_TRACE(c.kind);
    view_ = {};
    host_ = std::make_unique<PlayedHost>(pair_.far);
    TempDir::Write(dir_.Path() + "/X.BIN", Random(3000, 4));
    bool headerDone = false;
    host_->Start([&](const std::string& all, size_t) {
      // Accept the header, then refuse every data block.
      if (!headerDone && all.size() >= 133) {
        headerDone = true;
        // As after any accepted Ymodem header, the ACK is followed by a second start byte, which
        // asks for the data.
        return std::string("\x06") + c.start;
      }
      return headerDone ? std::string("\x15") : std::string();
    });
    StartOnFirstWait(std::string(1, c.start));
    TransferEngine engine(view_);
    engine.Send((dir_.Path() + "/X.BIN").c_str(), c.kind);
    Run(engine);
    EXPECT_EQ(view_.statuses.back(), "Transfer aborted!");
    // An upper limit, not an exact count: the abort must come no later than this many errors.
    EXPECT_LE(engine.totalErrors, c.errors);
    host_->Stop();
    TransferPurge(false);
  }
}

// Two CAN in a row while the header waits for its answer end the send at once.
TEST_F(TransferTest, TwoCansCancelOneIsIgnored) {
  TempDir::Write(dir_.Path() + "/C.BIN", "data");
  host_->Start([](const std::string& all, size_t) {
    // True only while exactly the header has come, so the answer goes out once. Its first CAN is
    // followed by an x and must not count; the two in a row after it must.
    if (all.size() == 133)
      return std::string(
          "\x18"
          "x\x18\x18");
    return std::string();
  });
  StartOnFirstWait("C");
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/C.BIN").c_str(), kTransferYmodem);
  Run(engine);
  EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(), "Have cancel!"),
            view_.statuses.end());
  EXPECT_EQ(view_.statuses.back(), "Transfer aborted!");
  EXPECT_EQ(host_->Received().find('\x02'), std::string::npos);  // no data block
}

TEST_F(TransferTest, SilentReceiverIsNotReady) {
  TempDir::Write(dir_.Path() + "/S.BIN", "data");
  // No answers and no start byte are set up here, so the engine has to give up waiting by itself.
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/S.BIN").c_str(), kTransferYmodem);
  Run(engine);
  EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(), "Receiver Not Ready"),
            view_.statuses.end());
  EXPECT_EQ(view_.statuses.back(), "Transfer aborted!");
}

// The receiver's start byte decides between answered and streamed blocks, whichever 1K
// kind was asked for: streaming to a receiver that answers every block, or waiting for
// answers a streaming receiver never sends, would fail every time.
TEST_F(TransferTest, ReceiversStartByteChoosesAnsweredOrStreamedBlocks) {
  struct Case {
    int kind;
    char start;
    const char* label;
  };
  for (const Case c :
       {Case{kTransferYmodemG, 'C', "Ymodem"}, Case{kTransferYmodem, 'G', "Ymodem-G"}}) {
    SCOPED_TRACE(c.kind);
    view_ = {};
    host_ = std::make_unique<PlayedHost>(pair_.far);
    const std::string data = Random(5000, 11);
    TempDir::Write(dir_.Path() + "/M.BIN", data);
    peer::Receiver receiver(c.start);
    Play(receiver);
    TransferEngine engine(view_);
    engine.Send((dir_.Path() + "/M.BIN").c_str(), c.kind);
    Run(engine);
    // The view must show the protocol really used, not the one asked for.
    EXPECT_EQ(view_.fields[TransferField::Protocol], c.label);
    EXPECT_EQ(view_.statuses.back(), "Transfer completed!");
    ASSERT_EQ(receiver.files.size(), 1u);
    EXPECT_EQ(receiver.files[0].data, data);
    host_->Stop();
    TransferPurge(false);
  }
}

// A receiver that cancels while the end of the file waits for its answer ends the send:
// it never reports a file complete that the receiver threw away.
TEST_F(TransferTest, CancelAnsweringTheEotAbortsTheSend) {
  TempDir::Write(dir_.Path() + "/E.BIN", Random(3000, 13));
  peer::Receiver receiver('C');
  host_->Start([&](const std::string& all, size_t fresh) {
    if (all.back() == '\x04') return std::string("\x18\x18");
    return receiver.Feed(all.substr(all.size() - fresh));
  });
  StartOnFirstWait(receiver.Begin());
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/E.BIN").c_str(), kTransferYmodem);
  Run(engine);
  EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(), "Have cancel!"),
            view_.statuses.end());
  EXPECT_EQ(view_.statuses.back(), "Transfer aborted!");
  host_->Stop();  // before the receiver it reads into goes
}

// Outside the terminal an aborted send cancels with eight CAN and eight BS and leaves the
// host's prompts to its caller.
TEST_F(TransferTest, AbortOutsideTheTerminalCancelsAndHandsTheHostBack) {
  const std::string cancel = std::string(8, '\x18') + std::string(8, '\b');
  view_.terminal = false;
  TempDir::Write(dir_.Path() + "/X.BIN", Random(3000, 5));
  host_->Start(RefusingStreamReceiver());
  StartOnFirstWait("G");
  TransferEngine engine(view_);
  engine.Send((dir_.Path() + "/X.BIN").c_str(), kTransferYmodemG);
  Run(engine);
  EXPECT_EQ(view_.statuses.back(), "Transfer aborted!");
  ASSERT_EQ(view_.ends.size(), 1u);
  EXPECT_EQ(view_.ends[0], TransferEnd::UploadAborted);
  // The cancel is the last thing written, so the line is drained before the host stops and its
  // bytes are compared.
  SerialDrain();
  host_->Stop();
  const std::string sent = host_->Received();
  ASSERT_GT(sent.size(), cancel.size());
  EXPECT_EQ(sent.substr(sent.size() - cancel.size()), cancel);
  // The byte before the last 16 must not be another CAN, which proves there are exactly eight. The
  // strict size check above keeps this index valid.
  EXPECT_NE(sent[sent.size() - cancel.size() - 1], '\x18');
  TransferPurge(false);
}
