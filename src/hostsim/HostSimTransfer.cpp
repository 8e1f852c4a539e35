// File transfers at the host's prompt: "SZ name..." sends files of the file areas, "RZ"
// receives into the upload folder (both for the caller's terminal), and "U" is the
// upload command of the front-end dialogue: prompt 161, the caller's line, then the
// host's receiver. While a transfer runs, the caller's bytes go to it and nowhere else.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "hostsim/HostSim.h"
#include "hostsim/HostSimZmodem.h"

namespace hostsim {
namespace {

constexpr uint64_t kSettleTicks = 18;     // quiet line that ends a transfer's tail
constexpr uint64_t kSettleLimit = 546;    // 30 s: a line that never goes quiet
constexpr uint64_t kUploadAskDelay = 55;  // the caller pauses 2 s, then clears its input
constexpr uint8_t kXoff = 0x13, kXon = 0x11;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

static bool IsZmodemFlag(const std::string& arg) {
  return arg == "-z" || arg == "-Z";
}

void HostSim::CmdSendFiles(const std::vector<std::string>& args) {
  std::vector<YmodemSendFile> files;
  int64_t bytes = 0;
  const bool zmodem = args.size() > 1 && IsZmodemFlag(args[1]);
  for (size_t i = zmodem ? 2 : 1; i < args.size(); ++i) {
    std::string path;
    const BbsFile* f = data_->FindFile(args[i], &path);
    struct stat st {};
    if (!f || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      Emit("\r\nNo file " + args[i] + " on this board.\r\n");
      MainPrompt();
      return;
    }
    files.push_back({Lower(f->name), path});
    bytes += st.st_size;
  }
  if (files.empty()) {
    Emit("\r\nUsage: SZ NAME [NAME...]  (the names of the file listings)\r\n");
    MainPrompt();
    return;
  }
  Emit("\r\nSending " + std::to_string(files.size()) + " file(s), " + std::to_string(bytes) +
       (zmodem ? " bytes, by Zmodem.\r\n" : " bytes, by Ymodem or Ymodem-G.\r\n") +
       "Start your download now; Ctrl-X twice cancels.\r\n");
  if (zmodem) {
    StartTransfer(std::make_unique<ZmodemHostSender>(std::move(files), ZmodemOptions(), PlainIo()),
                  &HostSim::AfterPlainTransfer);
    return;
  }
  StartSending(std::move(files), &HostSim::AfterPlainTransfer);
}

void HostSim::StartSending(std::vector<YmodemSendFile> files, AfterTransfer after,
                           int startPeriods) {
  YmodemSendOptions options;
  options.startPeriods = startPeriods;
  options.shortTail = !faults_.fullLastBlock;
  options.corruptBlocks.insert(faults_.corruptBlocks.begin(), faults_.corruptBlocks.end());
  YmodemIo io;
  io.output = [this](const std::string& b) { Emit(b); };
  io.backlog = [this] { return Backlog(); };
  StartTransfer(std::make_unique<YmodemSender>(std::move(files), options, io), after);
}

void HostSim::CmdReceiveFiles(const std::vector<std::string>& args) {
  if (data_->uploadFolder.empty()) {
    Emit("\r\nThis board takes no uploads.\r\n");
    MainPrompt();
    return;
  }
  if (args.size() > 1 && IsZmodemFlag(args[1])) {
    Emit(
        "\r\nReady to receive by Zmodem.\r\nStart your upload now; Ctrl-X five times cancels.\r\n");
    StartTransfer(std::make_unique<ZmodemHostReceiver>(ZmodemOptions(), PlainIo()),
                  &HostSim::AfterPlainTransfer);
    return;
  }
  bool streaming = args.size() > 1 && (args[1] == "G" || args[1] == "-G");
  Emit(std::string("\r\nReady to receive by ") + (streaming ? "Ymodem-G" : "Ymodem") +
       ".\r\nStart your upload now; Ctrl-X twice cancels.\r\n");
  YmodemReceiveOptions options;
  options.folder = data_->uploadFolder;
  options.streaming = streaming;
  YmodemIo io;
  io.output = [this](const std::string& b) { Emit(b); };
  StartTransfer(std::make_unique<YmodemReceiver>(options, io), &HostSim::AfterPlainTransfer);
}

ZmodemHostOptions HostSim::ZmodemOptions() const {
  ZmodemHostOptions options;
  options.corruptSubpackets.insert(faults_.corruptBlocks.begin(), faults_.corruptBlocks.end());
  options.rposAfter = faults_.zmodemRposAfter;
  options.folder = data_->uploadFolder;
  return options;
}

YmodemIo HostSim::PlainIo() {
  YmodemIo io;
  io.output = [this](const std::string& b) { Emit(b); };
  io.backlog = [this] { return Backlog(); };
  return io;
}

void HostSim::CmdUpload(const std::vector<std::string>& args) {
  if (data_->uploadFolder.empty()) {
    if (frontEnd_) {
      EmitFrame(413, "U", true);
    } else {
      Emit("\r\nThis board takes no uploads.\r\n");
    }
    MainPrompt();
    return;
  }
  // "U name protocol": the caller's program names a placeholder file and its protocol,
  // then answers the description question before its sender starts.
  uploadStreaming_ = args.size() > 1 && args.back() == "G";
  Ask(161, "\r\nDescription of your upload: ", &HostSim::OnUploadLine, Step::Command);
}

void HostSim::OnUploadLine(const std::string&) {
  YmodemReceiveOptions options;
  options.folder = data_->uploadFolder;
  options.streaming = uploadStreaming_;
  options.firstAskDelay = kUploadAskDelay;
  YmodemIo io;
  io.output = [this](const std::string& b) { Emit(b); };
  StartTransfer(std::make_unique<YmodemReceiver>(options, io), &HostSim::AfterUpload);
}

void HostSim::StartTransfer(std::unique_ptr<HostTransfer> transfer, AfterTransfer after) {
  if (paused_) Resume();
  activity_ = Activity::Transfer;
  prompt_ = 0;
  handler_ = nullptr;
  line_.clear();
  echoed_.clear();
  escState_ = 0;
  settling_ = false;
  transfer_ = std::move(transfer);
  afterTransfer_ = after;
  if (faults_.transferFaultBlock == 0) Enter(Step::Transfer);
  if (!online_ || hangupQueued_) return;
  transfer_->Start(now_);
  CheckTransfer();
}

size_t HostSim::Backlog() const {
  size_t n = held_.size();
  for (const Chunk& c : out_) n += c.bytes.size();
  if (io_.backlog) n += io_.backlog();
  return n;
}

void HostSim::TransferFeed(const uint8_t* bytes, size_t n) {
  if (settling_) {
    settleUntil_ = std::min(now_ + kSettleTicks, settleLimit_);
    return;
  }
  if (!transfer_->Sending()) {
    transfer_->Feed(bytes, n, now_);
    CheckTransfer();
    return;
  }
  // While the host sends, the caller's XOFF and XON hold and release the output (a
  // Zmodem sender's peer escapes them: they are only ever flow control).
  auto* sender = dynamic_cast<YmodemSender*>(transfer_.get());
  std::string answers;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] == kXoff) {
      paused_ = true;
      if (sender) sender->Hold(true);
    } else if (bytes[i] == kXon) {
      if (sender) sender->Hold(false);
      Resume();
    } else {
      answers += char(bytes[i]);
    }
  }
  transfer_->Feed(reinterpret_cast<const uint8_t*>(answers.data()), answers.size(), now_);
  CheckTransfer();
}

void HostSim::TransferTick() {
  if (settling_) {
    if (now_ >= settleUntil_) EndTransfer();
    return;
  }
  transfer_->Tick(now_);
  CheckTransfer();
}

void HostSim::CheckTransfer() {
  if (step_ != Step::Transfer && transfer_->DataBlocks() >= faults_.transferFaultBlock)
    Enter(Step::Transfer);
  if (!online_ || hangupQueued_) return;
  if (settling_ || transfer_->Outcome() == YmodemOutcome::Running) return;
  lastTransfer_.sending = transfer_->Sending();
  lastTransfer_.done = transfer_->Outcome() == YmodemOutcome::Done;
  lastTransfer_.reason = transfer_->Reason();
  lastTransfer_.files = transfer_->Completed();
  ++transfers_;
  // What the caller still sends (the rest of a stream, its cancel, a CR) is not a command.
  settling_ = true;
  settleUntil_ = now_ + kSettleTicks;
  settleLimit_ = now_ + kSettleLimit;
}

void HostSim::EndTransfer() {
  settling_ = false;
  transfer_.reset();
  if (paused_) Resume();
  activity_ = Activity::Dialogue;
  if (step_ == Step::Transfer) step_ = Step::Command;
  AfterTransfer after = afterTransfer_;
  afterTransfer_ = nullptr;
  if (after) (this->*after)();
}

void HostSim::AfterPlainTransfer() {
  const HostSimTransferResult& r = lastTransfer_;
  if (!frontEnd_) {
    Emit(r.done ? "\r\nTransfer complete: " + std::to_string(r.files.size()) + " file(s).\r\n"
                : "\r\nTransfer aborted: " + r.reason + ".\r\n");
  }
  MainPrompt();
}

}  // namespace hostsim
