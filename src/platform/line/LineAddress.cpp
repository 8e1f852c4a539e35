/*
 * Turns the text of a line address into kind, user, host and port, and formats such an address for
 * display. LineAddressParse finds the scheme, takes its default port, then cuts the option and the
 * user off the text before ParseHostPort reads what is left. The small checks accept or refuse
 * whole strings and repair nothing. The result is built in a local value, so the caller's address
 * changes only when parsing succeeds.
 */
#include "platform/line/LineAddress.h"

#include <cctype>

namespace vt {
namespace {

struct Scheme {
  const char* prefix;
  LineLinkKind kind;
  uint16_t port;
};

// Prefixes must be in lower case, because StartsWithNoCase lowers only the text it compares. Port
// 0 means that the address has to name a port.
const Scheme kSchemes[] = {{"telnet://", LineLinkKind::kTelnet, 23},
                           {"ssh://", LineLinkKind::kSsh, 22},
                           {"rlogin://", LineLinkKind::kRlogin, 513},
                           {"raw://", LineLinkKind::kRaw, 0}};

bool ValidName(const std::string& host) {
  if (host.empty()) return false;
  bool letterOrDot = false;
  for (char c : host) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) || c == '.') letterOrDot = true;
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return false;
  }
  // Digits and dashes alone are a telephone number, which no TCP host answers.
  return letterOrDot && host.front() != '-' && host.front() != '.';
}

// Checks the characters and asks for at least one colon; it does not count groups. Dots are let
// through for an IPv4 tail.
bool ValidV6(const std::string& host) {
  if (host.find(':') == std::string::npos) return false;
  for (char c : host) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return true;
}

bool ValidUser(const std::string& user) {
  if (user.empty() || user.size() > 32) return false;
  for (char c : user) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

bool ParsePort(const std::string& text, uint16_t* port) {
  // Five digits at most, so v cannot pass 99999 or overflow before the range test below. "00023"
  // gives 23, while "000023" is refused.
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v == 0 || v > 65535) return false;
  *port = static_cast<uint16_t>(v);
  return true;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// HOST[:PORT] with HOST a name, an IPv4 address or [IPv6]; a bare IPv6 when allowed.
bool ParseHostPort(const std::string& text, bool bareV6, LineAddress* a) {
  if (text.empty()) return false;
  if (text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    // For "[a::b]:23" the bracket closes at index 5, so the host is "a::b" and the rest ":23".
    // With nothing after the bracket the port keeps the value it came in with.
    a->host = text.substr(1, close - 1);
    std::string rest = text.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), &a->port)))
      return false;
    return ValidV6(a->host);
  }
  size_t colon = text.find(':');
  // Two or more colons cannot be HOST:PORT, so the whole text is taken as a bare IPv6 address,
  // without a port. After a scheme bareV6 is false and such an address needs brackets.
  if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) {
    a->host = text;
    return bareV6 && ValidV6(a->host);
  }
  a->host = text.substr(0, colon);
  if (colon != std::string::npos && !ParsePort(text.substr(colon + 1), &a->port)) return false;
  return ValidName(a->host);
}

}  // namespace

bool LineAddressParse(const std::string& text, LineAddress* address) {
  LineAddress a;
  const Scheme* scheme = nullptr;
  for (const Scheme& s : kSchemes) {
    if (StartsWithNoCase(text, s.prefix)) scheme = &s;
  }
  if (!scheme) {
    if (text.find("://") != std::string::npos) return false;
    if (!ParseHostPort(text, true, &a)) return false;
    *address = a;
    return true;
  }
  a.kind = scheme->kind;
  // Set before the host is parsed, so that a port in the text replaces it and a missing one leaves
  // it.
  a.port = scheme->port;
  std::string rest = text.substr(std::string(scheme->prefix).size());
  if (a.kind == LineLinkKind::kTelnet) {
    // The option has to go first, or it would be read as part of the port or host. "bbs:2323?CRLF"
    // sets enterAsCrLf and leaves "bbs:2323"; an empty or different option fails the parse.
    size_t query = rest.find('?');
    if (query != std::string::npos) {
      std::string option = rest.substr(query + 1);
      for (char& c : option) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (option != "crlf") return false;
      a.enterAsCrLf = true;
      rest.resize(query);
    }
  }
  // Splits at the first "@"; a second one stays in the rest and fails the host check. An empty
  // user, as in "@bbs", is refused too.
  size_t at = rest.find('@');
  if (at != std::string::npos) {
    bool takesUser = a.kind == LineLinkKind::kSsh || a.kind == LineLinkKind::kRlogin;
    a.user = rest.substr(0, at);
    if (!takesUser || !ValidUser(a.user)) return false;
    rest = rest.substr(at + 1);
  }
  if (!ParseHostPort(rest, false, &a)) return false;
  if (a.port == 0) return false;  // raw has no port of its own
  *address = a;
  return true;
}

std::string LineAddressDescribe(const LineAddress& a) {
  // Indexed by the kind's number, so the names must stay in the order of LineLinkKind.
  static const char* const kNames[] = {"telnet", "ssh", "rlogin", "raw"};
  std::string text = kNames[static_cast<int>(a.kind)];
  text += ' ';
  if (!a.user.empty()) text += a.user + "@";
  // Only an IPv6 host contains a colon. The brackets keep its colons apart from the one before the
  // port, as in "ssh sysop@[a::b]:22".
  bool v6 = a.host.find(':') != std::string::npos;
  text += v6 ? "[" + a.host + "]" : a.host;
  text += ":" + std::to_string(a.port);
  return text;
}

}  // namespace vt
