// The seam's line played in memory: what the engine writes goes to a peer at once and its
// answer is what the engine reads next; time moves only when the engine waits with nothing
// to read, straight to its deadline. Files go to a real folder through the disk files.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "transfer/TransferIo.h"

class ScriptedIo : public TransferIo {
 public:
  // Fed each write; returns the peer's answer.
  std::function<std::string(const std::string&)> peer;
  // Runs before each read: a test's way to act mid-transfer.
  std::function<void()> beforeRead;
  std::string written;
  std::string input;
  uint64_t now = 0;
  bool carrier = true;
  bool cancelled = false;

  uint64_t TransferNow() override { return now; }
  int TransferRead(uint8_t* bytes, size_t size, uint64_t deadline) override {
    if (beforeRead) beforeRead();
    if (cancelled || (!carrier && input.empty())) return -1;
    if (input.empty()) {
      now = std::max(now, deadline);
      return 0;
    }
    const size_t n = std::min(size, input.size());
    std::memcpy(bytes, input.data(), n);
    input.erase(0, n);
    return static_cast<int>(n);
  }
  bool TransferWrite(const uint8_t* bytes, size_t size) override {
    const std::string s(reinterpret_cast<const char*>(bytes), size);
    written += s;
    if (peer && carrier) input += peer(s);
    return carrier;
  }
  void TransferFlush() override {}
  void TransferPurge() override { input.clear(); }
  bool TransferCarrier() override { return carrier; }
  bool TransferCancelled() override { return cancelled; }
};
