// A line device pair in memory, for tests: the program's side is an ordinary LineDevice
// behind the UART model, the far side is driven by the test (or a simulated host thread).
// The far side sees every byte the program sent and the DTR and RTS lines, and sets
// DCD, CTS and breaks. Writes never refuse bytes; both queues grow as needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line/LineDevice.h"

namespace vt {

struct MemoryLineShared;

class MemoryLineEnd {
 public:
  explicit MemoryLineEnd(std::shared_ptr<MemoryLineShared> shared);
  // Bytes towards the program.
  void Write(std::string_view bytes);
  void Write(const uint8_t* bytes, size_t n);
  // Bytes the program sent, up to n; 0 when none waits. Never blocks.
  size_t Read(uint8_t* buf, size_t n);
  std::string ReadAll();
  // Blocks until at least n bytes from the program wait or the monotonic tick count
  // reaches the deadline; true when they wait.
  bool WaitForBytes(size_t n, uint64_t deadlineMonoTicks);
  size_t Pending() const;
  void SetDcd(bool on);
  void SetCts(bool on);
  // A break after the bytes written so far; bytes written later follow it.
  void SendBreak();
  bool Dtr() const;
  bool Rts() const;
  LineSettings Settings() const;
  // Readable while bytes from the program wait.
  int Fd() const;
  // The far end hangs up: carrier drops, later bytes from the program are discarded.
  void Close();
  bool Closed() const;

 private:
  std::shared_ptr<MemoryLineShared> shared_;
};

struct MemoryLinePair {
  std::shared_ptr<LineDevice> device;
  std::shared_ptr<MemoryLineEnd> far;
  static MemoryLinePair Create();
};

}  // namespace vt
