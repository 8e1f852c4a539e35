// Helpers for the Zmodem tests: files held in memory on both sides, and a loop that runs
// one side of a session over a socket with the real clock (bounded by its time limit).
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "transfer/TransferIo.h"
#include "transfer/ZmodemReceive.h"
#include "transfer/ZmodemSend.h"

// Received files kept in memory; a name already present may be resumed, skipped or refused.
class MemoryFiles : public ZmodemFiles {
 public:
  std::map<std::string, std::string> complete;  // committed files
  std::map<std::string, std::string> existing;  // files present before the transfer
  std::vector<ZmodemOffer> offers;
  ZmodemStartAction onExisting = ZmodemStartAction::Abort;
  std::string current;
  std::string name;
  bool failWrites = false;
  size_t longestWrite = 0;

  ZmodemStart ZmodemBegin(const ZmodemOffer& offer) override {
    offers.push_back(offer);
    name = offer.name;
    current.clear();
    const auto it = existing.find(offer.name);
    if (it == existing.end()) return {};
    if (onExisting == ZmodemStartAction::Receive) {
      current = it->second;
      return {ZmodemStartAction::Receive, static_cast<int64_t>(current.size()), ""};
    }
    return {onExisting, 0, "File exists"};
  }
  bool ZmodemWrite(const uint8_t* bytes, size_t length) override {
    if (failWrites) return false;
    longestWrite = std::max(longestWrite, length);
    current.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  }
  void ZmodemEnd(bool ok) override {
    if (ok) complete[name] = current;
  }
};

// Files to send from memory, in order.
class MemorySource : public ZmodemSource {
 public:
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> sent, skipped;
  size_t next = 0;
  size_t at = 0;

  bool ZmodemNext(ZmodemSendFile* file) override {
    if (next >= files.size()) return false;
    file->name = files[next].first;
    file->size = static_cast<int64_t>(files[next].second.size());
    file->mtime = 1700000000;
    at = 0;
    ++next;
    return true;
  }
  bool ZmodemSeek(int64_t offset) override {
    if (offset < 0 || static_cast<size_t>(offset) > Data().size()) return false;
    at = static_cast<size_t>(offset);
    return true;
  }
  long ZmodemRead(uint8_t* bytes, size_t length) override {
    const size_t n = std::min(length, Data().size() - at);
    std::memcpy(bytes, Data().data() + at, n);
    at += n;
    return static_cast<long>(n);
  }
  void ZmodemClose(bool ok) override { (ok ? sent : skipped).push_back(files[next - 1].first); }
  const std::string& Data() const { return files[next - 1].second; }
};

// Bytes from a seed, the same on every run.
inline std::string SeededBytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

inline int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline void WriteAll(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Runs `side` (a ZmodemReceiver or ZmodemSender, already constructed writing to `fd`)
// until it is done, the socket closes or `seconds` pass.
template <typename Side>
void RunOverSocket(Side& side, int fd, int seconds) {
  const int64_t end = NowMs() + seconds * 1000;
  side.Start(NowMs());
  uint8_t buf[65536];
  while (!side.Done() && NowMs() < end) {
    bool more = false;
    if constexpr (requires { side.Pump(0); }) more = side.Pump(NowMs());
    const int64_t wait = more ? 0 : std::max<int64_t>(0, std::min(side.Deadline(), end) - NowMs());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait)) > 0) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      side.Feed(buf, static_cast<size_t>(n), NowMs());
    }
    side.Tick(NowMs());
  }
}

// The seam's line over a socket with the real clock; `cancel` plays the user's Cancel.
class SocketIo : public TransferIo {
 public:
  explicit SocketIo(int fd) : fd_(fd) {}
  bool cancel = false;
  bool closed = false;
  std::string written;  // everything sent, when `keep`
  bool keep = false;

  uint64_t TransferNow() override { return static_cast<uint64_t>(NowMs() * 182 / 10000); }
  int TransferRead(uint8_t* bytes, size_t size, uint64_t deadline) override {
    if (closed || cancel) return -1;
    const int64_t waitMs =
        std::max<int64_t>(0, static_cast<int64_t>(deadline) * 10000 / 182 - NowMs());
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(waitMs)) <= 0) return 0;
    const ssize_t n = read(fd_, bytes, size);
    if (n <= 0) {
      closed = true;
      return -1;
    }
    return static_cast<int>(n);
  }
  bool TransferWrite(const uint8_t* bytes, size_t size) override {
    if (keep) written.append(reinterpret_cast<const char*>(bytes), size);
    WriteAll(fd_, bytes, size);
    return !closed;
  }
  void TransferFlush() override {}
  void TransferPurge() override {}
  bool TransferCarrier() override { return !closed; }
  bool TransferCancelled() override { return cancel; }

 private:
  int fd_;
};
