/*
 * Runs one file transfer between a protocol object and its surroundings: the line, the files and
 * the window. Receive or Send creates the protocol half, which calls back into the private
 * overrides for file work and into Write for bytes to the line. From then on each Step pumps,
 * reads the line briefly, feeds what came and runs the timers, until the protocol half is done and
 * Finish settles the message. A shorter existing file interrupts this path: ZmodemBegin asks the
 * view, and AnswerExisting carries the answer back. finished_ and incomplete_ are not reset, so
 * one engine serves one session.
 */
#include "transfer/ZmodemEngine.h"

#include <algorithm>

namespace {

constexpr double kTicksPerSecond = 18.2;
constexpr uint64_t kStepWaitTicks = 3;        // the longest wait of one step, about 165 ms
constexpr size_t kStepSendBytes = 64 * 1024;  // sent in one step before the window draws
constexpr int64_t kShowEveryMs = 250;
constexpr int kNewNameTries = 99;
constexpr size_t kWriteGather = 64 * 1024;

std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// "name.ext" -> "name-N.ext": a free name beside a file the user keeps.
std::string Numbered(const std::string& name, int n) {
  const size_t dot = name.find_last_of('.');
  const std::string suffix = "-" + std::to_string(n);
  // A dot at the very start begins no extension: ".profile" becomes ".profile-1", while "a.tar.gz"
  // becomes "a.tar-1.gz".
  if (dot == std::string::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

ZmodemEngine::ZmodemEngine(TransferIo& io, TransferFiles& files, ZmodemView& view,
                           AppendOpener append)
    : io_(io), files_(files), view_(view), append_(std::move(append)) {}

ZmodemEngine::~ZmodemEngine() = default;

// The protocol halves count in milliseconds, the line in ticks: 91 ticks come out as about 5000
// ms.
int64_t ZmodemEngine::NowMs() {
  return static_cast<int64_t>(static_cast<double>(io_.TransferNow()) * 1000.0 / kTicksPerSecond);
}

// The first failed write marks the line as lost for good; later bytes are dropped here without
// trying again.
void ZmodemEngine::Write(const uint8_t* bytes, size_t length) {
  if (!lineLost_ && !io_.TransferWrite(bytes, length)) lineLost_ = true;
}

void ZmodemEngine::Receive(const std::string& folder, const std::string& already) {
  folder_ = folder;
  progress_ = {};
  progress_.status = "Waiting for the sender";
  // The cast is made here because the base is private: std::make_unique could not convert the
  // engine to it by itself.
  receiver_ = std::make_unique<ZmodemReceiver>(static_cast<ZmodemFiles&>(*this),
                                               [this](const uint8_t* b, size_t n) { Write(b, n); });
  startMs_ = NowMs();
  receiver_->Start(startMs_);
  // Bytes read before the engine existed are fed first, so that the receiver sees the stream in
  // its order.
  if (!already.empty()) {
    receiver_->Feed(reinterpret_cast<const uint8_t*>(already.data()), already.size(), startMs_);
  }
  io_.TransferFlush();
  Show(true);
}

void ZmodemEngine::Send(std::vector<std::string> paths) {
  paths_ = std::move(paths);
  nextPath_ = 0;
  progress_ = {};
  progress_.sending = true;
  progress_.fileCount = static_cast<int>(paths_.size());
  progress_.status = "Waiting for the receiver";
  sender_ = std::make_unique<ZmodemSender>(static_cast<ZmodemSource&>(*this),
                                           [this](const uint8_t* b, size_t n) { Write(b, n); });
  startMs_ = NowMs();
  sender_->Start(startMs_);
  io_.TransferFlush();
  Show(true);
}

bool ZmodemEngine::Done() const {
  return finished_;
}

ZmodemResult ZmodemEngine::Result() const {
  if (receiver_) return receiver_->result;
  return sender_ ? sender_->result : ZmodemResult::Running;
}

const std::string& ZmodemEngine::Message() const {
  return progress_.status;
}

std::string ZmodemEngine::TakeTrailing() {
  std::string out;
  out.swap(trailing_);
  return out;
}

// Needs Receive or Send to have been called, as one of the two halves is used without a null
// check.
bool ZmodemEngine::Step() {
  if (finished_) return false;
  if (io_.TransferCancelled()) Cancel();
  bool more = false;
  if (sender_ && !sender_->Done()) {
    const int64_t before = progress_.totalBytes;
    // ZmodemRead adds to totalBytes, so the loop ends once about 64 KB were read from the files,
    // or earlier when the sender has nothing more to pump.
    while ((more = sender_->Pump(NowMs())) &&
           progress_.totalBytes - before < static_cast<int64_t>(kStepSendBytes)) {
    }
  }
  const bool done = receiver_ ? receiver_->Done() : sender_->Done();
  if (!done) {
    const uint64_t now = io_.TransferNow();
    const int64_t deadlineMs = receiver_ ? receiver_->Deadline() : sender_->Deadline();
    // The extra tick keeps the wait from ending just before the deadline: 1000 ms is 18.2 ticks,
    // and 19 are waited for, not 18. The clamp to 0 matters because a negative double must not be
    // cast to an unsigned type.
    const auto sideTicks = static_cast<uint64_t>(
        std::max<double>(0, static_cast<double>(deadlineMs) * kTicksPerSecond / 1000.0 + 1));
    // With more to send the read does not wait at all. Otherwise it waits for the protocol's
    // deadline, but at most 3 ticks and never until a time already past.
    const uint64_t deadline = more ? now : std::min(now + kStepWaitTicks, std::max(now, sideTicks));
    buffer_.resize(65536);
    const int n = io_.TransferRead(buffer_.data(), buffer_.size(), deadline);
    const int64_t ms = NowMs();
    if (n < 0) {
      if (io_.TransferCancelled()) {
        Cancel();
      } else {
        // Set before the halves are cancelled, so that Write drops whatever they still want to
        // send.
        lineLost_ = true;
        if (receiver_) receiver_->Cancel("Carrier lost");
        if (sender_) sender_->Cancel("Carrier lost");
      }
    } else if (n > 0) {
      if (receiver_) receiver_->Feed(buffer_.data(), static_cast<size_t>(n), ms);
      if (sender_) sender_->Feed(buffer_.data(), static_cast<size_t>(n), ms);
    }
    // Timers run even when nothing was read; the time was taken after the read, so the wait itself
    // counts.
    if (receiver_) receiver_->Tick(ms);
    if (sender_) sender_->Tick(ms);
  }
  // Asked again, since feeding, a timer or a cancel may have ended the session in this very step.
  if (receiver_ ? receiver_->Done() : sender_->Done()) {
    Finish();
    return false;
  }
  Show(false);
  return true;
}

void ZmodemEngine::Cancel() {
  if (finished_) return;
  if (receiver_) receiver_->Cancel();
  if (sender_) sender_->Cancel();
  // The CANs go now: the caller may be about to drop the engine.
  if (!lineLost_) io_.TransferFlush();
}

void ZmodemEngine::Finish() {
  finished_ = true;
  if (receiver_) trailing_ = receiver_->TakeTrailing();
  if (!lineLost_) io_.TransferFlush();
  const ZmodemResult result = Result();
  const std::string& why = receiver_ ? receiver_->message : sender_->message;
  // The protocol can complete although single files failed: with one of three files not opened,
  // incomplete_ is 1 and the message says so.
  if (result == ZmodemResult::Completed && incomplete_ == 0) {
    progress_.status = "Transfer Completed!";
  } else if (result == ZmodemResult::Completed) {
    progress_.status = "File incomplete!";
  } else {
    progress_.status = why.empty() ? "Transfer Aborted!" : why;
  }
  Show(true);
}

void ZmodemEngine::Show(bool force) {
  const int64_t now = NowMs();
  // shownMs_ starts at -1, so the first call draws; later ones wait out the 250 ms unless forced,
  // as at the start or end of a file.
  if (!force && shownMs_ >= 0 && now - shownMs_ < kShowEveryMs) return;
  shownMs_ = now;
  if (receiver_) {
    progress_.fileBytes = receiver_->offset;
    progress_.errors = receiver_->errors;
    progress_.currentErrors = receiver_->ErrorsInRow();
  } else if (sender_) {
    progress_.fileBytes = sender_->offset;
    progress_.errors = sender_->errors;
    progress_.currentErrors = sender_->ErrorsInRow();
  }
  // At least 1 ms, so that the division below cannot be by zero.
  const int64_t elapsed = std::max<int64_t>(1, now - startMs_);
  progress_.cps = progress_.totalBytes * 1000 / elapsed;
  progress_.secondsLeft = -1;
  // Time left is for the current file only: 160,000 bytes to go at 16,000 a second give 10. An
  // unknown size (-1) is below fileBytes and leaves it at -1.
  if (progress_.cps > 0 && progress_.fileSize >= progress_.fileBytes) {
    progress_.secondsLeft = (progress_.fileSize - progress_.fileBytes) / progress_.cps;
  }
  view_.ZmodemShow(progress_);
}

// Receiving.

ZmodemStart ZmodemEngine::ZmodemBegin(const ZmodemOffer& offer) {
  progress_.fileName = offer.name;
  progress_.fileSize = offer.size;
  progress_.fileNumber = receiver_ ? receiver_->fileNumber : progress_.fileNumber + 1;
  if (offer.filesLeft > 0) {
    // filesLeft counts the offered file too: file 2 with 3 left makes 2 - 1 + 3 = 4. The maximum
    // keeps the count from shrinking.
    progress_.fileCount = std::max(progress_.fileCount, progress_.fileNumber - 1 + offer.filesLeft);
  }
  progress_.status = "Receiving";
  TransferOpenResult result = TransferOpenResult::Failed;
  sink_ = files_.FilesCreate(folder_, offer.name, &result);
  switch (result) {
    case TransferOpenResult::Opened:
      if (offer.mtime > 0) sink_->SinkSetTime(offer.mtime);
      Show(true);
      return {};
    case TransferOpenResult::Exists: {
      sink_.reset();
      const std::unique_ptr<TransferSource> have = files_.FilesOpen(Joined(folder_, offer.name));
      const int64_t length = have ? have->SourceSize() : -1;
      // Only a shorter file can be resumed: 40,000 bytes against 100,000 offered asks the user.
      // One of equal or greater length, or one that cannot be opened (-1), is skipped.
      if (length >= 0 && offer.size > length) {
        // Kept because the answer may come long after `offer` is gone.
        pending_ = offer;
        progress_.status = "File exists";
        Show(true);
        view_.ZmodemAskExisting(offer.name, length, offer.size);
        return {ZmodemStartAction::Ask, 0, ""};
      }
      progress_.status = "File exists: skipped";
      Show(true);
      return {ZmodemStartAction::Skip, 0, ""};
    }
    case TransferOpenResult::InvalidName:
      return {ZmodemStartAction::Abort, 0, "Invalid file name!"};
    case TransferOpenResult::Failed:
      break;
  }
  return {ZmodemStartAction::Abort, 0, "Cannot create file!"};
}

// FilesCreate both tests and takes a name, so "a.txt" goes through "a-1.txt", "a-2.txt" and on to
// 99 until one is free. Any failure other than an existing file ends the search.
ZmodemStart ZmodemEngine::CreateUnderNewName(const ZmodemOffer& offer) {
  for (int n = 1; n <= kNewNameTries; ++n) {
    TransferOpenResult result = TransferOpenResult::Failed;
    const std::string name = Numbered(offer.name, n);
    sink_ = files_.FilesCreate(folder_, name, &result);
    if (result == TransferOpenResult::Opened) {
      if (offer.mtime > 0) sink_->SinkSetTime(offer.mtime);
      progress_.fileName = name;
      return {};
    }
    if (result != TransferOpenResult::Exists) break;
  }
  sink_.reset();
  return {ZmodemStartAction::Abort, 0, "Cannot create file!"};
}

void ZmodemEngine::AnswerExisting(ZmodemExisting answer) {
  if (!receiver_ || finished_) return;
  ZmodemStart start;
  switch (answer) {
    case ZmodemExisting::Resume:
      sink_ = append_ ? append_(Joined(folder_, pending_.name)) : nullptr;
      if (sink_) {
        if (pending_.mtime > 0) sink_->SinkSetTime(pending_.mtime);
        // The length is read from the file just opened, not from the earlier question, so the
        // sender continues exactly where the file ends now.
        start.offset = sink_->SinkSize();
        progress_.status = "Resuming";
      } else {
        start = {ZmodemStartAction::Abort, 0, "Cannot resume the file"};
      }
      break;
    case ZmodemExisting::NewName:
      start = CreateUnderNewName(pending_);
      progress_.status = "Receiving";
      break;
    case ZmodemExisting::Skip:
      start.action = ZmodemStartAction::Skip;
      progress_.status = "Skipped";
      break;
  }
  // Comes after sink_ is in place, because the receiver's next data goes through ZmodemWrite,
  // which refuses without a sink.
  receiver_->Decide(start, NowMs());
  Show(true);
}

bool ZmodemEngine::ZmodemWrite(const uint8_t* bytes, size_t length) {
  if (!sink_) return false;
  // Gathered into larger writes: one system call a subpacket costs more than the rest.
  pendingWrite_.insert(pendingWrite_.end(), bytes, bytes + length);
  progress_.totalBytes += static_cast<int64_t>(length);
  // Below 64 KB this returns true with nothing written yet, so a disk error shows up at a later
  // call or in ZmodemEnd. 65,000 bytes held plus 1,024 make 66,024 and are written.
  return pendingWrite_.size() < kWriteGather || FlushWrites();
}

bool ZmodemEngine::FlushWrites() {
  const bool ok = pendingWrite_.empty() ||
                  (sink_ && sink_->SinkWrite(pendingWrite_.data(), pendingWrite_.size()));
  // Emptied even after a failure, or the bytes would end up in the next file.
  pendingWrite_.clear();
  return ok;
}

void ZmodemEngine::ZmodemEnd(bool complete) {
  // A skipped file has no sink and needs no ending.
  if (!sink_) return;
  // The bytes gathered passed their checks: a partial resumed file keeps them too.
  const bool written = FlushWrites();
  // The order matters: a file is committed only when it came whole and its last gathered bytes
  // were written.
  if (complete && written && sink_->SinkCommit(false)) {
    progress_.status = "File Completed!";
  } else {
    sink_->SinkDiscard();
    ++incomplete_;
    progress_.status = complete ? "Cannot save file!" : "File incomplete!";
  }
  sink_.reset();
  Show(true);
}

// Sending.

bool ZmodemEngine::ZmodemNext(ZmodemSendFile* file) {
  while (nextPath_ < paths_.size()) {
    const std::string& path = paths_[nextPath_++];
    source_ = files_.FilesOpen(path);
    ++progress_.fileNumber;
    if (!source_) {
      // A file that cannot be opened does not stop the batch; it is counted for Finish and the
      // next path is tried.
      ++incomplete_;
      progress_.status = "Cannot open " + BaseName(path);
      // nextPath_ has already moved on, hence the index one below it.
      view_.ZmodemFileEnd(nextPath_ - 1, false);
      continue;
    }
    file->name = BaseName(path);
    file->size = source_->SourceSize();
    file->mtime = source_->SourceTime();
    progress_.fileName = file->name;
    progress_.fileSize = file->size;
    progress_.status = "Sending";
    Show(true);
    return true;
  }
  return false;
}

bool ZmodemEngine::ZmodemSeek(int64_t offset) {
  return source_ && source_->SourceSeek(offset);
}

long ZmodemEngine::ZmodemRead(uint8_t* bytes, size_t length) {
  if (!source_) return -1;
  const int n = source_->SourceRead(bytes, length);
  // Bytes read again after a seek back count again: this is the amount moved, not the place in the
  // file.
  if (n > 0) progress_.totalBytes += n;
  return n;
}

// A file skipped by the receiver does not raise incomplete_, so the session can still end as
// completed.
void ZmodemEngine::ZmodemClose(bool sent) {
  source_.reset();
  progress_.status = sent ? "File Completed!" : "Skipped by the receiver";
  Show(true);
  view_.ZmodemFileEnd(nextPath_ - 1, sent);
}
