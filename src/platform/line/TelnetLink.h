// The telnet layer of the virtual modem over libtelnet: what comes from the network is
// split into data for the line and answers for the network; what the line sends is
// escaped (0xFF as IAC IAC). We offer and ask for binary in both directions and
// suppress-go-ahead, answer a terminal-type request with "ANSI" and a window-size
// request with 80 columns and the rows the terminal shows (LineHostRows). A peer that
// never negotiates simply gets data.
//
// Pure: no fds inside; output goes through the two sinks given at construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

class TelnetLink {
 public:
  using Sink = std::function<void(const uint8_t*, size_t)>;
  struct Sinks {
    Sink toNetwork;
    Sink toLine;
    std::function<void()> onBreak;  // the peer sent IAC BREAK
  };

  explicit TelnetLink(Sinks sinks);
  ~TelnetLink();
  TelnetLink(const TelnetLink&) = delete;
  TelnetLink& operator=(const TelnetLink&) = delete;

  // Sends our opening offers.
  void Start();
  void FromNetwork(const uint8_t* src, size_t n);
  void FromLine(const uint8_t* src, size_t n);

  // Negotiated state, for the tests and the CR rules of a non-binary link.
  bool PeerNegotiates() const { return peerNegotiates_; }
  bool BinaryToPeer() const { return binaryOut_; }
  bool BinaryFromPeer() const { return binaryIn_; }

  struct Glue;

 private:
  friend struct Glue;
  void Deliver(const uint8_t* src, size_t n);
  Sinks sinks_;
  void* telnet_ = nullptr;  // telnet_t
  bool binaryOut_ = false;
  bool binaryIn_ = false;
  bool lastInWasCr_ = false;
  // A peer that never negotiates is sent and given the data unchanged (but for IAC);
  // the CR NUL rules hold only towards a telnet peer that refused binary.
  bool peerNegotiates_ = false;
  bool iacSeen_ = false;
};

}  // namespace vt
