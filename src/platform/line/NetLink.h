// What stands between a connected socket and the line for one kind of call (telnet,
// rlogin). A raw or SSH call has none: its bytes pass unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vt {

class NetLink {
 public:
  using Sink = std::function<void(const uint8_t*, size_t)>;
  struct Sinks {
    Sink toNetwork;
    Sink toLine;
    std::function<void()> onBreak;  // the peer sent a break
  };

  explicit NetLink(Sinks sinks) : sinks_(std::move(sinks)) {}
  virtual ~NetLink() = default;
  NetLink(const NetLink&) = delete;
  NetLink& operator=(const NetLink&) = delete;

  // Sends what opens the call.
  virtual void Start() = 0;
  virtual void FromNetwork(const uint8_t* src, size_t n) = 0;
  virtual void FromLine(const uint8_t* src, size_t n) = 0;
  // The host's screen changed size.
  virtual void SetWindowSize(int columns, int rows) = 0;
  // True when urgent bytes come apart from the stream (read with MSG_OOB, given to
  // Urgent); false when they are read inline.
  virtual bool UrgentApart() const { return false; }
  virtual void Urgent(uint8_t /*byte*/) {}

 protected:
  Sinks sinks_;
};

}  // namespace vt
