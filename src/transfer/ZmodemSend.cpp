/*
 * Runs the sending session as a state machine over the files source_ hands out. Start sends
 * ZRQINIT; then Feed passes the receiver's headers to OnHeader, which opens files, restarts them
 * at the position asked for and closes them. File data goes out solely through Pump, which the
 * caller must keep calling during Streaming, while Tick repeats what went unanswered. offset is
 * where the next read falls and acked_ how far the receiver has confirmed.
 */
#include "transfer/ZmodemSend.h"

#include <cstdio>

using namespace zmodem;

namespace {

constexpr int kFinTries = 3;
constexpr size_t kMinBlock = 256;
constexpr uint8_t kConvBinary = 1;  // ZFILE ZF0: take the bytes as they are

}  // namespace

ZmodemSender::ZmodemSender(ZmodemSource& source, Output output, ZmodemLimits limits)
    : source_(source), output_(std::move(output)), limits_(limits) {}

// A header and the subpackets after it must use the same kind of CRC, so both follow crc32_, which
// the first ZRINIT sets.
HeaderFormat ZmodemSender::Binary() const {
  return crc32_ ? HeaderFormat::Bin32 : HeaderFormat::Bin16;
}

void ZmodemSender::Flush() {
  if (!out_.empty()) output_(out_.data(), out_.size());
  out_.clear();
}

// Whatever already waits in out_ goes out ahead of the header; Start relies on this for its "rz".
void ZmodemSender::SendHeader(const Header& h) {
  EncodeHeader(h, escaper_, out_);
  Flush();
}

void ZmodemSender::Start(int64_t now) {
  // "rz\r" starts a receiver on hosts that need to be told.
  out_.insert(out_.end(), {'r', 'z', '\r'});
  SendHeader(Header::At(ZRQINIT, 0));
  tries_ = 1;
  Arm(now);
}

void ZmodemSender::Feed(const uint8_t* bytes, size_t length, int64_t now) {
  size_t at = 0;
  while (at < length && !Done()) {
    events_.clear();
    at += reader_.Feed(bytes + at, length - at, events_);
    for (const ReadEvent& ev : events_) Handle(ev, now);
  }
  reader_.TakeNoise();
}

void ZmodemSender::Handle(const ReadEvent& ev, int64_t now) {
  if (Done()) return;
  if (ev.kind == ReadEvent::GotHeader) {
    OnHeader(ev.header, now);
  } else if (ev.kind == ReadEvent::Cancelled) {
    if (fileOpen_) source_.ZmodemClose(false);
    fileOpen_ = false;
    result = ZmodemResult::PeerCancelled;
    message = "Cancelled by the receiver";
  } else if (ev.kind == ReadEvent::BadHeader) {
    ++errors;
  }
}

void ZmodemSender::OnHeader(const Header& h, int64_t now) {
  const uint32_t pos = h.Position();
  switch (h.type) {
    case ZRINIT:
      // Capabilities are taken once, from the ZRINIT that ends Init. The buffer size comes low
      // byte first, so bytes 0x00 0x04 give 1024; Pump takes 0 as no limit.
      if (state_ == State::Init) {
        crc32_ = (h.data[3] & kCanFc32) != 0;
        escaper_.escapeControls = (h.data[3] & kEscCtl) != 0;
        receiverBuffer_ = static_cast<uint32_t>(h.data[0]) | static_cast<uint32_t>(h.data[1]) << 8;
        NextFile(now);
      } else if (state_ == State::EofSent) {
        source_.ZmodemClose(true);
        fileOpen_ = false;
        ++filesDone;
        NextFile(now);
      }
      // While a ZFILE waits for its answer a ZRINIT is a stale one (the receiver answers
      // our ZRQINIT too): a lost ZFILE is sent again at the time-out.
      return;
    case ZCHALLENGE:
      SendHeader(Header::At(ZACK, pos));
      return;
    case ZRPOS:
      if (state_ == State::FileSent || state_ == State::Streaming || state_ == State::EofSent) {
        Restart(pos, now);
      }
      return;
    case ZACK:
      // A position beyond offset or behind acked_ can be left over from before a restart, so it
      // must not move the window.
      if (state_ == State::Streaming && pos <= offset && pos >= acked_) {
        acked_ = pos;
        waitAck_ = false;
        errorsInRow_ = 0;
        Arm(now);
      }
      return;
    case ZSKIP:
      if (state_ == State::FileSent || state_ == State::Streaming || state_ == State::EofSent) {
        source_.ZmodemClose(false);
        fileOpen_ = false;
        ++filesSkipped;
        NextFile(now);
      }
      return;
    case ZCRC: {
      // Limited to FileSent because reading the file moves the source; the ZRPOS that follows
      // seeks again through Restart.
      if (state_ != State::FileSent) return;
      // The receiver compares its copy: the CRC-32 of the whole file.
      uint32_t crc = 0;
      uint8_t buf[8192];
      long n;
      if (!source_.ZmodemSeek(0)) return;
      while ((n = source_.ZmodemRead(buf, sizeof buf)) > 0) {
        crc = Crc32(crc, buf, static_cast<size_t>(n));
      }
      SendHeader(Header::At(ZCRC, crc));
      return;
    }
    case ZFIN:
      if (state_ == State::FinSent) {
        out_.insert(out_.end(), {'O', 'O'});
        Flush();
        result = ZmodemResult::Completed;
      }
      return;
    case ZABORT:
    case ZFERR:
    case ZCAN:
      Abort("Aborted by the receiver", false);
      return;
    default:
      return;
  }
}

void ZmodemSender::NextFile(int64_t now) {
  if (!source_.ZmodemNext(&file)) {
    state_ = State::FinSent;
    tries_ = 1;
    SendHeader(Header::At(ZFIN, 0));
    Arm(now);
    return;
  }
  fileOpen_ = true;
  ++fileNumber;
  offset = 0;
  errorsInRow_ = 0;
  lastRestart_ = -1;
  SendFileHeader(now);
}

// The subpacket holds the name, a NUL, then size in decimal and mtime in octal: size 1000 and
// mtime 8 give "1000 10 100644 0". Error calls this again when no answer comes.
void ZmodemSender::SendFileHeader(int64_t now) {
  state_ = State::FileSent;
  SendHeader(Header::Flags(ZFILE, kConvBinary, 0, Binary()));
  // Large enough for the longest values: 20 characters of size, a space, 22 octal digits of mtime
  // and 9 fixed characters make 52, so n never passes the buffer.
  char info[64];
  const int n =
      std::snprintf(info, sizeof info, "%lld %llo 100644 0", static_cast<long long>(file.size),
                    static_cast<unsigned long long>(file.mtime));
  std::vector<uint8_t> data(file.name.begin(), file.name.end());
  data.push_back(0);
  data.insert(data.end(), info, info + n);
  data.push_back(0);
  EncodeSubpacket(data.data(), data.size(), ZCRCW, crc32_, escaper_, out_);
  Flush();
  Arm(now);
}

void ZmodemSender::Restart(uint32_t position, int64_t now) {
  // The ZRPOS that answers a ZFILE is the normal start, or a resume, and counts as no error.
  if (state_ != State::FileSent) {
    ++errors;
    // A place further on than the last restart shows progress. After a restart at 0, a ZRPOS 4096
    // clears errorsInRow_; a second ZRPOS 4096 raises it to 1 and halves blockSize, say from 1024
    // to 512.
    if (static_cast<int64_t>(position) > lastRestart_) {
      errorsInRow_ = 0;
    } else if (++errorsInRow_ > 2 * limits_.errorsInRow) {
      // The same place again and again: the link cannot carry the data.
      Abort("Too many errors", true);
      return;
    } else if (blockSize > kMinBlock) {
      // Shorter subpackets get through a noisy line more often.
      blockSize /= 2;
    }
  }
  lastRestart_ = position;
  if (!source_.ZmodemSeek(position)) {
    Abort("Cannot seek in the file", true);
    return;
  }
  offset = acked_ = position;
  sinceAck_ = 0;
  waitAck_ = false;
  state_ = State::Streaming;
  SendHeader(Header::At(ZDATA, position, Binary()));
  Arm(now);
}

// Sends one batch of up to 32 subpackets and returns true while streaming can go on; false means
// that it must wait, that the file has ended or that the session is over.
bool ZmodemSender::Pump(int64_t now) {
  if (Done() || state_ != State::Streaming || waitAck_) return false;
  // Tested once per batch, so the unconfirmed bytes can pass window by nearly 32 blocks.
  if (receiverBuffer_ == 0 && offset - acked_ >= window) return false;
  block_.resize(blockSize);
  for (int i = 0; i < 32 && state_ == State::Streaming && !waitAck_; ++i) {
    const long n = source_.ZmodemRead(block_.data(), blockSize);
    if (n < 0) {
      Abort("Error reading file", true);
      return false;
    }
    const size_t got = static_cast<size_t>(n);
    // A short read is taken as the end of the file, so ZmodemRead must fill the block whenever it
    // can. A 2048-byte file in blocks of 1024 ends with a third, empty subpacket that carries
    // ZCRCE.
    const bool atEnd = got < blockSize;
    SubpacketEnd end = ZCRCG;
    if (atEnd) {
      end = ZCRCE;
    } else if (receiverBuffer_ != 0 && sinceAck_ + n >= static_cast<int64_t>(receiverBuffer_)) {
      end = ZCRCW;
      waitAck_ = true;
      sinceAck_ = 0;
    } else if (sinceAck_ + n >= ackEvery) {
      // Asks for a ZACK without stopping: as answers come in, acked_ follows offset and the window
      // stays open.
      end = ZCRCQ;
      sinceAck_ = 0;
    } else {
      sinceAck_ += n;
    }
    EncodeSubpacket(block_.data(), got, end, crc32_, escaper_, out_);
    offset += n;
    if (atEnd) {
      Flush();
      SendEof(now);
      return false;
    }
    if (waitAck_) Arm(now);
  }
  Flush();
  return state_ == State::Streaming && !waitAck_;
}

void ZmodemSender::SendEof(int64_t now) {
  state_ = State::EofSent;
  SendHeader(Header::At(ZEOF, static_cast<uint32_t>(offset), Binary()));
  Arm(now);
}

void ZmodemSender::Tick(int64_t now) {
  if (Done() || now < deadline_) return;
  switch (state_) {
    case State::Init:
      if (++tries_ > limits_.startTries) {
        Abort("No answer from the receiver", true);
        return;
      }
      SendHeader(Header::At(ZRQINIT, 0));
      Arm(now);
      return;
    case State::FinSent:
      if (++tries_ > kFinTries) {
        result = ZmodemResult::Completed;  // every file went; only the goodbye is missing
        return;
      }
      SendHeader(Header::At(ZFIN, 0));
      Arm(now);
      return;
    case State::Streaming:
      // Silence while we wait for a ZACK: go back to what it confirmed.
      if (!waitAck_ && offset - acked_ < window) {
        Arm(now);
        return;
      }
      Error(now);
      return;
    default:
      Error(now);
      return;
  }
}

void ZmodemSender::Error(int64_t now) {
  ++errors;
  if (++errorsInRow_ > limits_.errorsInRow) {
    Abort("Too many errors", true);
    return;
  }
  switch (state_) {
    case State::FileSent:
      SendFileHeader(now);
      return;
    case State::Streaming:
      // With acked_ at 8192 and offset at 20480, the last 12288 bytes are read and sent again.
      Restart(static_cast<uint32_t>(acked_), now);
      return;
    case State::EofSent:
      SendEof(now);
      return;
    default:
      Arm(now);
      return;
  }
}

void ZmodemSender::Cancel(const std::string& why) {
  if (!Done()) Abort(why, true);
}

void ZmodemSender::Abort(const std::string& why, bool sendCans) {
  if (fileOpen_) source_.ZmodemClose(false);
  fileOpen_ = false;
  message = why;
  result = ZmodemResult::Aborted;
  if (sendCans) {
    // Replaces out_ rather than adding to it, so subpackets Pump had gathered are dropped and the
    // CANs go out at once.
    out_.assign(8, kDle);
    out_.insert(out_.end(), 8, 0x08);
    Flush();
  }
}
