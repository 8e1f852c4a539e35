// The telnet layer of the virtual modem over libtelnet: what comes from the network is
// split into data for the line and answers for the network; what the line sends is
// escaped (0xFF as IAC IAC). We offer and ask for binary in both directions and
// suppress-go-ahead, accept the host's echo, answer a terminal-type request with "ANSI"
// and a window-size request with the host's screen size (again at each change); every
// other option is refused. A peer that never negotiates is sent what a host that refused
// every option gets; what it sends arrives unchanged.
//
// Outside binary mode towards the host, a CR goes as CR NUL (CR LF when the entry asks),
// and while the host does not echo, what is typed is echoed to the line here.
// Urgent data is read inline: the IAC DM of a Synch is a command, never drawn.
//
// Pure: no fds inside; output goes through the two sinks given at construction.
#pragma once

#include "platform/line/LineHostSize.h"
#include "platform/line/NetLink.h"

namespace vt {

class TelnetLink : public NetLink {
 public:
  struct Options {
    bool enterAsCrLf = false;
    int columns = 80;
    int rows = kLineDefaultHostRows;
  };

  TelnetLink(Sinks sinks, Options options);
  explicit TelnetLink(Sinks sinks) : TelnetLink(std::move(sinks), Options{}) {}
  ~TelnetLink() override;

  void Start() override;
  void FromNetwork(const uint8_t* src, size_t n) override;
  void FromLine(const uint8_t* src, size_t n) override;
  void SetWindowSize(int columns, int rows) override;

  // Negotiated state, for the tests and the CR rules of a non-binary link.
  bool PeerNegotiates() const { return peerNegotiates_; }
  bool BinaryToPeer() const { return binaryOut_; }
  bool BinaryFromPeer() const { return binaryIn_; }
  // Typed bytes come back to the line: the host does not echo and the link is not binary
  // (a binary link carries transfers, which an echo would corrupt).
  bool LocalEcho() const { return !peerEchoes_ && !binaryOut_; }

  struct Glue;

 private:
  friend struct Glue;
  void Deliver(const uint8_t* src, size_t n);
  void SendSize();
  void Echo(const uint8_t* src, size_t n);
  Options options_;
  void* telnet_ = nullptr;  // telnet_t
  bool binaryOut_ = false;
  bool binaryIn_ = false;
  bool peerEchoes_ = false;
  bool nawsOn_ = false;
  bool lastInWasCr_ = false;
  bool lastOutWasCr_ = false;
  // What a peer that never negotiates sends arrives unchanged (but for IAC); the CR NUL
  // rule of received data holds only for a telnet peer that refused binary.
  bool peerNegotiates_ = false;
  bool iacSeen_ = false;
};

}  // namespace vt
