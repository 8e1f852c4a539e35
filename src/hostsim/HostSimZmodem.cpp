// The host's Zmodem wire: its own CRC-32, escaping, headers and subpackets, and a parser
// working on the buffer of what the caller sent.
#include <cstring>

#include "hostsim/HostSimZmodem.h"

namespace hostsim {
namespace {

// The same byte value is CAN, so Take counts it towards a cancel while the parsers read it as the
// escape lead.
constexpr char kZdle = 0x18;

// Bitwise, low bit first, starting from all ones and inverted at the end; Le32 then puts the
// result on the wire low byte first.
uint32_t Crc32(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Starts from 0, so running it over a body followed by its CRC, high byte first, gives 0;
// NextHeader and NextSubpacket check that way.
uint16_t Crc16(const std::string& s) {
  return YmodemCrc(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The argument goes low byte first: 0x01020304 becomes 04 03 02 01, so its top byte is body[4],
// which NextHeader reports as f0.
std::string Header5(uint8_t type, uint32_t arg) {
  std::string h(1, char(type));
  for (int i = 0; i < 4; ++i) h += char((arg >> (8 * i)) & 0xFF);
  return h;
}

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ZmodemHostWire::Escaped(const std::string& raw) const {
  std::string out;
  out.reserve(raw.size() + raw.size() / 16);
  for (unsigned char c : raw) {
    // Dropping the top bit makes 0x91 or 0x8D match like 0x11 or 0x0D. The XOR is its own inverse:
    // 0x18 goes out as ZDLE 0x58 and comes back by the same step.
    const unsigned char low = c & 0x7F;
    if (low == 0x18 || low == 0x10 || low == 0x11 || low == 0x13 || low == 0x0D) {
      out += kZdle;
      out += char(c ^ 0x40);
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string ZmodemHostWire::Hex(uint8_t type, uint32_t arg) const {
  std::string body = Header5(type, arg);
  const uint16_t crc = Crc16(body);
  body += char(crc >> 8);
  body += char(crc & 0xFF);
  static const char digits[] = "0123456789abcdef";
  std::string out =
      "**\x18"
      "B";
  for (unsigned char c : body) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  out += "\r\x8a";
  if (type != kZack && type != kZfin) out += '\x11';
  return out;
}

std::string ZmodemHostWire::Bin(uint8_t type, uint32_t arg) const {
  std::string body = Header5(type, arg);
  if (wide)
    return std::string(
               "*\x18"
               "C") +
           Escaped(body + Le32(Crc32(body)));
  const uint16_t crc = Crc16(body);
  return std::string(
             "*\x18"
             "A") +
         Escaped(body + char(crc >> 8) + char(crc & 0xFF));
}

// The CRC covers the unescaped data plus the end byte, though on the wire a ZDLE stands between
// them. The end byte itself must stay unescaped, or the receiver would not see an end.
std::string ZmodemHostWire::Sub(const std::string& data, uint8_t end) const {
  const std::string checked = data + char(end);
  std::string tail;
  if (wide) {
    tail = Le32(Crc32(checked));
  } else {
    const uint16_t crc = Crc16(checked);
    tail = std::string(1, char(crc >> 8)) + char(crc & 0xFF);
  }
  return Escaped(data) + kZdle + char(end) + Escaped(tail) + (end == 'k' ? "\x11" : "");
}

void ZmodemHostWire::Take(const uint8_t* bytes, size_t n) {
  // The run carries over between calls, and any other byte resets it until it reaches five; from
  // then on the cancel sticks.
  for (size_t i = 0; i < n; ++i) cans_ = bytes[i] == 0x18 ? cans_ + 1 : (cans_ >= 5 ? cans_ : 0);
  in_.append(reinterpret_cast<const char*>(bytes), n);
}

// Every return for lack of bytes inside a header leaves at_ alone, so the next call parses that
// header again from its start.
bool ZmodemHostWire::NextHeader(ZmodemHostFrame* frame) {
  for (;;) {
    const size_t z = in_.find(kZdle, at_);
    if (z == std::string::npos || z + 1 >= in_.size()) {
      // Keep a last '*' and ZDLE for the next bytes.
      at_ = in_.size() > 2 ? in_.size() - 2 : 0;
      // Only bytes already passed are dropped, and only in large pieces; at_ indexes in_, so both
      // must change together.
      if (at_ > 65536) {
        in_.erase(0, at_);
        at_ = 0;
      }
      return false;
    }
    const char kind = in_[z + 1];
    if (z == 0 || in_[z - 1] != '*' || (kind != 'A' && kind != 'B' && kind != 'C')) {
      at_ = z + 1;
      continue;
    }
    std::string body;
    size_t p = z + 2;
    // Five header bytes plus a CRC of four or two.
    const size_t want = kind == 'C' ? 9 : 7;
    if (kind == 'B') {
      while (body.size() < 7 && p + 1 < in_.size()) {
        const int hi = HexDigit(in_[p]), lo = HexDigit(in_[p + 1]);
        if (hi < 0 || lo < 0) break;
        body += char(hi << 4 | lo);
        p += 2;
      }
      if (body.size() < 7 && p + 1 >= in_.size()) return false;
    } else {
      while (body.size() < want && p < in_.size()) {
        char c = in_[p++];
        if (c == kZdle) {
          if (p >= in_.size()) return false;
          c = char(in_[p++] ^ 0x40);
        }
        body += c;
      }
      if (body.size() < want) return false;
    }
    at_ = p;
    *frame = {};
    // A non-hex digit cuts the body short; the frame is then reported as bad, with type and arg
    // left at 0.
    frame->bad = body.size() < want;
    if (!frame->bad) {
      const std::string five = body.substr(0, 5);
      if (kind == 'C') {
        frame->bad = Le32(Crc32(five)) != body.substr(5, 4);
      } else {
        frame->bad = Crc16(body) != 0;
      }
      frame->type = uint8_t(body[0]);
      for (int i = 0; i < 4; ++i) frame->arg |= uint32_t(uint8_t(body[1 + i])) << (8 * i);
      frame->f0 = uint8_t(body[4]);
    }
    // The last header decides the CRC width of the subpackets after it.
    subWide_ = kind == 'C';
    return true;
  }
}

// Works on a local position, so running out of bytes loses nothing: the next call decodes the
// subpacket again from at_.
int ZmodemHostWire::NextSubpacket(std::string* data, uint8_t* end) {
  std::string raw;
  size_t p = at_;
  int endAt = -1;
  const size_t tail = subWide_ ? 4 : 2;
  // With 3 data bytes and a CRC-32, endAt is 3 and the loop runs until raw holds 3 + 1 + 4 = 8
  // bytes.
  while (endAt < 0 || raw.size() < size_t(endAt) + 1 + tail) {
    if (p >= in_.size()) return 0;
    char c = in_[p++];
    // Bare XON and XOFF are flow control; as data they arrive escaped.
    if (c == 0x11 || c == 0x13 || c == char(0x91) || c == char(0x93)) continue;
    if (c == kZdle) {
      if (p >= in_.size()) return 0;
      const char e = in_[p++];
      if (e >= 'h' && e <= 'k' && endAt < 0) {
        endAt = int(raw.size());
        c = e;
      } else if (e == 'l' || e == 'm') {
        // These two escapes stand for bytes the XOR rule cannot give.
        c = e == 'l' ? char(0x7F) : char(0xFF);
      } else if ((e & 0x60) == 0x40) {
        c = char(e ^ 0x40);
      } else {
        at_ = p;
        return -1;
      }
    }
    raw += c;
    if (endAt < 0 && raw.size() > 8192) {
      at_ = p;
      return -1;
    }
  }
  at_ = p;
  const std::string checked = raw.substr(0, size_t(endAt) + 1);
  const bool ok =
      subWide_ ? Le32(Crc32(checked)) == raw.substr(size_t(endAt) + 1) : Crc16(raw) == 0;
  // at_ is already past the damaged subpacket, and the caller's data and end are untouched.
  if (!ok) return -1;
  *data = raw.substr(0, size_t(endAt));
  *end = uint8_t(raw[size_t(endAt)]);
  return 1;
}

}  // namespace hostsim
