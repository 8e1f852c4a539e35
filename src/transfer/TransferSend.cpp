// The sending steps: the receiver's start, the header, the data blocks and their answers,
// end of file, the next file, the closing header, aborts. Only an ACK moves a block on,
// and nothing is reported complete unless the receiver acknowledged the EOT.
#include <algorithm>
#include <cstring>

#include "services/BusyPointer.h"
#include "services/Dialogs.h"
#include "services/Kinds.h"
#include "transfer/TransferEngine.h"
#include "transfer/TransferTiming.h"

namespace {

// An upload list entry: one leading space dropped. The entry is the whole path, spaces
// and all, since names here may hold them.
std::string EntryPath(const std::string& entry) {
  return !entry.empty() && entry[0] == ' ' ? entry.substr(1) : entry;
}

bool IsStartByte(int c) {
  return c == kXferNak || c == 'C' || c == 'G' || c == 'U';
}

struct StartMode {
  CheckMode check;
  int16_t ack;
  int16_t blockSize;
  const char* label;
};

// The modes a receiver's start byte selects for a kind; false where the pair is not listed.
bool ModesFor(int kind, int byte, StartMode* mode) {
  // A receiver that asks with NAK knows sums only, and sums go in 128-byte blocks.
  if (byte == kXferNak && kind >= kTransferXmodem && kind <= kTransferXmodem1K) {
    *mode = {CheckMode::Sum, 1, 128, "Xmodem-Checksum"};
  } else if (byte == 'C' && (kind == kTransferXmodem || kind == kTransferXmodemCrc)) {
    *mode = {CheckMode::Crc, 1, 128, "Xmodem-CRC"};
  } else if ((byte == 'C' || byte == 'U') &&
             (kind == kTransferXmodem1K || kind == kTransferYmodem)) {
    *mode = {CheckMode::Crc, 1, 1024, kind == kTransferXmodem1K ? "Xmodem-1K" : "Ymodem"};
  } else if (byte == 'G' && (kind == kTransferXmodem1KG || kind == kTransferYmodemG)) {
    *mode = {CheckMode::Crc, 0, 1024, kind == kTransferXmodem1KG ? "Xmodem-1K G" : "Ymodem-G"};
  } else {
    return false;
  }
  return true;
}

// A 1K kind whose receiver asks for the other answer mode: streaming to a receiver that
// answers every block reads its first ACK as a cancel, and waiting for answers that a
// streaming receiver never sends ends in ten refusals. The receiver's byte decides.
int KindAskedFor(int kind, int byte) {
  const bool streaming = byte == 'G';
  if (!streaming && byte != 'C' && byte != 'U') return kind;
  if (kind == kTransferXmodem1K || kind == kTransferXmodem1KG)
    return streaming ? kTransferXmodem1KG : kTransferXmodem1K;
  if (kind == kTransferYmodem || kind == kTransferYmodemG)
    return streaming ? kTransferYmodemG : kTransferYmodem;
  return kind;
}

}  // namespace

void TransferEngine::Send(const char* given, int requested) {
  SetBusyPointer(true);
  kind = static_cast<int16_t>(TransferKindEffective(requested));
  isUpload = true;
  receiving = false;
  ResetCounters();
  if (!view_.TransferTerminalMode()) {
    view_.TransferHostBeforeUpload(kind);
    // The host's echo of the preamble is no answer; in terminal mode the receiver's start
    // may already be here, and what comes before it is skipped.
    Purge(false);
  }
  SetBusyPointer(false);
  // The kind's own modes stand where the receiver's byte selects none.
  const TransferKind& k = TransferKindFor(kind);
  checkMode = k.checkMode;
  ackMode = k.ackMode;
  blockSize = checkMode == CheckMode::Sum ? 128 : 1024;
  if (!WaitForReceiver()) return;
  std::string entry;
  if (given) {
    batch = false;
    entry = given;
  } else {
    batch = true;
    if (view_.TransferFirstUpload(&entry)) entry = EntryPath(entry);
  }
  if (!PickFile(entry, false)) return;
  if (!XmodemKind()) {
    view_.TransferQueue(XFER_SEND_HEADER);
    return;
  }
  // Xmodem has no header: the data starts on the receiver's start byte.
  blockNumber = 1;
  StartFileStats();
  view_.TransferQueue(blockCount == 0 ? XFER_SEND_EOT : XFER_SEND_BLOCK);
}

void TransferEngine::LineLost() {
  if (LineGone()) {
    view_.TransferQueue(XFER_CARRIER_LOST);
  } else {
    Cancel();
  }
}

TransferEngine::Answer TransferEngine::WaitStart(uint64_t deadline, bool skipOthers) {
  for (int last = -1;;) {
    const int c = ReadByte(deadline);
    if (c == -2) return LineGone() ? Answer::CarrierLost : Answer::Refused;
    if (c < 0) return Answer::Timeout;
    if (c == kXferCan && last == kXferCan) {
      ShowStatus("Have cancel!");
      return Answer::Cancel;
    }
    last = c;
    if (IsStartByte(c)) {
      nextAnswer = static_cast<uint8_t>(c);
      return Answer::Accepted;
    }
    if (!skipOthers && c != kXferCan) return Answer::Refused;
  }
}

bool TransferEngine::WaitForReceiver() {
  ShowStatus("Waiting for Receiver");
  // Whatever the receiver's side prints before its start byte (a shell's echo, a
  // program's banner) is no answer.
  switch (WaitStart(After(kReceiverStartTicks), true)) {
    case Answer::Accepted:
      break;
    case Answer::Cancel:
      view_.TransferQueue(XFER_SEND_ABORT);
      return false;
    case Answer::CarrierLost:
      view_.TransferQueue(XFER_CARRIER_LOST);
      return false;
    case Answer::Refused:  // the user called the wait off
      Cancel();
      return false;
    default:
      ShowStatus("Receiver Not Ready");
      view_.TransferQueue(XFER_SEND_ABORT);
      return false;
  }
  const int byte = nextAnswer;
  kind = static_cast<int16_t>(KindAskedFor(kind, byte));
  StartMode mode{};
  if (ModesFor(kind, byte, &mode)) {
    checkMode = mode.check;
    ackMode = mode.ack;
    blockSize = mode.blockSize;
    view_.TransferShow(TransferField::Protocol, mode.label);
  }
  return true;
}

bool TransferEngine::PickFile(const std::string& entry, bool fromList) {
  path = entry;
  if (fromList) {
    blockSize = checkMode == CheckMode::Sum ? 128 : 1024;
    blockNumber = 0;
    bytesDone = 0;
  }
  blockOneAcked_ = false;
  view_.TransferShow(TransferField::FileName, path);
  source_ = path.empty() ? nullptr : files_.FilesOpen(path);
  if (!source_) {
    ShowStatus("File not found!");
    view_.TransferQueue(XFER_SEND_ABORT);
    return false;
  }
  fileSize = source_->SourceSize();
  const BlockCountResult count = CountBlocks(fileSize, blockSize);
  blockCount = count.blockCount;
  tailStartBlock = count.tailStartBlock;
  return true;
}

void TransferEngine::SendHeader() {
  switch (SendHeaderBlock(path.c_str(), fileSize, kHeaderAnswerTicks)) {
    case Answer::Accepted:
      break;
    case Answer::Cancel:
      headerRefused = !cancelled;  // the receiver turned the file down at its name
      view_.TransferQueue(XFER_SEND_ABORT);
      return;
    case Answer::CarrierLost:
      view_.TransferQueue(XFER_CARRIER_LOST);
      return;
    default:
      if (!cancelled) view_.TransferQueue(XFER_HEADER_ERROR);
      return;
  }
  blockNumber = 1;
  StartFileStats();
  ShowStatus("Header Sent");
  // An empty file has no data block: its header and EOT make it on the other side.
  view_.TransferQueue(blockCount == 0 ? XFER_SEND_EOT : XFER_SEND_BLOCK);
}

TransferEngine::Answer TransferEngine::SendHeaderBlock(const char* name, int64_t size,
                                                       uint32_t answerTicks) {
  uint8_t frame[kHeaderFrameSize];
  BuildHeaderFrame(name, size, frame);
  Purge(false);
  for (int tries = 0; tries < kTransferSilentLimit; ++tries) {
    Write(frame, kHeaderFrameSize);
    const Reply reply = WaitReply(After(answerTicks), true);
    if (reply == Reply::Cancel) return Answer::Cancel;
    if (reply == Reply::CarrierLost) return LineGone() ? Answer::CarrierLost : Answer::Refused;
    if (reply == Reply::Timeout) return Answer::Timeout;
    if (reply != Reply::Ack) {
      RecordStatus(TransferStatus::HeaderError);
      continue;
    }
    if (name) {
      // The receiver acknowledges the header, then asks for the data with its start byte:
      // take that byte here, so it is not read as the answer to block 1.
      const Answer start = WaitStart(After(kBlockAnswerTicks), true);
      if (start == Answer::Cancel || start == Answer::CarrierLost) return start;
    }
    return Answer::Accepted;
  }
  return Answer::Timeout;
}

TransferEngine::Reply TransferEngine::WaitReply(uint64_t deadline, bool beforeFirstAck) {
  bool error = false;
  for (int last = -1;;) {
    // After a byte that is no answer, whatever follows until a short quiet is part of the
    // same noise: an ACK in it answers nothing we can be sure of.
    const int c = ReadByte(error ? std::min(deadline, After(18)) : deadline);
    if (c == -2) return LineGone() ? Reply::CarrierLost : Reply::Cancel;
    if (c == -1) return error ? Reply::Error : Reply::Timeout;
    if (c == kXferCan && last == kXferCan) {
      ShowStatus("Have cancel!");
      return Reply::Cancel;
    }
    last = c;
    if (c == kXferNak) return Reply::Again;
    if (!error && c == kXferAck) return Reply::Ack;
    if (c == 'C' || c == 'G' || c == 'U') {
      // Before the first data block is acknowledged the receiver still asks for it.
      if (beforeFirstAck) return Reply::Again;
      error = true;
      continue;
    }
    if (c != kXferCan) error = true;
  }
}

void TransferEngine::SendBlock() {
  if (blockNumber == tailStartBlock) blockSize = 128;
  int n = 0;
  while (source_ && n < blockSize) {
    const int got = source_->SourceRead(packet + 3 + n, static_cast<size_t>(blockSize - n));
    if (got <= 0) break;
    n += got;
  }
  if (n <= 0) {
    view_.TransferQueue(XFER_READ_ERROR);
    return;
  }
  if (n < blockSize) std::memset(packet + 3 + n, kXferPad, static_cast<size_t>(blockSize - n));
  frameLength_ = BuildDataFrame(packet, blockNumber, blockSize, checkMode);
  SendDataBlock();
}

void TransferEngine::SendDataBlock() {
  if (ackMode == 1) {
    if (DropStale()) {
      ShowStatus("Have cancel!");
      view_.TransferQueue(XFER_SEND_ABORT, true);
      return;
    }
    Write(packet, static_cast<size_t>(frameLength_));
    int next = XFER_BLOCK_NAKED;
    switch (WaitReply(After(kBlockAnswerTicks), !blockOneAcked_)) {
      case Reply::Ack:
        currentErrors = 0;
        next = XFER_BLOCK_ACKED;
        break;
      case Reply::Again:
      case Reply::Error:
      case Reply::Timeout:
        RecordStatus(checkMode == CheckMode::Sum ? TransferStatus::ChecksumError
                                                 : TransferStatus::CrcError);
        break;
      case Reply::Cancel:
        // The receiver's CAN CAN, or the user's own.
        if (cancelled || !LineGone()) {
          next = XFER_SEND_ABORT;
          if (!cancelled && io_.TransferCancelled()) {
            Cancel();
            return;
          }
        }
        break;
      case Reply::CarrierLost:
        next = XFER_CARRIER_LOST;
        break;
    }
    view_.TransferQueue(next, next == XFER_SEND_ABORT);
    return;
  }
  // Streaming: any byte from the receiver is a complaint or a cancel.
  if (InputWaiting()) {
    ShowStatus("Receiver cancelled");
    view_.TransferQueue(XFER_SEND_ABORT, true);
    return;
  }
  Write(packet, static_cast<size_t>(frameLength_));
  view_.TransferQueue(XFER_BLOCK_ACKED);
}

void TransferEngine::BlockAcked() {
  blockOneAcked_ = true;
  const int64_t sent = std::min<int64_t>(blockSize, std::max<int64_t>(fileSize - bytesDone, 0));
  bytesDone += sent;
  totalBytes += sent;
  view_.TransferQueue(XFER_SHOW_STATS);
  if (blockNumber >= blockCount) {
    view_.TransferQueue(XFER_SEND_EOT);
  } else {
    ++blockNumber;
    view_.TransferQueue(XFER_SEND_BLOCK);
  }
}

void TransferEngine::BlockNaked() {
  ShowBlockError();
  if (currentErrors >= kTransferSilentLimit || ackMode == 0) {
    view_.TransferQueue(XFER_SEND_ABORT);
    return;
  }
  SendDataBlock();
}

void TransferEngine::SendEot() {
  ShowStatus("File sent - sending EOT");
  io_.TransferFlush();
  // A streaming receiver says nothing unless something went wrong: a byte now is its
  // complaint about a block already sent.
  if (ackMode == 0 && InputWaiting()) {
    CloseFile();
    view_.TransferQueue(XFER_SEND_ABORT);
    return;
  }
  // Receivers may refuse the first EOT to be sure of it: send it again on a NAK. Two CAN
  // in a row end the transfer here as in every other wait.
  bool acked = false;
  bool stop = false;
  for (int tries = 0; tries < kEotTries && !acked && !stop; ++tries) {
    if (ackMode == 1 && DropStale()) {
      ShowStatus("Have cancel!");
      stop = true;
      break;
    }
    Put(kXferEot);
    const uint64_t deadline = After(kEotAckTicks);
    for (int c, last = -1; (c = ReadByte(deadline)) != -1; last = c) {
      if (c == -2 || (c == kXferCan && last == kXferCan)) {
        if (c != -2) ShowStatus("Have cancel!");
        stop = true;
        break;
      }
      if (c == kXferAck) {
        acked = true;
        break;
      }
      if (c == kXferNak) break;
    }
    if (LineGone()) break;
  }
  CloseFile();
  if (!acked) {
    if (LineGone()) {
      view_.TransferQueue(XFER_CARRIER_LOST);
    } else if (stop) {
      if (io_.TransferCancelled()) {
        Cancel();
      } else {
        view_.TransferQueue(XFER_SEND_ABORT);
      }
    } else {
      view_.TransferQueue(XFER_EOT_LATE);
    }
    return;
  }
  std::string entry;
  if (!XmodemKind() && !view_.TransferTerminalMode() && batch && view_.TransferNextUpload(&entry)) {
    // The receiver's start for the next file, for at most 10 s.
    const Answer start = WaitStart(After(kNextStartTicks), true);
    if (start == Answer::Cancel) {
      view_.TransferQueue(XFER_SEND_ABORT);
      return;
    }
    if (PickFile(EntryPath(entry), true)) view_.TransferQueue(XFER_SEND_HEADER);
    return;
  }
  view_.TransferQueue(XFER_SEND_DONE);
}

void TransferEngine::SendDone() {
  finished_ = true;
  // The receiver acknowledged the last EOT: the files are there, whatever follows.
  ShowStatus("Transfer completed!");
  SetBusyPointer(true);
  if (!XmodemKind()) {
    // The receiver asks for the next header; the closing one answers it. Both are
    // bounded short: a lost last answer must not hold the window.
    if (WaitStart(After(kEndAnswerTicks), true) != Answer::CarrierLost) {
      SendHeaderBlock(nullptr, 0, kEndAnswerTicks);
    }
  }
  if (view_.TransferTerminalMode()) {
    view_.TransferCloseWindow(false);
    view_.TransferCloseWindowBelow(false);
  } else {
    view_.TransferHostAfter(TransferEnd::Uploaded);
  }
  SetBusyPointer(false);
}

void TransferEngine::SendAbort() {
  finished_ = true;
  ShowStatus(cancelled ? "Cancelled: other side told" : "Transfer aborted!");
  SetBusyPointer(true);
  CloseFile();
  static const uint8_t kCancel[16] = {kXferCan, kXferCan, kXferCan, kXferCan, kXferCan, kXferCan,
                                      kXferCan, kXferCan, kXferBs,  kXferBs,  kXferBs,  kXferBs,
                                      kXferBs,  kXferBs,  kXferBs,  kXferBs};
  Write(kCancel, sizeof kCancel);
  if (view_.TransferTerminalMode()) {
    // The window says what happened before the terminal comes back.
    Pause(kLongPauseTicks);
    view_.TransferCloseWindow(true);
    view_.TransferCloseWindowBelow(true);
  } else {
    view_.TransferHostAfter(TransferEnd::UploadAborted);
  }
  SetBusyPointer(false);
  if (headerRefused) {
    // The usual cause, said plainly: the window would otherwise just close.
    const size_t slash = path.find_last_of('/');
    const std::string said =
        "The host refused " + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    ShowNotice(50, "Upload refused", said.c_str(), "It may have a file of that name already.");
  }
}

void TransferEngine::HeaderError() {
  finished_ = true;
  SetBusyPointer(true);
  RecordStatus(TransferStatus::HeaderError);
  ShowBlockError();
  CloseFile();
  Pause(kLongPauseTicks);
  Put(kXferCr);
  view_.TransferCloseWindow(true);
  if (!batch) view_.TransferCloseWindowBelow(true);
  if (!view_.TransferTerminalMode()) view_.TransferHostAfter(TransferEnd::HeaderFailed);
  SetBusyPointer(false);
}

void TransferEngine::CarrierLost() {
  finished_ = true;
  ShowStatus("Carrier lost...");
  CloseFile();
  sink_.reset();
  Pause(kLongPauseTicks);
  view_.TransferCloseWindow(true);
  view_.TransferCloseWindowBelow(true);
  if (!view_.TransferTerminalMode()) view_.TransferHostAfter(TransferEnd::CarrierLost);
}
