// The transfer engine: one Xmodem/Ymodem transfer, advanced one step per event by the
// window that holds it. Each step reads and writes the line through its TransferIo with
// short waits, tells its view what to show and queues the next step through it. It does
// no host dialogue: the view runs the host's side of a front-end transfer. The engine
// owns the open file and the packet; it borrows the view, the line and the files, which
// must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/TransferIo.h"
#include "transfer/TransferProtocol.h"

// The steps, queued as events of the transfer window.
enum TransferEvent : int {
  XFER_RECV_BLOCK = 10102,
  XFER_SHOW_STATS = 10103,
  XFER_FILE_START = 10104,
  XFER_BLOCK_OK = 10105,
  XFER_BLOCK_BAD = 10106,
  XFER_BATCH_DONE = 10107,
  XFER_RECV_ABORT = 10108,
  XFER_FILE_DONE = 10109,
  XFER_SEND_HEADER = 10115,
  XFER_SEND_BLOCK = 10117,
  XFER_SEND_ABORT = 10118,
  XFER_BLOCK_ACKED = 10119,
  XFER_BLOCK_NAKED = 10120,
  XFER_READ_ERROR = 10121,
  XFER_HEADER_ERROR = 10122,
  XFER_SEND_EOT = 10123,
  XFER_EOT_LATE = 10124,
  XFER_SEND_DONE = 10125,
  XFER_CARRIER_LOST = 10126,
  XFER_SEND_CANCEL = 10127,
};

enum class TransferStatus : int16_t {
  NoError = 0,
  Timeout,
  ShortBlock,
  BadBlockNumber,
  ChecksumError,
  CrcError,
  FileExists,
  HeaderError,
};
const char* TransferStatusText(TransferStatus status);

// The fields of the transfer window the engine fills.
enum class TransferField {
  FileName,
  FileNumber,
  FileNumberOf,
  Protocol,
  BlockNumber,
  BlockNumberOf,
  BytesCompleted,
  BytesCompletedOf,
  Total,
  TotalErrors,
  CurrentErrors,
  Cps,
  Status,
  Percent,
  Elapsed,
  TimeLeft,
};

// How a transfer ended, for the host dialogue that follows it.
enum class TransferEnd {
  Downloaded,
  DownloadAborted,
  Uploaded,
  UploadAborted,
  HeaderFailed,
  CarrierLost
};

// What the engine needs of the window that holds it.
class TransferView {
 public:
  virtual ~TransferView() = default;
  virtual void TransferQueue(int event, bool atHead = false) = 0;
  virtual void TransferShow(TransferField field, const std::string& text) = 0;
  // Closes the transfer window, or the window below it (the file dialog that started it).
  virtual void TransferCloseWindow(bool atHead) = 0;
  virtual void TransferCloseWindowBelow(bool atHead) = 0;
  virtual bool TransferTerminalMode() const = 0;
  // The upload list: its first entry's text (false when none); NextUpload drops the first
  // entry and gives the next one.
  virtual bool TransferFirstUpload(std::string* entry) = 0;
  virtual bool TransferNextUpload(std::string* entry) = 0;
  // A file of the download list arrived: its name leaves the list.
  virtual void TransferDownloadDone(const std::string& name) = 0;
  // The host asks for the upload's description (prompt 161, whose text is `hostText`);
  // nextField: send the kit's next-field event to the description window.
  virtual void TransferOpenDescription(bool nextField, const std::string& hostText) = 0;
  // The number of files a send has in all (the upload list's entries), -1 when unknown.
  virtual int TransferUploadCount() { return -1; }
  // The same for a batch receive (the download list's names), -1 when unknown.
  virtual int TransferDownloadCount() { return -1; }
  // The host's side of a front-end transfer, run by the view (never in terminal mode):
  // before an upload its command and preamble, after a transfer the host's prompts.
  virtual void TransferHostBeforeUpload(int /*kind*/) {}
  virtual void TransferHostAfter(TransferEnd /*end*/) {}
  // A file asked for by name already exists: the view asks the user, who answers through
  // TransferEngine::ExistingChosen. False when it cannot ask (the receive then ends).
  virtual bool TransferAskExisting(const std::string& /*name*/) { return false; }
  // Holds the sender while a received block is written (hardware flow control only).
  virtual void TransferHoldLine(bool /*hold*/) {}
};

class TransferEngine {
 public:
  // The line and the files are the serial driver's and the disk's unless given.
  explicit TransferEngine(TransferView& view);
  TransferEngine(TransferView& view, TransferIo& io, TransferFiles& files);
  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  // A receive (title "Download"): `name` the requested file or nullptr for a batch.
  void Receive(const char* name, int kind);
  // A send (title "Upload"): `path` one file or nullptr for the upload list.
  void Send(const char* path, int kind);
  void Cancel();
  // The user's answer to TransferAskExisting: the file under its name, under a free name
  // beside it, or not at all.
  enum class Existing { Overwrite, Rename, Skip };
  void ExistingChosen(Existing choice);
  bool AwaitingChoice() const { return awaitingChoice_; }
  // Runs the step of `event`; false when the event is not one of the engine's.
  bool Step(int event);

  // The state, read by the window and the tests.
  int16_t kind = 0;
  CheckMode checkMode = CheckMode::Crc;
  int16_t ackMode = 1;
  int16_t blockSize = 1024;
  // 32 bits: a file of more than 65535 blocks (8 MiB in 128-byte blocks) would wrap a
  // 16-bit count back to the header's number.
  int32_t blockNumber = 0;
  int32_t blockCount = 0;
  int32_t tailStartBlock = -1;
  int64_t bytesDone = 0;
  int64_t totalBytes = 0;
  int16_t totalErrors = 0;
  int16_t currentErrors = 0;
  TransferStatus statusCode = TransferStatus::NoError;
  uint8_t nextAnswer = 0;
  uint8_t startAnswer = 0;
  bool receiving = false;
  bool batch = false;
  bool sawCan = false;
  bool cancelled = false;
  bool headerRefused = false;  // the receiver cancelled at a file's header: it refused the file
  bool isUpload = false;
  int16_t fileNumber = 0;
  int64_t fileSize = 0;  // -1: the sender gave none
  std::string path;
  uint32_t startTicks = 0;
  uint8_t packet[kPacketSize] = {};
  // The file of a batch receive skipped because its name exists: its blocks are dropped.
  bool skipping = false;
  // A receive's silent periods in a row.
  int silentPeriods = 0;

 private:
  enum class Answer { Accepted, Refused, Timeout, Cancel, CarrierLost };
  enum class Reply { Ack, Again, Error, Timeout, Cancel, CarrierLost };

  // Receiving.
  void ReceiveBlock();
  bool ReadBlockRest(int length);
  void BlockBad(TransferStatus status, bool purge, int pauseMillis);
  void HeaderReceived();
  void DataBlockReceived();
  void FileDone();
  void BatchDone();
  void ReceiveAbort();
  // Sending.
  bool WaitForReceiver();
  bool PickFile(const std::string& entry, bool fromList);
  void SendHeader();
  Answer SendHeaderBlock(const char* name, int64_t size, uint32_t answerTicks);
  void LineLost();
  Answer WaitStart(uint64_t deadline, bool skipOthers);
  Reply WaitReply(uint64_t deadline, bool beforeFirstAck);
  void SendBlock();
  void SendDataBlock();
  void BlockAcked();
  void BlockNaked();
  void SendEot();
  void SendDone();
  void SendAbort();
  void HeaderError();
  void CarrierLost();
  // Both.
  void StartFileStats();
  void ShowTransferStats();
  void ShowFigures();
  void ShowBlockError();
  void ShowStatus(const std::string& text);
  void ResetCounters();
  void CloseFile();
  void RecordStatus(TransferStatus status);
  void ReceiveOpen(const std::string& name);
  bool WriteReceived(const uint8_t* bytes, size_t size);
  void HeaderAccepted();
  bool XmodemKind() const { return kind >= kTransferXmodem && kind <= kTransferXmodem1KG; }
  // The line, through the seam.
  uint64_t After(uint32_t ticks) { return io_.TransferNow() + ticks; }
  // A byte before `deadline`: -1 when the time ran out, -2 when the line is gone or the
  // user called the wait off.
  int ReadByte(uint64_t deadline);
  bool InputWaiting();
  void Put(uint8_t byte);
  void Write(const uint8_t* bytes, size_t size);
  void Purge(bool pause);
  // Drops what came before a block or EOT goes out (it cannot answer it); true when a
  // CAN CAN was among it.
  bool DropStale();
  void Pause(uint32_t ticks);
  bool LineGone();

  TransferView& view_;
  TransferIo& io_;
  TransferFiles& files_;
  std::unique_ptr<TransferSink> sink_;
  std::unique_ptr<TransferSource> source_;
  // A receive of unknown size holds its last block back: its padding goes at the EOT.
  std::vector<uint8_t> heldBack_;
  uint8_t input_[2048] = {};
  size_t inputAt_ = 0;
  size_t inputEnd_ = 0;
  bool blockOneAcked_ = false;
  bool awaitingChoice_ = false;
  bool overwrite_ = false;
  std::string existingName_;
  int frameLength_ = 0;
  int64_t written_ = 0;    // bytes of the current file written so far
  bool finished_ = false;  // the transfer ended: steps still queued do nothing
  int headerTries_ = 0;    // start characters sent with no header in reply
};

// Reads and drops waiting bytes 128 at a time; with a pause, waits 100 ms after each read
// that got something, until a read gets nothing.
void TransferPurge(bool pause);
