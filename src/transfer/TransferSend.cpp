// The sending steps: the host's upload preamble, the receiver's start, the header, the
// data blocks and their answers, end of file, the next file, the closing header, aborts.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "session/HostLink.h"
#include "transfer/TransferEngine.h"
#include "transfer/TransferTiming.h"

namespace {

// An upload list entry: one leading space dropped. The entry is the whole path, spaces
// and all, since names here may hold them.
std::string EntryPath(const std::string& entry) {
  return !entry.empty() && entry[0] == ' ' ? entry.substr(1) : entry;
}

// Reads waiting bytes 18 at a time; true when the other side is sending (SOH or STX).
bool OtherSideSending() {
  uint8_t block[18];
  for (int reads = 0; reads < 256; ++reads) {
    const uint16_t n = SerialReadBlock(block, sizeof block);
    if (n == 0) return false;
    if (std::memchr(block, kXferSoh, n) || std::memchr(block, kXferStx, n)) return true;
  }
  return false;
}

struct StartMode {
  CheckMode check;
  int16_t ack;
  int16_t blockSize;
  const char* label;
};

// The modes a receiver's start byte selects for a kind; false where the pair is not listed.
bool ModesFor(int kind, int byte, StartMode* mode) {
  if (byte == kXferNak && (kind == 2 || kind == 3)) {
    *mode = {CheckMode::Sum, 1, 128, kind == 2 ? "Xmodem-Checksum" : "Xmodem-CRC"};
  } else if (byte == 'C' && (kind == 2 || kind == 3)) {
    *mode = {CheckMode::Crc, 1, 128, kind == 2 ? "Xmodem-Checksum" : "Xmodem-CRC"};
  } else if ((byte == 'C' || byte == 'U') && (kind == 4 || kind == 6)) {
    *mode = {CheckMode::Crc, 1, 1024, kind == 4 ? "Xmodem-1K" : "Ymodem"};
  } else if (byte == 'G' && (kind == 5 || kind == 7)) {
    *mode = {CheckMode::Crc, 0, 1024, kind == 5 ? "Xmodem-1K G" : "Ymodem-G"};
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
  if (kind == 4 || kind == 5) return streaming ? 5 : 4;
  if (kind == 6 || kind == 7) return streaming ? 7 : 6;
  return kind;
}

}  // namespace

void TransferEngine::Send(const char* given, int requested) {
  SetBusyPointer(true);
  kind = static_cast<int16_t>(TransferKindEffective(requested));
  isUpload = true;
  receiving = false;
  if (!view_.TransferTerminalMode()) {
    HostSendCommand(kind == 7 ? "U DUMMY.FIL G" : "U DUMMY.FIL Y");
    HostSendCr();
    ReadPromptsUntil(161);
    HostSendCommand("/Vantrel interface upload");
    SerialDrain();
    HostSendCr();
    HostSendCr();
    Delay(kLongPause);
  }
  ResetCounters();
  TransferPurge(false);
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
  if (PickFile(entry, false)) view_.TransferQueue(XFER_SEND_HEADER);
}

bool TransferEngine::WaitForReceiver() {
  ShowStatus("Waiting for Receiver");
  TimerStart(kTransferTimer, kReceiverStartTicks);
  int byte = TransferNextByte();
  // The host's echo of the preamble's line ends may come late: it is no answer of the
  // receiver's, whose start byte follows.
  while (!view_.TransferTerminalMode() && (byte == kXferCr || byte == '\n')) {
    byte = TransferNextByte();
  }
  const bool known = byte == kXferCr || byte == kXferNak || byte == kXferCan || byte == 'C' ||
                     byte == 'G' || byte == 'U';
  if (!known) {
    ShowStatus("Receiver Not Ready");
    view_.TransferQueue(XFER_SEND_ABORT);
    return false;
  }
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
  view_.TransferShow(TransferField::FileName, path);
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    ShowStatus("File not found!");
    view_.TransferQueue(XFER_SEND_ABORT);
    return false;
  }
  fileSize = st.st_size;
  const BlockCountResult count = CountBlocks(fileSize, blockSize);
  blockCount = count.blockCount;
  tailStartBlock = count.tailStartBlock;
  if (FileOpen(path.c_str(), FileModeRead, &file_) != 0) {
    ShowStatus("Error reading file");
    view_.TransferQueue(XFER_SEND_ABORT);
    return false;
  }
  fileOpen_ = true;
  return true;
}

void TransferEngine::SendHeader() {
  if (cancelled) return;
  if (!SendHeaderBlock(path.c_str(), fileSize)) {
    view_.TransferQueue(XFER_HEADER_ERROR);
    return;
  }
  blockNumber = 1;
  StartFileStats();
  ShowStatus("Header Sent");
  // An empty file has no data block: its header and EOT make it on the other side.
  view_.TransferQueue(blockCount == 0 ? XFER_SEND_EOT : XFER_SEND_BLOCK);
}

bool TransferEngine::SendHeaderBlock(const char* name, int64_t size) {
  uint8_t frame[kHeaderFrameSize];
  BuildHeaderFrame(name, size, frame);
  TimerStart(kTransferTimer, kHeaderAnswerTicks);
  TransferPurge(false);
  SerialWrite(frame, kHeaderFrameSize);
  SerialDrain();
  uint8_t got = 0;
  const Answer answer = WaitResponse("\x15\x06UGC", &got);
  headerRefused = answer == Answer::Cancel;
  if (answer != Answer::Accepted || got == kXferNak) return false;
  if (got == kXferAck && name) {
    // The receiver acknowledges the header, then asks for the data with its start byte:
    // take that byte here, so it is not read as the answer to block 1.
    TimerStart(kTransferTimer, kBlockAnswerTicks);
    WaitResponse("\x15UGC", &got);
  }
  return true;
}

TransferEngine::Answer TransferEngine::WaitResponse(const char* accepted, uint8_t* got) {
  for (;;) {
    const int c = TransferNextByte();
    if (c < 0) return SerialCarrierCheck() ? Answer::Timeout : Answer::CarrierLost;
    if (c == kXferCan) {
      if (sawCan) {
        ShowStatus("Have cancel!");
        return Answer::Cancel;
      }
      sawCan = true;
      continue;
    }
    sawCan = false;
    if (std::strchr(accepted, c) && c != 0) {
      *got = static_cast<uint8_t>(c);
      return Answer::Accepted;
    }
    if (c == kXferSoh || c == kXferStx) return Answer::Cancel;
  }
}

void TransferEngine::SendBlock() {
  if (cancelled) return;
  if (blockNumber == tailStartBlock) blockSize = 128;
  const int n = FileRead(packet + 3, blockSize, &file_);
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
    SerialWrite(packet, static_cast<uint16_t>(frameLength_));
    SerialDrain();
    TimerStart(kTransferTimer, kBlockAnswerTicks);
    uint8_t got = 0;
    int next;
    switch (
        WaitResponse("\x06\x15"
                     "CUG",
                     &got)) {
      case Answer::Accepted:
        if (got != kXferNak) {
          currentErrors = 0;
          next = XFER_BLOCK_ACKED;
          break;
        }
        [[fallthrough]];
      case Answer::Timeout:
        statusCode =
            checkMode == CheckMode::Sum ? TransferStatus::ChecksumError : TransferStatus::CrcError;
        ++totalErrors;
        ++currentErrors;
        next = XFER_BLOCK_NAKED;
        break;
      case Answer::Cancel:
        next = XFER_SEND_ABORT;
        break;
      case Answer::CarrierLost:
      default:
        next = XFER_CARRIER_LOST;
        break;
    }
    if (OtherSideSending()) next = XFER_SEND_ABORT;
    view_.TransferQueue(next);
    return;
  }
  // Streaming: any byte from the receiver is a cancel.
  if (SerialRxPending() > 0) {
    view_.TransferQueue(XFER_SEND_ABORT);
    return;
  }
  SerialWrite(packet, static_cast<uint16_t>(frameLength_));
  view_.TransferQueue(SerialRxPending() > 0 ? XFER_SEND_ABORT : XFER_BLOCK_ACKED);
}

void TransferEngine::BlockAcked() {
  bytesDone += blockSize;
  totalBytes += blockSize;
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
  if (currentErrors >= 10 || ackMode == 0) {
    view_.TransferQueue(XFER_SEND_ABORT);
    return;
  }
  SendDataBlock();
}

void TransferEngine::SendEot() {
  ShowStatus("File sent - sending EOT");
  SerialDrain();
  // A streaming receiver says nothing unless something went wrong: a byte now is its
  // complaint about a block already sent.
  if (ackMode == 0 && SerialRxPending() > 0) {
    CloseFile();
    view_.TransferQueue(XFER_SEND_ABORT);
    return;
  }
  // Receivers may refuse the first EOT to be sure of it: send it again on a NAK. Two CAN
  // in a row end the transfer here as in every other wait.
  bool acked = false;
  bool cancelled = false;
  for (int tries = 0; tries < kEotTries && !acked && !cancelled; ++tries) {
    TimerStart(kTransferTimer, kEotAckTicks);
    SerialPutChar(kXferEot);
    SerialDrain();
    sawCan = false;
    for (int c; (c = TransferNextByte()) >= 0;) {
      if (c == kXferCan && sawCan) {
        ShowStatus("Have cancel!");
        cancelled = true;
        break;
      }
      sawCan = c == kXferCan;
      if (c == kXferAck) {
        acked = true;
        break;
      }
      if (c == kXferNak) break;
    }
    if (!SerialCarrier()) break;
  }
  if (cancelled) {
    CloseFile();
    view_.TransferQueue(XFER_SEND_ABORT);
    return;
  }
  CloseFile();
  if (!acked) {
    view_.TransferQueue(SerialCarrier() ? XFER_EOT_LATE : XFER_CARRIER_LOST);
    return;
  }
  std::string entry;
  if (!view_.TransferTerminalMode() && batch && view_.TransferNextUpload(&entry)) {
    // The receiver's start for the next file, for at most 10 s.
    TimerStart(kTransferTimer, kNextStartTicks);
    uint8_t got = 0;
    WaitResponse("\x15UGC", &got);
    if (PickFile(EntryPath(entry), true)) view_.TransferQueue(XFER_SEND_HEADER);
    return;
  }
  view_.TransferQueue(XFER_SEND_DONE);
}

void TransferEngine::SendDone() {
  finished_ = true;
  ShowStatus("Transfer completed!");
  SetBusyPointer(true);
  // The receiver asks for the next header; the closing one answers it.
  TimerStart(kTransferTimer, kNextStartTicks);
  uint8_t got = 0;
  WaitResponse("\x15UGC", &got);
  SendHeaderBlock(nullptr, 0);
  if (view_.TransferTerminalMode()) {
    view_.TransferCloseWindow(false);
    view_.TransferCloseWindowBelow(false);
  } else {
    ReadPromptsUntil(161);
    view_.TransferOpenDescription(true);
  }
  SetBusyPointer(false);
}

void TransferEngine::SendAbort() {
  finished_ = true;
  ShowStatus("Transfer aborted!");
  SetBusyPointer(true);
  CloseFile();
  SerialDrain();
  static const uint8_t kCancel[16] = {kXferCan, kXferCan, kXferCan, kXferCan, kXferCan, kXferCan,
                                      kXferCan, kXferCan, kXferBs,  kXferBs,  kXferBs,  kXferBs,
                                      kXferBs,  kXferBs,  kXferBs,  kXferBs};
  SerialWrite(kCancel, sizeof kCancel);
  SerialDrain();
  if (view_.TransferTerminalMode()) {
    view_.TransferCloseWindow(true);
    view_.TransferCloseWindowBelow(true);
  } else {
    uint16_t n = 0;
    for (int reads = 0; reads < 64 && n != 396 && n != 161 && SerialCarrier(); ++reads) {
      n = HostReadPrompt(0);
    }
    if (n == 161) {
      view_.TransferOpenDescription(false);
    } else {
      view_.TransferCloseWindow(false);
      view_.TransferCloseWindowBelow(false);
      HostCheckCarrier();
    }
  }
  SetBusyPointer(false);
}

void TransferEngine::HeaderError() {
  finished_ = true;
  SetBusyPointer(true);
  statusCode = TransferStatus::HeaderError;
  ++currentErrors;
  ++totalErrors;
  ShowBlockError();
  CloseFile();
  Delay(kLongPause);
  HostSendCr();
  view_.TransferCloseWindow(true);
  if (!batch) view_.TransferCloseWindowBelow(true);
  if (!view_.TransferTerminalMode()) ReadPromptsUntil(396);
  SetBusyPointer(false);
  if (headerRefused) {
    // The receiver turned the file down at its name: the usual cause, said plainly.
    const size_t slash = path.find_last_of('/');
    const std::string said =
        "The host refused " + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    ShowNotice(50, "Upload refused", said.c_str(), "It may have a file of that name already.");
  }
}

void TransferEngine::CarrierLost() {
  finished_ = true;
  ShowStatus("Carrier lost...");
  CloseFile();
  Delay(kLongPause);
  view_.TransferCloseWindow(true);
  view_.TransferCloseWindowBelow(true);
  if (!view_.TransferTerminalMode()) HostCheckCarrier();
}
