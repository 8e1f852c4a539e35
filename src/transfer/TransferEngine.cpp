// The engine's shared parts: starting, the display updates, cancel and the step table.
#include "transfer/TransferEngine.h"

#include <cstdio>
#include <cstring>

#include "platform/clock/Clock.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "transfer/TransferIoSerial.h"
#include "transfer/TransferTiming.h"

const char* TransferStatusText(TransferStatus status) {
  switch (status) {
    case TransferStatus::NoError:
      return "No Error";
    case TransferStatus::Timeout:
      return "Timeout Error";
    case TransferStatus::ShortBlock:
      return "Shortblock";
    case TransferStatus::BadBlockNumber:
      return "Bad Block #";
    case TransferStatus::ChecksumError:
      return "Checksum Error";
    case TransferStatus::CrcError:
      return "CRC Error";
    case TransferStatus::FileExists:
      return "File already exists!";
    case TransferStatus::HeaderError:
      return "Error sending header!";
  }
  return "";
}

void TransferPurge(bool pause) {
  uint8_t block[128];
  // Bounded, so that a sender that never stops cannot hold the step for ever.
  for (int reads = 0; reads < 4096; ++reads) {
    if (SerialReadBlock(block, sizeof block) == 0) {
      if (!pause) return;
      // One more look after the pause: the sender may still be finishing its block.
      Delay(10);
      if (SerialRxPending() == 0) return;
      continue;
    }
    if (pause) Delay(10);
  }
}

TransferEngine::TransferEngine(TransferView& view)
    : TransferEngine(view, TransferSerialIo(), TransferDiskFiles()) {}

TransferEngine::TransferEngine(TransferView& view, TransferIo& io, TransferFiles& files)
    : view_(view), io_(io), files_(files) {}

// A window closed in the middle of a receive (every window closed at once, the program
// ending) leaves no partial file behind: the sink deletes its temporary.
TransferEngine::~TransferEngine() = default;

int TransferEngine::ReadByte(uint64_t deadline) {
  if (inputAt_ == inputEnd_) {
    const int n = io_.TransferRead(input_, sizeof input_, deadline);
    if (n < 0) return -2;
    if (n == 0) return -1;
    inputAt_ = 0;
    inputEnd_ = static_cast<size_t>(n);
  }
  return input_[inputAt_++];
}

bool TransferEngine::InputWaiting() {
  if (inputAt_ != inputEnd_) return true;
  const int n = io_.TransferRead(input_, sizeof input_, io_.TransferNow());
  if (n <= 0) return false;
  inputAt_ = 0;
  inputEnd_ = static_cast<size_t>(n);
  return true;
}

void TransferEngine::Put(uint8_t byte) {
  Write(&byte, 1);
}

void TransferEngine::Write(const uint8_t* bytes, size_t size) {
  io_.TransferWrite(bytes, size);
  io_.TransferFlush();
}

void TransferEngine::Purge(bool pause) {
  inputAt_ = inputEnd_ = 0;
  io_.TransferPurge();
  if (!pause) return;
  // Until the sender has been quiet for about 100 ms; bounded, so that a sender that
  // never stops cannot hold the step for ever.
  uint8_t drop[256];
  for (int reads = 0; reads < 4096; ++reads) {
    if (io_.TransferRead(drop, sizeof drop, After(2)) <= 0) return;
  }
}

void TransferEngine::Pause(uint32_t ticks) {
  // Bytes that come meanwhile stay for the next read.
  const uint64_t end = After(ticks);
  while (inputEnd_ < sizeof input_ && io_.TransferNow() < end) {
    if (inputAt_ == inputEnd_) inputAt_ = inputEnd_ = 0;
    const int n = io_.TransferRead(input_ + inputEnd_, sizeof input_ - inputEnd_, end);
    if (n < 0) return;
    inputEnd_ += static_cast<size_t>(n);
  }
}

bool TransferEngine::DropStale() {
  // Bounded: a line that never stops talking cannot hold the step.
  for (int last = -1, reads = 0; reads < 64 && InputWaiting(); ++reads) {
    while (inputAt_ != inputEnd_) {
      const int c = input_[inputAt_++];
      if (c == kXferCan && last == kXferCan) return true;
      last = c;
    }
  }
  return false;
}

bool TransferEngine::LineGone() {
  return !io_.TransferCarrier();
}

void TransferEngine::ResetCounters() {
  bytesDone = totalBytes = 0;
  totalErrors = currentErrors = 0;
  statusCode = TransferStatus::NoError;
  blockCount = blockNumber = 0;
  sawCan = false;
  std::memset(packet, 0, sizeof packet);
}

void TransferEngine::Cancel() {
  if (finished_ || cancelled) return;
  // At the head: the abort's CANs go out before any further block.
  view_.TransferQueue(isUpload ? XFER_SEND_CANCEL : XFER_RECV_ABORT, true);
  cancelled = true;
  ShowStatus("Cancelled: telling the other side");
}

bool TransferEngine::Step(int event) {
  if (event < XFER_RECV_BLOCK || event > XFER_SEND_CANCEL) return false;
  // Steps queued before an end (a cancel behind a block, say) find nothing left to do.
  if (finished_) return true;
  // A step whose wait the user called off ends the transfer as the Cancel button does.
  if (cancelled && event != XFER_RECV_ABORT && event != XFER_SEND_ABORT &&
      event != XFER_SEND_CANCEL && event != XFER_CARRIER_LOST) {
    return true;
  }
  switch (event) {
    case XFER_RECV_BLOCK:
      ReceiveBlock();
      return true;
    case XFER_SHOW_STATS:
      ShowTransferStats();
      return true;
    case XFER_FILE_START:
      StartFileStats();
      Put(kXferAck);
      return true;
    case XFER_BLOCK_OK:
      if (blockNumber == 0) {
        HeaderReceived();
      } else {
        DataBlockReceived();
      }
      return true;
    case XFER_BLOCK_BAD:
      ShowBlockError();
      // A streaming sender never repeats a block: after a bad data block the file would
      // have a hole, so only the header may be retried.
      if (ackMode == 0 && (blockNumber > 0 || totalErrors >= 10)) {
        view_.TransferQueue(XFER_RECV_ABORT);
      } else if (LineGone()) {
        view_.TransferQueue(XFER_RECV_ABORT);
      } else if (currentErrors >= kTransferSilentLimit) {
        // The sender gives up after as many tries: the receive ends too.
        ShowStatus(silentPeriods >= kTransferSilentLimit ? "Sender not responding!"
                                                         : "Too many errors!");
        view_.TransferQueue(XFER_RECV_ABORT);
      } else {
        view_.TransferQueue(XFER_RECV_BLOCK);
      }
      return true;
    case XFER_BATCH_DONE:
      BatchDone();
      return true;
    case XFER_RECV_ABORT:
      ReceiveAbort();
      return true;
    case XFER_FILE_DONE:
      FileDone();
      return true;
    case XFER_SEND_HEADER:
      SendHeader();
      return true;
    case XFER_SEND_BLOCK:
      SendBlock();
      return true;
    case XFER_SEND_ABORT:
    case XFER_SEND_CANCEL:
      SendAbort();
      return true;
    case XFER_BLOCK_ACKED:
      BlockAcked();
      return true;
    case XFER_BLOCK_NAKED:
      BlockNaked();
      return true;
    case XFER_READ_ERROR:
      ShowStatus("Error reading file");
      view_.TransferQueue(XFER_SEND_ABORT);
      return true;
    case XFER_HEADER_ERROR:
      HeaderError();
      return true;
    case XFER_SEND_EOT:
      SendEot();
      return true;
    case XFER_EOT_LATE:
      // The receiver never acknowledged the end of the file: give up rather than rest.
      ShowStatus("EOT not acknowledged");
      view_.TransferQueue(XFER_SEND_ABORT);
      return true;
    case XFER_SEND_DONE:
      SendDone();
      return true;
    case XFER_CARRIER_LOST:
      CarrierLost();
      return true;
    default:
      return false;
  }
}

void TransferEngine::ShowStatus(const std::string& text) {
  view_.TransferShow(TransferField::Status, text);
}

void TransferEngine::StartFileStats() {
  ++fileNumber;
  startTicks = vt::ClockTicks();
  view_.TransferShow(TransferField::FileName, path);
  view_.TransferShow(TransferField::FileNumber, std::to_string(fileNumber));
  const int files =
      isUpload ? view_.TransferUploadCount() : (batch ? view_.TransferDownloadCount() : 1);
  view_.TransferShow(TransferField::FileNumberOf,
                     files >= fileNumber ? std::to_string(files) : std::string(kUnknown));
  view_.TransferShow(TransferField::Protocol, TransferKindFor(kind).label);
  view_.TransferShow(TransferField::TotalErrors, std::to_string(totalErrors));
  view_.TransferShow(TransferField::CurrentErrors, std::to_string(currentErrors));
  ShowFigures();
}

void TransferEngine::ShowFigures() {
  const TransferFigures f = TransferFiguresFor(bytesDone, fileSize, blockNumber, blockCount,
                                               static_cast<int64_t>(vt::ClockTicks() - startTicks));
  view_.TransferShow(TransferField::BlockNumber, f.blockNumber);
  view_.TransferShow(TransferField::BlockNumberOf, f.blockCount);
  view_.TransferShow(TransferField::BytesCompleted, f.bytes);
  view_.TransferShow(TransferField::BytesCompletedOf, f.size);
  view_.TransferShow(TransferField::Total, std::to_string(totalBytes));
  view_.TransferShow(TransferField::Cps, f.cps);
  view_.TransferShow(TransferField::Percent, f.percent);
  view_.TransferShow(TransferField::Elapsed, f.elapsed);
  view_.TransferShow(TransferField::TimeLeft, f.timeLeft);
}

void TransferEngine::ShowTransferStats() {
  view_.TransferShow(TransferField::TotalErrors, std::to_string(totalErrors));
  view_.TransferShow(TransferField::CurrentErrors, std::to_string(currentErrors));
  ShowFigures();
  ShowStatus("");
}

void TransferEngine::ShowBlockError() {
  char text[64];
  std::snprintf(text, sizeof text, "%s- Block #%d", TransferStatusText(statusCode), blockNumber);
  ShowStatus(text);
  view_.TransferShow(TransferField::TotalErrors, std::to_string(totalErrors));
  view_.TransferShow(TransferField::CurrentErrors, std::to_string(currentErrors));
}

void TransferEngine::CloseFile() {
  source_.reset();
}

void TransferEngine::RecordStatus(TransferStatus status) {
  statusCode = status;
  ++currentErrors;
  ++totalErrors;
}
