// The little telnet the TCP server needs: it strips the caller's IAC commands, answers
// option negotiations minimally (binary, suppress-go-ahead and echo are accepted,
// everything else refused) and undoubles IAC IAC; the host's 0xFF bytes are doubled
// on the way out. Pure: bytes in, bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostsim {

class TelnetFilter {
 public:
  // The data bytes among `n` received bytes; negotiation answers are appended to *reply.
  std::string Input(const uint8_t* bytes, size_t n, std::string* reply);
  static std::string Escape(const std::string& data);

 private:
  void Negotiate(uint8_t verb, uint8_t option, std::string* reply);

  int state_ = 0;  // 0 data, 1 after IAC, 2 after IAC verb, 3 in SB, 4 IAC in SB
  uint8_t verb_ = 0;
  bool local_[256] = {};   // options we have agreed to do
  bool remote_[256] = {};  // options the caller has agreed to do
};

}  // namespace hostsim
