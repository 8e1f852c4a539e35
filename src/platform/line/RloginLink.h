// rlogin (RFC 1282) for the virtual modem: the opening NUL user NUL user NUL
// "ANSI/speed" NUL, the host's NUL that accepts it (not data), and the urgent control
// bytes: 0x80 asks for the window size, which goes as FF FF 's' 's' rows columns 0 0
// (16 bits each, network order) and again at each change; 0x02 discards what the host
// sent but the line has not yet taken. Other bytes pass unchanged both ways.
#pragma once

#include <string>

#include "platform/line/LineHostSize.h"
#include "platform/line/NetLink.h"

namespace vt {

class RloginLink : public NetLink {
 public:
  struct Options {
    std::string user;
    unsigned speed = 38400;
    int columns = 80;
    int rows = kLineDefaultHostRows;
    std::function<void()> discardOutput;  // the host's flush request
  };

  RloginLink(Sinks sinks, Options options)
      : NetLink(std::move(sinks)), options_(std::move(options)) {}

  void Start() override;
  void FromNetwork(const uint8_t* src, size_t n) override;
  void FromLine(const uint8_t* src, size_t n) override { sinks_.toNetwork(src, n); }
  void SetWindowSize(int columns, int rows) override;
  bool UrgentApart() const override { return true; }
  void Urgent(uint8_t byte) override;

 private:
  void SendSize();
  Options options_;
  bool accepted_ = false;
  bool sizeWanted_ = false;
};

}  // namespace vt
