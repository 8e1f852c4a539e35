// The engine's shared parts: starting, the display updates, cancel and the step table.
#include "transfer/TransferEngine.h"

#include <cstdio>
#include <cstring>

#include "platform/clock/Clock.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "session/HostLink.h"
#include "transfer/TransferTiming.h"

const char* TransferStatusText(TransferStatus status) {
  switch (status) {
    case TransferStatus::NoError:
      return "No Error";
    case TransferStatus::Timeout:
      return "Timout Error";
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

int TransferNextByte() {
  for (;;) {
    const int c = SerialGetChar();
    if (c >= 0) return c;
    const int32_t left = TimerLeft(kTransferTimer);
    if (left <= 0 || !SerialCarrier()) return -1;
    SerialWaitInput(static_cast<uint32_t>(left));
  }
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

TransferEngine::~TransferEngine() {
  // A window closed in the middle of a receive (every window closed at once, the program
  // ending) leaves no partial file behind.
  if (fileOpen_ && createdFile) {
    FileAbandon(&file_);
    fileOpen_ = false;
    FileDelete(path.c_str());
  }
  CloseFile();
}

void TransferEngine::ResetCounters() {
  bytesDone = totalBytes = 0;
  totalErrors = currentErrors = 0;
  statusCode = TransferStatus::NoError;
  blockCount = blockNumber = 0;
  sawCan = false;
  std::memset(packet, 0, sizeof packet);
}

void TransferEngine::Receive(const char* name, int requested) {
  kind = static_cast<int16_t>(TransferKindEffective(requested));
  receiving = true;
  isUpload = false;
  ResetCounters();
  batch = name == nullptr;
  view_.TransferShow(TransferField::FileName, name ? name : "From Orvalis");
  const TransferKind& k = TransferKindFor(kind);
  checkMode = k.checkMode;
  ackMode = k.ackMode;
  nextAnswer = startAnswer = k.startCharacter;
  headerTries_ = 0;
  view_.TransferShow(TransferField::Protocol, k.label);
  view_.TransferQueue(XFER_RECV_BLOCK);
  startTicks = vt::ClockTicks();
}

void TransferEngine::Cancel() {
  view_.TransferQueue(isUpload ? XFER_SEND_ABORT : XFER_RECV_ABORT);
  cancelled = true;
}

bool TransferEngine::Step(int event) {
  if (event < XFER_RECV_BLOCK || event > XFER_CARRIER_LOST) return false;
  // Steps queued before an end (a cancel behind a block, say) find nothing left to do.
  if (finished_) return true;
  switch (event) {
    case XFER_RECV_BLOCK:
      ReceiveBlock();
      return true;
    case XFER_SHOW_STATS:
      ShowTransferStats();
      return true;
    case XFER_FILE_START:
      StartFileStats();
      SerialPutChar(kXferAck);
      SerialDrain();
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
      } else if (!SerialCarrier()) {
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
  view_.TransferShow(TransferField::FileNumberOf, "(unknown)");
  view_.TransferShow(TransferField::Protocol, TransferKindFor(kind).label);
  view_.TransferShow(TransferField::BlockNumber, std::to_string(blockNumber));
  view_.TransferShow(TransferField::BlockNumberOf, std::to_string(blockCount));
  view_.TransferShow(TransferField::BytesCompleted, std::to_string(bytesDone));
  view_.TransferShow(TransferField::BytesCompletedOf, std::to_string(fileSize));
  view_.TransferShow(TransferField::Total, std::to_string(totalBytes));
  view_.TransferShow(TransferField::TotalErrors, std::to_string(totalErrors));
  view_.TransferShow(TransferField::CurrentErrors, std::to_string(currentErrors));
  view_.TransferShow(TransferField::Cps, "0");
}

void TransferEngine::ShowTransferStats() {
  view_.TransferShow(TransferField::BytesCompleted, std::to_string(bytesDone));
  view_.TransferShow(TransferField::Total, std::to_string(totalBytes));
  view_.TransferShow(TransferField::BlockNumber, std::to_string(blockNumber));
  view_.TransferShow(TransferField::TotalErrors, std::to_string(totalErrors));
  view_.TransferShow(TransferField::CurrentErrors, std::to_string(currentErrors));
  int64_t elapsed = static_cast<int64_t>(vt::ClockTicks() - startTicks);
  if (elapsed <= 0) elapsed = 1;
  // 64 bits: the 32-bit product overflows past about 11 MB.
  const int64_t cps = (bytesDone * 182 / 10) / elapsed;
  view_.TransferShow(TransferField::Cps, std::to_string(cps));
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
  if (!fileOpen_) return;
  FileClose(&file_);
  fileOpen_ = false;
}

void TransferEngine::ReadPromptsUntil(uint16_t a, uint16_t b) {
  // Each read gives up with its default, so this ends once the host is silent or gone.
  for (int reads = 0; reads < 64; ++reads) {
    const uint16_t n = HostReadPrompt(a);
    if (n == a || (b != 0 && n == b) || !SerialCarrier()) return;
  }
}
