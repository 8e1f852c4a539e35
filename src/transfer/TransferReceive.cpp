// The receiving steps: blocks in, checks, the header's file, the end of each file and of
// the batch, and the abort. A file is written to a temporary that takes its name only
// once it is whole; every receive is bounded by the sender's own retry limit.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/clock/Clock.h"
#include "services/Configuration.h"
#include "transfer/TransferEngine.h"
#include "transfer/TransferTiming.h"

namespace {

std::string DownloadFolder() {
  std::string folder(Config.downloadDir, strnlen(Config.downloadDir, sizeof Config.downloadDir));
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

void TransferEngine::Receive(const char* name, int requested) {
  kind = static_cast<int16_t>(TransferKindEffective(requested));
  receiving = true;
  isUpload = false;
  ResetCounters();
  batch = name == nullptr && !XmodemKind();
  view_.TransferShow(TransferField::FileName, name ? name : "From Orvalis");
  const TransferKind& k = TransferKindFor(kind);
  checkMode = k.checkMode;
  ackMode = k.ackMode;
  startAnswer = k.startCharacter;
  // Standard senders start only on the start byte of their own kind; the 'U' start is
  // the host's own front end.
  if (startAnswer == 'U' && view_.TransferTerminalMode()) startAnswer = 'C';
  nextAnswer = startAnswer;
  headerTries_ = 0;
  fileSize = -1;
  view_.TransferShow(TransferField::Protocol, k.label);
  startTicks = vt::ClockTicks();
  if (XmodemKind()) {
    // Xmodem carries no name: the file is the one the user named.
    blockNumber = 1;
    const std::string given = name ? name : "";
    const size_t cut = given.find_last_of("/\\:");
    ReceiveOpen(cut == std::string::npos ? given : given.substr(cut + 1));
    if (finished_ || !sink_) return;
    StartFileStats();
  }
  view_.TransferQueue(XFER_RECV_BLOCK);
}

void TransferEngine::ReceiveOpen(const std::string& name) {
  const std::string folder = DownloadFolder();
  path = folder + name;
  TransferOpenResult result = TransferOpenResult::Failed;
  sink_ = files_.FilesCreate(folder, name, &result);
  skipping = false;
  written_ = 0;
  bytesDone = 0;
  heldBack_.clear();
  switch (result) {
    case TransferOpenResult::Opened:
      return;
    case TransferOpenResult::Exists:
      if (batch) {
        // The batch goes on: this file's blocks are taken and dropped.
        skipping = true;
        ShowStatus("File exists - skipped");
        return;
      }
      if (view_.TransferAskExisting(name)) {
        // The sender repeats its header meanwhile; the answer comes through ExistingChosen.
        awaitingChoice_ = true;
        existingName_ = name;
        ShowStatus("File exists: overwrite, rename or skip?");
        return;
      }
      statusCode = TransferStatus::FileExists;
      ShowBlockError();
      break;
    case TransferOpenResult::InvalidName:
      ShowStatus("Invalid file name!");
      break;
    case TransferOpenResult::Failed:
      ShowStatus("Cannot create file!");
      break;
  }
  view_.TransferQueue(XFER_RECV_ABORT);
}

void TransferEngine::BlockBad(TransferStatus status, bool purge, int pauseMillis) {
  RecordStatus(status);
  if (pauseMillis > 0) Pause(static_cast<uint32_t>(pauseMillis * 182 / 10000 + 1));
  if (purge) Purge(true);
  nextAnswer = kXferNak;
  view_.TransferQueue(XFER_BLOCK_BAD);
}

void TransferEngine::ReceiveBlock() {
  if (ackMode == 1 || blockNumber == 0 || blockNumber == 1) Put(nextAnswer);
  const int first = ReadByte(After(kFirstByteTicks));
  if (first == -2) {
    if (!LineGone()) {
      Cancel();
    } else {
      view_.TransferQueue(XFER_RECV_ABORT);
    }
    return;
  }
  if (first < 0) {
    ++silentPeriods;
    RecordStatus(TransferStatus::Timeout);
    // A second ACK would pass for the next block's: ask for this one again. Until a
    // file's first data block the start byte asks again: a sender not yet started may
    // wait for it alone (or take a NAK as a request for sums), and a tty in raw mode may
    // have dropped the one sent with the header's ACK.
    if (nextAnswer == kXferAck) nextAnswer = kXferNak;
    const bool beforeData = blockNumber == 0 || (blockNumber == 1 && bytesDone == 0);
    if (beforeData && nextAnswer == kXferNak && checkMode != CheckMode::Sum) {
      nextAnswer = startAnswer;
    }
    // Senders that start only on 'C' never answer 'U': after three silent tries ask both ways.
    if (blockNumber == 0 && startAnswer == 'U' && ++headerTries_ >= 3) {
      nextAnswer = nextAnswer == 'U' ? 'C' : 'U';
    }
    // An Xmodem sender that knows no CRC answers only NAK: after three 'C' ask for sums.
    if (XmodemKind() && ackMode == 1 && blockNumber == 1 && bytesDone == 0 &&
        checkMode == CheckMode::Crc && ++headerTries_ >= 3) {
      checkMode = CheckMode::Sum;
      startAnswer = nextAnswer = kXferNak;
    }
    view_.TransferQueue(XFER_BLOCK_BAD);
    return;
  }
  silentPeriods = 0;
  switch (first) {
    case kXferSoh:
      packet[0] = kXferSoh;
      blockSize = 128;
      break;
    case kXferStx:
      packet[0] = kXferStx;
      blockSize = 1024;
      break;
    case kXferEot:
      Put(kXferAck);
      view_.TransferQueue(XFER_FILE_DONE);
      return;
    case kXferCan:
      // Two in a row: one may be noise.
      if (ReadByte(After(kFirstByteTicks)) == kXferCan) {
        ShowStatus("Cancelled by sender");
        view_.TransferQueue(XFER_RECV_ABORT);
        return;
      }
      BlockBad(TransferStatus::BadBlockNumber, true, 0);
      return;
    default:
      // Not the start of a block: what follows is no block either.
      BlockBad(TransferStatus::BadBlockNumber, true, 0);
      return;
  }
  const int rest = blockSize + (checkMode == CheckMode::Sum ? 3 : 4);
  if (!ReadBlockRest(rest)) return;

  const uint8_t expected = static_cast<uint8_t>(blockNumber & 0xFF);
  const bool framed = packet[1] + packet[2] == 255;
  bool checkOk;
  if (checkMode == CheckMode::Sum) {
    checkOk = BlockCheck(packet + 3, static_cast<size_t>(blockSize)).sum == packet[3 + blockSize];
  } else {
    checkOk = BlockCheck(packet + 3, static_cast<size_t>(blockSize) + 2).crc == 0;
  }
  if (!framed || (packet[1] != expected && !checkOk)) {
    BlockBad(TransferStatus::BadBlockNumber, ackMode == 1, ackMode == 1 ? 200 : 0);
    return;
  }
  if (packet[1] != expected) {
    // The sender repeats the block before when our answer was lost: answer it again and
    // drop its data. Any other number means a block went missing: the file cannot be whole.
    const uint8_t previous = static_cast<uint8_t>((blockNumber - 1) & 0xFF);
    const bool repeat = blockNumber > 1 || (blockNumber == 1 && !XmodemKind());
    if (ackMode == 1 && repeat && packet[1] == previous) {
      nextAnswer = blockNumber == 1 ? startAnswer : kXferAck;
      if (blockNumber == 1) Put(kXferAck);
      view_.TransferQueue(XFER_RECV_BLOCK);
      return;
    }
    ShowStatus("Blocks out of sequence");
    view_.TransferQueue(XFER_RECV_ABORT);
    return;
  }
  if (!checkOk) {
    if (checkMode == CheckMode::Sum) {
      BlockBad(TransferStatus::ChecksumError, true, 0);
    } else {
      BlockBad(TransferStatus::CrcError, ackMode == 1, 200);
    }
    return;
  }
  statusCode = TransferStatus::NoError;
  currentErrors = 0;
  view_.TransferQueue(XFER_BLOCK_OK);
}

bool TransferEngine::ReadBlockRest(int length) {
  int have = 0;
  uint64_t deadline = After(kBlockRestTicks);
  while (have < length) {
    if (inputAt_ == inputEnd_) io_.TransferExpect(static_cast<size_t>(length - have));
    const int c = ReadByte(deadline);
    if (c >= 0) {
      packet[1 + have++] = static_cast<uint8_t>(c);
      if (inputAt_ == inputEnd_) deadline = After(kBlockRunTicks);
      continue;
    }
    if (c == -2 || LineGone()) {
      // The line is gone (or the user gave up): no retry can bring the rest.
      if (!LineGone()) {
        Cancel();
      } else {
        view_.TransferQueue(XFER_RECV_ABORT);
      }
      return false;
    }
    BlockBad(have == 0 ? TransferStatus::Timeout : TransferStatus::ShortBlock, true, 0);
    return false;
  }
  return true;
}

void TransferEngine::HeaderReceived() {
  const uint8_t* data = packet + 3;
  if (data[0] == 0) {
    view_.TransferQueue(XFER_BATCH_DONE);
    ++blockNumber;
    return;
  }
  bool tooLong = false;
  const std::string name = ReceivedName(data, 128, &tooLong);
  if (packet[1] != 0 || name.empty()) {
    ShowStatus(tooLong ? "File name too long!" : "Invalid file name!");
    view_.TransferQueue(XFER_RECV_ABORT);
    ++blockNumber;
    return;
  }
  ReceiveOpen(name);
  ++blockNumber;
  fileSize = ReceivedSize(data, 128);
  if (!sink_ && !skipping) return;
  HeaderAccepted();
}

void TransferEngine::HeaderAccepted() {
  blockSize = 1024;
  // 1024-byte blocks until the sender's own size shows; the count follows it then.
  blockCount = fileSize > 0
                   ? static_cast<int32_t>(std::min<int64_t>((fileSize + 1023) / 1024, INT32_MAX))
                   : 0;
  view_.TransferQueue(XFER_FILE_START);
  view_.TransferQueue(XFER_RECV_BLOCK);
  // Block 1 is asked for with the start byte that brought the header; a NAK that had a
  // damaged header sent again starts nothing.
  if (nextAnswer != kXferNak) startAnswer = nextAnswer;
  nextAnswer = startAnswer;
}

namespace {

// NAME.EXT as NAMEn.EXT, the name part cut so that it stays within 12 characters.
std::string NumberedName(const std::string& name, int n) {
  const size_t dot = name.find_last_of('.');
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  const std::string digits = std::to_string(n);
  const size_t room = kMaxReceivedName > ext.size() + digits.size()
                          ? kMaxReceivedName - ext.size() - digits.size()
                          : 1;
  return stem.substr(0, room) + digits + ext;
}

}  // namespace

void TransferEngine::ExistingChosen(Existing choice) {
  if (!awaitingChoice_ || finished_) return;
  awaitingChoice_ = false;
  const std::string folder = DownloadFolder();
  TransferOpenResult result = TransferOpenResult::Failed;
  switch (choice) {
    case Existing::Overwrite:
      sink_ = files_.FilesCreateReplacing(folder, existingName_, &result);
      overwrite_ = true;
      break;
    case Existing::Rename:
      for (int n = 1; n < 1000 && !sink_; ++n) {
        const std::string free = NumberedName(existingName_, n);
        sink_ = files_.FilesCreate(folder, free, &result);
        if (sink_) path = folder + free;
        if (result != TransferOpenResult::Exists && !sink_) break;
      }
      break;
    case Existing::Skip:
      skipping = true;
      ShowStatus("File exists - skipped");
      break;
  }
  if (!sink_ && !skipping) {
    ShowStatus("Cannot create file!");
    view_.TransferQueue(XFER_RECV_ABORT);
    return;
  }
  // The headers the sender repeated while the user chose answer nothing now.
  Purge(false);
  HeaderAccepted();
}

bool TransferEngine::WriteReceived(const uint8_t* bytes, size_t size) {
  if (skipping || size == 0) return true;
  view_.TransferHoldLine(true);
  const bool ok = sink_ && sink_->SinkWrite(bytes, size);
  view_.TransferHoldLine(false);
  return ok;
}

void TransferEngine::DataBlockReceived() {
  // A known size bounds what is written, whichever block carries its end; without one
  // the block waits, since the last block's padding is no part of the file.
  int64_t take = blockSize;
  bool ok = true;
  if (fileSize >= 0) {
    take = std::clamp<int64_t>(fileSize - written_, 0, blockSize);
    ok = WriteReceived(packet + 3, static_cast<size_t>(take));
  } else {
    ok = WriteReceived(heldBack_.data(), heldBack_.size());
    heldBack_.assign(packet + 3, packet + 3 + blockSize);
  }
  if (!ok) {
    ShowStatus("Error writing file");
    view_.TransferQueue(XFER_RECV_ABORT);
    return;
  }
  written_ += take;
  bytesDone = written_;
  totalBytes += take;
  // The count follows the sender's block size: the blocks so far and what is left.
  if (fileSize >= 0) {
    const int64_t left = (fileSize - written_ + blockSize - 1) / blockSize;
    blockCount = static_cast<int32_t>(std::min<int64_t>(blockNumber + left, INT32_MAX));
  }
  view_.TransferQueue(XFER_SHOW_STATS);
  view_.TransferQueue(XFER_RECV_BLOCK);
  nextAnswer = kXferAck;
  ++blockNumber;
}

void TransferEngine::FileDone() {
  if (!sink_ && !skipping) {
    // An end of file with no file started: wait for a header again.
    nextAnswer = startAnswer;
    view_.TransferQueue(XFER_RECV_BLOCK);
    return;
  }
  bool complete = true;
  if (skipping) {
    ShowStatus("File exists - skipped");
  } else {
    if (fileSize < 0) {
      size_t keep = heldBack_.size();
      while (keep > 0 && heldBack_[keep - 1] == kXferPad) --keep;
      complete = WriteReceived(heldBack_.data(), keep);
      written_ += static_cast<int64_t>(keep);
      heldBack_.clear();
      bytesDone = written_;
    }
    // A file shorter than its header said lost blocks on the way: it is not complete.
    if (!complete || (fileSize >= 0 && written_ != fileSize)) {
      ShowStatus("File incomplete!");
      view_.TransferQueue(XFER_RECV_ABORT);
      return;
    }
    if (!sink_->SinkCommit(overwrite_)) {
      ShowStatus("Cannot save file!");
      view_.TransferQueue(XFER_RECV_ABORT);
      return;
    }
    sink_.reset();
    ShowStatus("File Completed!");
    if (!view_.TransferTerminalMode() && receiving && batch) {
      const size_t cut = path.find_last_of("/\\:");
      view_.TransferDownloadDone(cut == std::string::npos ? path : path.substr(cut + 1));
    }
  }
  skipping = false;
  overwrite_ = false;
  if (XmodemKind()) {
    // One file and no closing header.
    finished_ = true;
    ShowStatus("Transfer Completed!");
    view_.TransferCloseWindow(false);
    return;
  }
  written_ = 0;
  blockNumber = 0;
  headerTries_ = 0;
  nextAnswer = startAnswer;
  view_.TransferQueue(XFER_RECV_BLOCK);
}

void TransferEngine::BatchDone() {
  finished_ = true;
  ShowStatus("Transfer Completed!");
  Put(kXferAck);
  view_.TransferCloseWindow(false);
  if (!view_.TransferTerminalMode() && !batch) view_.TransferCloseWindowBelow(false);
  Put(kXferCr);
  if (!view_.TransferTerminalMode()) view_.TransferHostAfter(TransferEnd::Downloaded);
}

void TransferEngine::ReceiveAbort() {
  finished_ = true;
  // The temporary goes: nothing partial stays in the folder.
  sink_.reset();
  skipping = false;
  ShowStatus("Transfer Aborted!");
  static const uint8_t kCancel[8] = {kXferCan, kXferCan, kXferCan, kXferCan,
                                     kXferCan, kXferCan, kXferCan, kXferCan};
  Write(kCancel, sizeof kCancel);
  // The other side's CAN, for at most 3 s; then on as if it had come.
  const uint64_t deadline = After(kAbortCanTicks);
  for (int c; (c = ReadByte(deadline)) >= 0 && c != kXferCan;) {
  }
  Put(kXferCr);
  Purge(false);
  // The window says what happened before the terminal comes back.
  if (view_.TransferTerminalMode()) Pause(kLongPauseTicks);
  view_.TransferCloseWindow(false);
  if (!batch && !view_.TransferTerminalMode()) view_.TransferCloseWindowBelow(true);
  if (!view_.TransferTerminalMode()) view_.TransferHostAfter(TransferEnd::DownloadAborted);
}
