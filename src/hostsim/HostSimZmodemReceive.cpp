// The host receives a batch by Zmodem into its upload folder: each file into a temporary
// that takes its name only when whole; a name the folder has already is skipped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "hostsim/HostSimZmodem.h"

namespace hostsim {
namespace {

constexpr uint32_t kInitFlags = 0x23u << 24;  // full duplex, overlapped I/O, CRC-32

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

ZmodemHostReceiver::ZmodemHostReceiver(ZmodemHostOptions options, YmodemIo io)
    : HostTransfer(std::move(io)), options_(std::move(options)) {}

ZmodemHostReceiver::~ZmodemHostReceiver() {
  Drop();
}

void ZmodemHostReceiver::Start(uint64_t now) {
  now_ = now;
  Out(wire_.Hex(kZrinit, kInitFlags));
  deadline_ = now_ + kZmodemHostAnswerTicks;
}

// Two modes alternate: with dataOf_ zero the next header is sought, otherwise the subpackets
// belonging to a header of that type are read. The loop runs until the wire has nothing complete,
// and dataOf_ carries the mode over to the next call, so a frame may arrive in pieces of any size.
void ZmodemHostReceiver::Feed(const uint8_t* bytes, size_t n, uint64_t now) {
  now_ = std::max(now_, now);
  wire_.Take(bytes, n);
  if (wire_.Cancelled()) {
    Drop();
    outcome_ = YmodemOutcome::Aborted;
    reason_ = "cancelled by the sender";
    return;
  }
  while (outcome_ == YmodemOutcome::Running) {
    if (dataOf_ != 0) {
      std::string data;
      uint8_t end = 0;
      const int got = wire_.NextSubpacket(&data, &end);
      if (got == 0) return;
      if (got < 0) {
        if (dataOf_ == kZdata && fd_ >= 0) AskAgain();
        dataOf_ = 0;
        continue;
      }
      // Kept because an ending 'h' or 'k' clears dataOf_ before the handlers are chosen by it.
      const uint8_t of = dataOf_;
      if (end == 'h' || end == 'k') dataOf_ = 0;
      if (of == kZfile) File(data);
      if (of == kZsinit) Out(wire_.Hex(kZack, 0));
      if (of == kZdata) Data(data, end);
      continue;
    }
    ZmodemHostFrame f;
    if (!wire_.NextHeader(&f)) return;
    deadline_ = now_ + kZmodemHostAnswerTicks;
    if (f.bad) {
      if (fd_ >= 0) AskAgain();
      continue;
    }
    Frame(f);
  }
}

void ZmodemHostReceiver::Frame(const ZmodemHostFrame& f) {
  switch (f.type) {
    case kZrqinit:
      if (fd_ < 0) Out(wire_.Hex(kZrinit, kInitFlags));
      return;
    case kZfile:
    case kZsinit:
      dataOf_ = f.type;
      return;
    case kZdata:
      if (fd_ < 0) return;
      // The header holds 32 bits, so only the low half of offset_ is compared. With 2048 bytes
      // stored, data announced at 4096 would leave a gap, so 2048 is asked for again.
      if (f.arg != uint32_t(offset_)) {
        AskAgain();
        return;
      }
      skipping_ = false;
      dataOf_ = kZdata;
      return;
    case kZeof:
      if (fd_ < 0 || f.arg != uint32_t(offset_)) return;
      close(fd_);
      fd_ = -1;
      // link() fails when the name exists, so a file that appeared since File() looked is not
      // overwritten, as rename() would do. The unlink below removes the temporary name in either
      // case; after a successful link the data lives on under name_.
      if ((size_ < 0 || offset_ == size_) &&
          link(temp_.c_str(), Joined(options_.folder, name_).c_str()) == 0) {
        completed_.push_back(name_);
      }
      unlink(temp_.c_str());
      tries_ = 0;
      Out(wire_.Hex(kZrinit, kInitFlags));
      return;
    case kZfin:
      Drop();
      Out(wire_.Hex(kZfin, 0));
      outcome_ = YmodemOutcome::Done;  // the caller's "OO" falls into the settling
      return;
    case kZabort:
    case kZferr:
      Drop();
      outcome_ = YmodemOutcome::Aborted;
      reason_ = "the sender gave up";
      return;
    default:
      return;
  }
}

void ZmodemHostReceiver::File(const std::string& info) {
  if (fd_ >= 0) {
    Out(wire_.Hex(kZrpos, uint32_t(offset_)));  // our answer was lost
    return;
  }
  const std::string name = YmodemSafeName(info.substr(0, info.find('\0')));
  if (name.empty()) {
    Abort("a file name the board refuses");
    return;
  }
  const size_t sizeAt = info.find('\0');
  // strtoll stops at the space after the size: "1500 0 0" gives 1500. Without a NUL the size is
  // -1, and kZeof then accepts any length.
  size_ = sizeAt == std::string::npos ? -1 : std::strtoll(info.c_str() + sizeAt + 1, nullptr, 10);
  mkdir(options_.folder.c_str(), 0755);  // the board's folder appears with its first upload
  struct stat st {};
  if (lstat(Joined(options_.folder, name).c_str(), &st) == 0) {
    Out(wire_.Hex(kZskip, 0));
    return;
  }
  name_ = name;
  temp_ = Joined(options_.folder, ".zpart-" + name);
  unlink(temp_.c_str());
  fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Abort("cannot store " + name);
    return;
  }
  offset_ = 0;
  stored_ = 0;
  skipping_ = false;
  Out(wire_.Hex(kZrpos, 0));
}

void ZmodemHostReceiver::Data(const std::string& data, uint8_t end) {
  if (skipping_ || fd_ < 0) return;
  if (write(fd_, data.data(), data.size()) != ssize_t(data.size())) {
    Abort("the board's disk is full");
    return;
  }
  // Writes follow one another without seeking, so offset_ is both the length stored and the place
  // where the next data must start.
  offset_ += int64_t(data.size());
  ++stored_;
  ++dataBlocks_;
  tries_ = 0;
  // stored_ starts anew with each file but rposDone_ does not, so this happens at most once a
  // batch. With rposAfter 3 and 1024-byte blocks, three are kept and 3072 is asked for.
  if (options_.rposAfter > 0 && !rposDone_ && stored_ == options_.rposAfter) {
    rposDone_ = true;
    AskAgain();  // as if the next subpacket had come damaged
    return;
  }
  if (end == 'j' || end == 'k') Out(wire_.Hex(kZack, uint32_t(offset_)));
}

// Subpackets still on their way are discarded by Data() until a kZdata header at offset_ clears
// skipping_.
void ZmodemHostReceiver::AskAgain() {
  skipping_ = true;
  dataOf_ = 0;
  Out(wire_.Hex(kZrpos, uint32_t(offset_)));
}

void ZmodemHostReceiver::Tick(uint64_t now) {
  now_ = std::max(now_, now);
  if (outcome_ != YmodemOutcome::Running || now_ < deadline_) return;
  deadline_ = now_ + kZmodemHostAnswerTicks;
  // tries_ returns to zero when data is stored or a file ends, so the limit counts timeouts with
  // no progress between them.
  if (++tries_ > kZmodemHostTries) {
    Drop();
    Abort("no answer from the sender");
    return;
  }
  if (fd_ >= 0) {
    AskAgain();
  } else {
    Out(wire_.Hex(kZrinit, kInitFlags));
  }
}

// An open fd_ marks temp_ as unfinished; once kZeof has closed it, calling this does nothing.
void ZmodemHostReceiver::Drop() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temp_.c_str());
}

}  // namespace hostsim
