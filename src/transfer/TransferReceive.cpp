// The receiving steps: blocks in, checks, the header's file, the end of each file and of
// the batch, and the abort.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "session/HostLink.h"
#include "transfer/TransferEngine.h"
#include "transfer/TransferTiming.h"

namespace {

// A name a sender may not use, or an entry of any kind already at the path.
bool EntryExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

void TransferEngine::BlockBad(TransferStatus status, bool purge, int pauseMillis) {
  statusCode = status;
  ++currentErrors;
  ++totalErrors;
  if (pauseMillis > 0) Delay(static_cast<uint16_t>(pauseMillis / 10));
  if (purge) TransferPurge(true);
  nextAnswer = kXferNak;
  view_.TransferQueue(XFER_BLOCK_BAD);
}

void TransferEngine::ReceiveBlock() {
  if (ackMode == 1 || blockNumber == 0 || blockNumber == 1) {
    SerialPutChar(nextAnswer);
    SerialDrain();
  }
  TimerStart(kTransferTimer, kFirstByteTicks);
  const int first = TransferNextByte();
  if (first < 0) {
    if (!SerialCarrier()) {
      view_.TransferQueue(XFER_RECV_ABORT);
      return;
    }
    ++currentErrors;
    ++totalErrors;
    statusCode = TransferStatus::Timeout;
    // Senders that start only on 'C' never answer 'U': after three silent tries ask both ways.
    if (blockNumber == 0 && startAnswer == 'U' && ++headerTries_ >= 3) {
      nextAnswer = nextAnswer == 'U' ? 'C' : 'U';
    }
    view_.TransferQueue(XFER_BLOCK_BAD);
    return;
  }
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
      SerialPutChar(kXferAck);
      SerialDrain();
      view_.TransferQueue(XFER_FILE_DONE);
      return;
    case kXferCan:
      view_.TransferQueue(XFER_RECV_ABORT);
      return;
    default:
      break;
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
    if (ackMode == 1 && blockNumber > 0 && packet[1] == previous) {
      nextAnswer = blockNumber == 1 ? startAnswer : kXferAck;
      if (blockNumber == 1) {
        SerialPutChar(kXferAck);
        SerialDrain();
      }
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
  bytesDone += blockSize;
  statusCode = TransferStatus::NoError;
  currentErrors = 0;
  view_.TransferQueue(XFER_BLOCK_OK);
}

bool TransferEngine::ReadBlockRest(int length) {
  int have = 0;
  TimerStart(kTransferTimer, kBlockRestTicks);
  while (have < length) {
    if (SerialRxPending() > 0) {
      have += SerialReadBlock(packet + 1 + have, static_cast<uint16_t>(length - have));
      TimerStart(kTransferTimer, kBlockRunTicks);
      continue;
    }
    if (!SerialCarrierCheck()) {
      // The line is gone: no retry can bring the rest.
      view_.TransferQueue(XFER_RECV_ABORT);
      return false;
    }
    const int32_t left = TimerLeft(kTransferTimer);
    if (left <= 0) {
      BlockBad(have == 0 ? TransferStatus::Timeout : TransferStatus::ShortBlock, true, 0);
      return false;
    }
    SerialWaitInput(static_cast<uint32_t>(left));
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
  // The download folder keeps its own case; only the received name is upper case.
  path = std::string(Config.downloadDir, strnlen(Config.downloadDir, sizeof Config.downloadDir));
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path += name;
  if (EntryExists(path)) {
    statusCode = TransferStatus::FileExists;
    ShowBlockError();
    view_.TransferQueue(XFER_RECV_ABORT);
    ++blockNumber;
    return;
  }
  bytesDone = 0;
  if (FileOpen(path.c_str(), FileModeWrite | FileModeCreateNew, &file_) != 0) {
    ShowStatus("Cannot create file!");
    view_.TransferQueue(XFER_RECV_ABORT);
    ++blockNumber;
    return;
  }
  fileOpen_ = true;
  createdFile = true;
  blockSize = 1024;
  fileSize = ReceivedSize(data, 128);
  const BlockCountResult count = CountBlocks(fileSize, blockSize);
  blockCount = count.blockCount;
  tailStartBlock = count.tailStartBlock;
  totalBytes += 1024;
  view_.TransferQueue(XFER_FILE_START);
  view_.TransferQueue(XFER_RECV_BLOCK);
  // Block 1 is asked for with the character that brought the header.
  startAnswer = nextAnswer;
  ++blockNumber;
}

void TransferEngine::DataBlockReceived() {
  // Only the hardware lines may hold the sender around the write: in-band pause bytes
  // reach the sender as answers (a bad ACK to an acknowledged sender, a cancel to a
  // streaming one).
  const bool paused = Config.useCtsRts && !SerialRtsDropped();
  if (paused) HostPauseOutput();
  // A known size bounds what is written, whichever block carries its end.
  int64_t take = blockSize;
  if (fileSize > 0) take = std::clamp<int64_t>(fileSize - written_, 0, blockSize);
  const bool ok = take == 0 || FileWrite(packet + 3, static_cast<int>(take), &file_) == 0;
  written_ += take;
  if (paused) HostResumeOutput();
  if (!ok) {
    ShowStatus("Error writing file");
    view_.TransferQueue(XFER_RECV_ABORT);
    return;
  }
  totalBytes += blockSize;
  view_.TransferQueue(XFER_SHOW_STATS);
  view_.TransferQueue(XFER_RECV_BLOCK);
  nextAnswer = kXferAck;
  ++blockNumber;
}

void TransferEngine::FileDone() {
  if (!fileOpen_) {
    // An end of file with no file started: wait for a header again.
    nextAnswer = startAnswer;
    view_.TransferQueue(XFER_RECV_BLOCK);
    return;
  }
  const bool closed = FileClose(&file_) == 0;
  fileOpen_ = false;
  // A file shorter than its header said lost blocks on the way: it is not complete.
  if (!closed || (fileSize > 0 && written_ != fileSize)) {
    ShowStatus("File incomplete!");
    view_.TransferQueue(XFER_RECV_ABORT);
    return;
  }
  createdFile = false;
  ShowStatus("File Completed!");
  bytesDone = 0;
  written_ = 0;
  blockNumber = 0;
  nextAnswer = startAnswer;
  if (!view_.TransferTerminalMode() && receiving && batch) {
    const size_t cut = path.find_last_of("/\\:");
    view_.TransferDownloadDone(cut == std::string::npos ? path : path.substr(cut + 1));
  }
  view_.TransferQueue(XFER_RECV_BLOCK);
}

void TransferEngine::BatchDone() {
  finished_ = true;
  ShowStatus("Transfer Completed!");
  SerialPutChar(kXferAck);
  SerialDrain();
  view_.TransferCloseWindow(false);
  if (!view_.TransferTerminalMode() && !batch) view_.TransferCloseWindowBelow(false);
  SerialPutChar(kXferCr);
  SerialDrain();
  if (!view_.TransferTerminalMode()) ReadPromptsUntil(396);
}

void TransferEngine::ReceiveAbort() {
  finished_ = true;
  if (fileOpen_) {
    FileAbandon(&file_);
    fileOpen_ = false;
  }
  if (createdFile) {
    FileDelete(path.c_str());
    createdFile = false;
  }
  ShowStatus("Transfer Aborted!");
  SerialDrain();
  for (int i = 0; i < 8; ++i) SerialPutChar(kXferCan);
  SerialDrain();
  // The other side's CAN, for at most 3 s; then on as if it had come.
  TimerStart(kTransferTimer, kAbortCanTicks);
  for (int c; (c = TransferNextByte()) >= 0 && c != kXferCan;) {
  }
  SerialPutChar(kXferCr);
  SerialDrain();
  TransferPurge(false);
  view_.TransferCloseWindow(false);
  if (!batch && !view_.TransferTerminalMode()) view_.TransferCloseWindowBelow(true);
  if (!view_.TransferTerminalMode()) {
    ReadPromptsUntil(396);
    HostCheckCarrier();
  }
}
