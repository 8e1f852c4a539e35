/*
 * Drives one receiving session as a state machine: bytes pass through reader_ into events, and
 * Handle gives headers to OnHeader and subpackets to OnData, which answer through output_. Start
 * comes first and sets the first deadline; then Feed and Tick move state_ along until result
 * leaves Running. offset is the next file position wanted, so data is taken solely from a ZDATA
 * that matches it. dataFor_ ties a subpacket to the header before it, and fileOpen_ pairs each
 * file begun with one ZmodemEnd.
 */
#include "transfer/ZmodemReceive.h"

#include <cstdlib>

using namespace zmodem;

namespace {

// Offsets travel in 32 bits: nothing larger can be received.
constexpr int64_t kMaxSize = 0xFFFFFFFFLL;

}  // namespace

// Both separators are cut, whatever the local system uses: "../x\a.txt" gives "a.txt", and "dir/"
// gives an empty name, which ZmodemParseOffer refuses.
std::string ZmodemSafeName(const std::string& sent) {
  const size_t cut = sent.find_last_of("/\\");
  std::string name = cut == std::string::npos ? sent : sent.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return {};
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return {};
  }
  return name;
}

// After the name and a NUL come numbers split by spaces: size in decimal, mtime and mode in octal,
// serial number and files left in decimal. "5000 17 100644 0 3" gives size 5000, mtime 15 and
// filesLeft 3. Each strtoll starts where the last one stopped; the first missing number ends the
// parse with true, and later fields keep their "not given" values.
bool ZmodemParseOffer(const std::vector<uint8_t>& data, ZmodemOffer* offer) {
  size_t nul = 0;
  while (nul < data.size() && data[nul] != 0) ++nul;
  offer->name =
      ZmodemSafeName(std::string(data.begin(), data.begin() + static_cast<ptrdiff_t>(nul)));
  if (offer->name.empty()) return false;
  std::string rest;
  for (size_t i = nul + 1; i < data.size() && data[i] != 0; ++i) {
    rest.push_back(static_cast<char>(data[i]));
  }
  offer->size = -1;
  offer->mtime = 0;
  offer->filesLeft = 0;
  const char* p = rest.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so it must be zero before the checks
  // below.
  errno = 0;
  const long long size = std::strtoll(p, &end, 10);
  if (end == p) return true;
  if (errno != 0 || size < 0 || size > kMaxSize) return false;
  offer->size = size;
  p = end;
  const long long mtime = std::strtoll(p, &end, 8);
  if (end == p) return true;
  if (mtime > 0 && errno == 0) offer->mtime = mtime;
  p = end;
  std::strtoll(p, &end, 8);  // mode: ours is the download folder's
  if (end == p) return true;
  p = end;
  std::strtoll(p, &end, 10);  // serial number
  if (end == p) return true;
  p = end;
  const long long left = std::strtoll(p, &end, 10);
  if (end != p && left > 0 && left < 1000000) offer->filesLeft = static_cast<int>(left);
  return true;
}

ZmodemReceiver::ZmodemReceiver(ZmodemFiles& files, Output output, ZmodemLimits limits)
    : files_(files), output_(std::move(output)), limits_(limits) {}

void ZmodemReceiver::Send(uint8_t type, uint32_t position) {
  out_.clear();
  EncodeHeader(Header::At(type, position), escaper_, out_);
  output_(out_.data(), out_.size());
}

void ZmodemReceiver::SendInit() {
  out_.clear();
  const uint8_t flags = kCanFdx | kCanOvio | kCanFc32 | (escapeControls ? kEscCtl : 0);
  EncodeHeader(Header::Flags(ZRINIT, flags), escaper_, out_);
  output_(out_.data(), out_.size());
}

void ZmodemReceiver::Start(int64_t now) {
  state_ = State::Init;
  tries_ = 1;
  SendInit();
  Arm(now, limits_.timeoutMs);
}

void ZmodemReceiver::Feed(const uint8_t* bytes, size_t length, int64_t now) {
  size_t at = 0;
  while (at < length && !Done()) {
    if (state_ == State::Finish) {
      // "OO" closes the session; whatever follows is the host's again. The line end of
      // the sender's ZFIN header comes first.
      while (at < length && oSeen_ == 0 &&
             ((bytes[at] & 0x7F) == '\r' || (bytes[at] & 0x7F) == '\n' || bytes[at] == kXon)) {
        ++at;
      }
      while (at < length && oSeen_ < 2 && bytes[at] == 'O') {
        ++oSeen_;
        ++at;
      }
      trailing_.append(reinterpret_cast<const char*>(bytes + at), length - at);
      // A byte other than O ends the wait too. "OO$ " completes with "$ " in trailing_, while a
      // lone "O" at the end of the input leaves the session open for the next Feed or the
      // time-out.
      if (at < length || oSeen_ == 2) result = ZmodemResult::Completed;
      return;
    }
    events_.clear();
    // The reader stops after each event, so a state change made by Handle applies to the very next
    // byte; otherwise bytes after a ZFIN would be read as frames instead of reaching the Finish
    // branch above.
    at += reader_.Feed(bytes + at, length - at, events_);
    for (const ReadEvent& ev : events_) Handle(ev, now);
    if (reader_.noiseCount > limits_.noiseBytes) {
      reader_.noiseCount = 0;
      reader_.TakeNoise();
      // After a ZRPOS the rest of the sender's stream is expected noise: asking again for
      // each piece of it would restart the sender again and again.
      if (state_ != State::Resync) Error(now);
    }
  }
}

void ZmodemReceiver::Tick(int64_t now) {
  if (Done() || now < deadline_) return;
  switch (state_) {
    case State::Init:
      // Start set tries_ to 1 for its own ZRINIT, so with startTries 6 five time-outs repeat it
      // and the sixth gives up.
      if (++tries_ > limits_.startTries) {
        Abort("No answer from the sender", true);
        return;
      }
      SendInit();
      Arm(now, limits_.timeoutMs);
      return;
    case State::Decide:
      Arm(now, limits_.timeoutMs);  // the user is choosing: no time-out counts
      return;
    case State::Finish:
      // The files were already ended when ZFIN came, so a missing "OO" does not spoil the result.
      result = ZmodemResult::Completed;
      return;
    default:
      Error(now);
      return;
  }
}

// Asks the sender to repeat: from offset by ZRPOS with a file open, else by another ZRINIT. Each
// subpacket stored sets errorsInRow_ back to zero, so with the default limit of 10 the eleventh
// error without progress aborts.
void ZmodemReceiver::Error(int64_t now) {
  ++errors;
  if (++errorsInRow_ > limits_.errorsInRow) {
    Abort("Too many errors", true);
    return;
  }
  if (fileOpen_) {
    state_ = State::Resync;
    reader_.Hunt();
    Send(ZRPOS, static_cast<uint32_t>(offset));
  } else {
    state_ = state_ == State::Init ? State::Init : State::Header;
    SendInit();
  }
  Arm(now, limits_.timeoutMs);
}

void ZmodemReceiver::Handle(const ReadEvent& ev, int64_t now) {
  if (Done()) return;
  switch (ev.kind) {
    case ReadEvent::GotHeader:
      OnHeader(ev.header, now);
      return;
    case ReadEvent::GotSubpacket:
      OnData(ev, now);
      return;
    case ReadEvent::BadHeader:
      // While resynchronising, a damaged header is most likely data that looked like one;
      // the time-out asks again if the sender's ZDATA itself was lost.
      if (state_ != State::Resync) Error(now);
      return;
    case ReadEvent::BadSubpacket:
      Error(now);
      return;
    case ReadEvent::Cancelled:
      EndFile(false);
      result = ZmodemResult::PeerCancelled;
      message = "Cancelled by the sender";
      return;
  }
}

void ZmodemReceiver::OnHeader(const Header& h, int64_t now) {
  Arm(now, limits_.timeoutMs);
  const uint32_t pos = h.Position();
  dataFor_ = ZRQINIT;  // no subpacket belongs to this header unless set below
  switch (h.type) {
    case ZRQINIT:
      if (!fileOpen_) SendInit();
      return;
    case ZSINIT:
      escapeControls = escapeControls || (h.data[3] & kSinitEscCtl) != 0;
      escaper_.escapeControls = escapeControls;
      dataFor_ = ZSINIT;
      return;
    case ZFILE:
      dataFor_ = ZFILE;
      return;
    case ZDATA:
      dataFor_ = ZDATA;
      // With offset 4096, a ZDATA at 8192 means a gap: Error sends ZRPOS 4096 and leaves state_
      // out of Data, so OnData drops what follows.
      if (!fileOpen_ || pos != static_cast<uint32_t>(offset)) {
        Error(now);
      } else {
        state_ = State::Data;
      }
      return;
    case ZEOF:
      // An end at another place is a stale one: the sender still owes data.
      if (!fileOpen_ || pos != static_cast<uint32_t>(offset)) return;
      // With an offered size of 1000, ending at 1000 completes the file and ending at 600 drops
      // it; with no size given, the sender's ZEOF is believed.
      EndFile(offer.size < 0 || offset >= offer.size);
      errorsInRow_ = 0;
      state_ = State::Header;
      SendInit();
      return;
    case ZFIN:
      EndFile(false);
      state_ = State::Finish;
      Send(ZFIN, 0);
      Arm(now, limits_.finishMs);
      return;
    case ZFERR:
    case ZABORT:
    case ZCAN:
      Abort("Aborted by the sender", false);
      return;
    case ZFREECNT:
      Send(ZACK, 0);
      return;
    case ZCOMMAND:
      Abort("The sender asked to run a command", true);
      return;
    default:
      return;
  }
}

void ZmodemReceiver::OnData(const ReadEvent& ev, int64_t now) {
  Arm(now, limits_.timeoutMs);
  switch (dataFor_) {
    case ZDATA:
      if (state_ != State::Data) return;
      // An empty subpacket is valid, as it may only carry the frame's end: the write is skipped,
      // but the state change below still happens.
      if (!ev.data.empty() && !files_.ZmodemWrite(ev.data.data(), ev.data.size())) {
        Abort("Error writing file", true);
        return;
      }
      // Moves only after the write succeeded, since the ZACK below tells the sender that
      // everything before offset has been taken.
      offset += static_cast<int64_t>(ev.data.size());
      errorsInRow_ = 0;
      if (ev.end == ZCRCW || ev.end == ZCRCQ) Send(ZACK, static_cast<uint32_t>(offset));
      if (ev.end == ZCRCW || ev.end == ZCRCE) state_ = State::Header;
      return;
    case ZSINIT:
      // The attention string: not needed, since the link is full duplex.
      Send(ZACK, 0);
      return;
    case ZFILE:
      if (state_ == State::Decide) return;
      if (fileOpen_) {
        // A repeated ZFILE while its file is open: the sender missed our ZRPOS.
        Send(ZRPOS, static_cast<uint32_t>(offset));
        return;
      }
      OnFileHeader(ev.data, now);
      return;
    default:
      return;
  }
}

void ZmodemReceiver::OnFileHeader(const std::vector<uint8_t>& data, int64_t now) {
  ZmodemOffer next;
  if (!ZmodemParseOffer(data, &next)) {
    Abort("Invalid file header", true);
    return;
  }
  offer = next;
  ++fileNumber;
  const ZmodemStart start = files_.ZmodemBegin(offer);
  if (start.action == ZmodemStartAction::Ask) {
    state_ = State::Decide;
    Arm(now, limits_.timeoutMs);
    return;
  }
  Begin(start, now);
}

void ZmodemReceiver::Decide(const ZmodemStart& start, int64_t now) {
  if (state_ != State::Decide || Done()) return;
  Begin(start, now);
}

void ZmodemReceiver::Begin(const ZmodemStart& start, int64_t now) {
  Arm(now, limits_.timeoutMs);
  switch (start.action) {
    case ZmodemStartAction::Receive:
      // ZRPOS carries 32 bits; a larger offset would wrap and start the sender at the wrong place.
      if (start.offset < 0 || start.offset > kMaxSize) {
        Abort("Cannot resume the file", true);
        return;
      }
      fileOpen_ = true;
      offset = startOffset = start.offset;
      errorsInRow_ = 0;
      // Resync lasts until a ZDATA at offset arrives; bad headers and noise before it raise no
      // error.
      state_ = State::Resync;
      Send(ZRPOS, static_cast<uint32_t>(offset));
      return;
    case ZmodemStartAction::Skip:
      state_ = State::Header;
      Send(ZSKIP, 0);
      return;
    case ZmodemStartAction::Abort:
    case ZmodemStartAction::Ask:
      Abort(start.message.empty() ? "Cannot create file!" : start.message, true);
      return;
  }
}

// Does nothing with no file open, so ZFIN and a cancel can call it without asking. A message
// already set is kept.
void ZmodemReceiver::EndFile(bool complete) {
  if (!fileOpen_) return;
  fileOpen_ = false;
  files_.ZmodemEnd(complete);
  if (complete) {
    ++filesDone;
  } else if (message.empty()) {
    message = "File incomplete!";
  }
}

void ZmodemReceiver::Cancel(const std::string& why) {
  if (Done()) return;
  Abort(why, true);
}

// Once result is set, Feed, Tick and Decide do nothing more. sendCans is false when the sender
// itself aborted and needs no stopping.
void ZmodemReceiver::Abort(const std::string& why, bool sendCans) {
  const bool hadFile = fileOpen_;
  fileOpen_ = false;
  if (hadFile) files_.ZmodemEnd(false);
  message = why;
  result = ZmodemResult::Aborted;
  if (sendCans) {
    // Eight CANs stop the sender; the backspaces clear them from a shell's line.
    out_.assign(8, kDle);
    out_.insert(out_.end(), 8, 0x08);
    output_(out_.data(), out_.size());
  }
}

std::string ZmodemReceiver::TakeTrailing() {
  std::string out;
  out.swap(trailing_);
  return out;
}
