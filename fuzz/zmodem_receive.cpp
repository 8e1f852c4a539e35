// Any bytes from the line into the Zmodem receiving side, cut into pieces by the first
// byte, with the time moving on between pieces and after the input is spent. Whatever
// came, the receiver must end within bounded time, every name it offered must be a safe
// one, and no file may be reported complete with fewer bytes than its offer said.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/ZmodemReceive.h"

namespace {

class CheckedFiles : public ZmodemFiles {
 public:
  ZmodemStart ZmodemBegin(const ZmodemOffer& offer) override {
    if (offer.name.empty() || offer.name != ZmodemSafeName(offer.name)) std::abort();
    if (offer.name.find('/') != std::string::npos) std::abort();
    size_ = offer.size;
    written_ = 0;
    open_ = true;
    // Every third file is resumed, as a partial one would be.
    if (++count_ % 3 == 0) return {ZmodemStartAction::Receive, 7, ""};
    return {};
  }
  bool ZmodemWrite(const uint8_t*, size_t length) override {
    if (!open_) std::abort();
    written_ += static_cast<int64_t>(length);
    return true;
  }
  void ZmodemEnd(bool complete) override {
    if (!open_) std::abort();
    open_ = false;
    if (complete && size_ >= 0 && written_ + (count_ % 3 == 0 ? 7 : 0) < size_) std::abort();
  }

 private:
  int64_t size_ = -1;
  int64_t written_ = 0;
  int count_ = 0;
  bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  CheckedFiles files;
  size_t answered = 0;
  ZmodemReceiver rx(files, [&answered](const uint8_t*, size_t n) { answered += n; });
  int64_t now = 0;
  rx.Start(now);
  for (size_t at = 1; at < size && !rx.Done(); at += piece) {
    rx.Feed(data + at, std::min(piece, size - at), now);
    now += 50;
    rx.Tick(now);
  }
  // The sender falls silent: the receiver must give up on its own.
  const int64_t silentFrom = now;
  while (!rx.Done()) {
    now = std::max(now + 1, rx.Deadline());
    rx.Tick(now);
    if (now - silentFrom > 200000) std::abort();
  }
  return 0;
}
