// The forms of a network address the virtual modem dials, as a phone book entry holds it:
//   HOST[:PORT]                      telnet (port 23)
//   telnet://HOST[:PORT][?crlf]      telnet; "?crlf" sends Enter as CR LF
//   ssh://[USER@]HOST[:PORT]         SSH (port 22)
//   rlogin://[USER@]HOST[:PORT]      rlogin (port 513)
//   raw://HOST:PORT                  plain TCP, no telnet
// HOST is a name, an IPv4 address or an IPv6 address in brackets (bare IPv6 only in
// the first form, where no port can follow).
#pragma once

#include <cstdint>
#include <string>

namespace vt {

enum class LineLinkKind { kTelnet, kSsh, kRlogin, kRaw };

struct LineAddress {
  LineLinkKind kind = LineLinkKind::kTelnet;
  std::string user;  // empty: the entry's name
  std::string host;  // without brackets
  uint16_t port = 23;
  bool enterAsCrLf = false;
};

// False for what is no address: empty, an unknown scheme, a bad port, a user on a
// telnet or raw address, stray characters, or a telephone number.
bool LineAddressParse(const std::string& text, LineAddress* address);
// "ssh alice@[::1]:2222": for the trace and notices.
std::string LineAddressDescribe(const LineAddress& address);

}  // namespace vt
