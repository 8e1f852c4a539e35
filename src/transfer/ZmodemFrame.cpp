/*
 * Turns headers and data subpackets into line bytes and back, with escaping and checksums. The
 * Encode functions append to a buffer through an Escaper, whose memory of the last byte carries
 * over from one call to the next. On the way in, FrameReader takes one byte at a time through a
 * state machine: it hunts for a header, checks it, then collects subpackets if that header type
 * carries data. Results and failures come out as events, and bytes outside frames are kept as
 * noise. After a failure the reader goes back to hunting.
 */
#include "transfer/ZmodemFrame.h"

#include <zlib.h>

#include <array>

namespace zmodem {

namespace {

// Built at compile time, high bit first. Entry 1 starts as 0x0100, reaches 0x8000 after seven
// shifts, and the eighth drops that bit and leaves 0x1021.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    table[static_cast<size_t>(i)] = crc;
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decides whether the reader expects subpackets after a header or goes straight back to hunting.
bool CarriesData(uint8_t type) {
  return type == ZFILE || type == ZDATA || type == ZSINIT || type == ZCOMMAND;
}

// The mask makes the forms with the high bit set, 0x91 and 0x93, count as well.
bool IsFlowControl(uint8_t c) {
  return (c & 0x7F) == kXon || (c & 0x7F) == kXoff;
}

// Line ends and XON around hex headers: not noise worth counting.
bool IsFiller(uint8_t c) {
  return (c & 0x7F) == '\r' || (c & 0x7F) == '\n' || (c & 0x7F) == kXon;
}

// The byte a ZDLE escape stands for, -1 when it stands for none.
int Unescaped(uint8_t c) {
  if (c == 'l') return 0x7F;
  if (c == 'm') return 0xFF;
  // Holds for 0x40 to 0x5F and 0xC0 to 0xDF, the results of flipping bit 6 of a control byte: 0x50
  // gives 0x10 back.
  if ((c & 0x60) == 0x40) return c ^ 0x40;
  return -1;
}

// Low byte first, unlike the 16-bit checksum, which goes high byte first.
void PutCrc32(uint32_t crc, Escaper& escaper, std::vector<uint8_t>& out) {
  for (int i = 0; i < 4; ++i) escaper.Put(static_cast<uint8_t>(crc >> (8 * i)), out);
}

}  // namespace

// Can be continued by passing the last result in again. Run over data followed by its own
// checksum, high byte first, it gives 0, which the reader uses as its test.
uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ bytes[i]) & 0xFF]);
  }
  return crc;
}

// zlib does the inversions at start and end itself, so a first call passes 0 and later calls chain
// on the result.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t length) {
  return static_cast<uint32_t>(crc32(crc, bytes, static_cast<uInt>(length)));
}

uint32_t Header::Position() const {
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
         static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

// The position goes low byte first, as Position reads it: 0x00012345 is stored as 45 23 01 00.
Header Header::At(uint8_t type, uint32_t position, HeaderFormat format) {
  Header h;
  h.format = format;
  h.type = type;
  for (int i = 0; i < 4; ++i) h.data[i] = static_cast<uint8_t>(position >> (8 * i));
  return h;
}

// Flags fill the four bytes from the far end: f0 is in data[3], where a position has its highest
// byte.
Header Header::Flags(uint8_t type, uint8_t f0, uint8_t f1, HeaderFormat format) {
  Header h;
  h.format = format;
  h.type = type;
  h.data[3] = f0;
  h.data[2] = f1;
  return h;
}

bool Escaper::Needs(uint8_t c) const {
  switch (c) {
    case kDle:
    case 0x98:
    case 0x10:
    case 0x90:
    case kXon:
    case 0x91:
    case kXoff:
    case 0x93:
      return true;
    case '\r':
    case 0x8D:
      // CR is escaped only right after '@', with or without its high bit, unless all controls are
      // escaped.
      return (last_ & 0x7F) == '@' || escapeControls;
    default:
      // Both bits clear means 0x00 to 0x1F or 0x80 to 0x9F.
      return escapeControls && (c & 0x60) == 0;
  }
}

void Escaper::Put(uint8_t c, std::vector<uint8_t>& out) {
  if (Needs(c)) {
    out.push_back(kDle);
    c ^= 0x40;
  }
  out.push_back(c);
  // Remembers the byte as it went out, after the flip, since Needs judges what stands on the line.
  last_ = c;
}

void Escaper::Put(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out) {
  // Written through a pointer into room for the worst case: this loop carries every byte
  // a sender sends.
  const size_t start = out.size();
  // Every byte may need two: 1,024 bytes get room for 2,048, and with 10 escapes the last resize
  // cuts that to 1,034. The pointer is taken after this resize, which may move the buffer.
  out.resize(start + 2 * length);
  uint8_t* p = out.data() + start;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = bytes[i];
    // Bytes with bit 5 or 6 set need no escape, bar CR after '@' (0x0D has neither).
    if ((c & 0x60) != 0) {
      *p++ = c;
      last_ = c;
      continue;
    }
    if (Needs(c)) {
      *p++ = kDle;
      c ^= 0x40;
    }
    *p++ = c;
    last_ = c;
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

void EncodeHeader(const Header& header, Escaper& escaper, std::vector<uint8_t>& out) {
  uint8_t body[5] = {header.type, header.data[0], header.data[1], header.data[2], header.data[3]};
  if (header.format == HeaderFormat::Hex) {
    const uint16_t crc = Crc16(0, body, 5);
    const uint8_t all[7] = {body[0],
                            body[1],
                            body[2],
                            body[3],
                            body[4],
                            static_cast<uint8_t>(crc >> 8),
                            static_cast<uint8_t>(crc)};
    // Hex digits need no escaping, so this form bypasses the escaper.
    out.insert(out.end(), {kPad, kPad, kDle, kHex});
    for (uint8_t b : all) {
      out.push_back(static_cast<uint8_t>(kHexDigits[b >> 4]));
      out.push_back(static_cast<uint8_t>(kHexDigits[b & 15]));
    }
    out.insert(out.end(), {'\r', 0x8A});
    if (header.type != ZACK && header.type != ZFIN) out.push_back(kXon);
    return;
  }
  const bool wide = header.format == HeaderFormat::Bin32;
  // The lead-in goes out raw because the reader looks for it raw; only the body and checksum are
  // escaped. The format byte tells the reader whether 2 or 4 checksum bytes follow.
  out.insert(out.end(), {kPad, kDle, wide ? kBin32 : kBin16});
  escaper.Put(body, 5, out);
  if (wide) {
    PutCrc32(Crc32(0, body, 5), escaper, out);
  } else {
    const uint16_t crc = Crc16(0, body, 5);
    escaper.Put(static_cast<uint8_t>(crc >> 8), out);
    escaper.Put(static_cast<uint8_t>(crc), out);
  }
}

// `crc32` must match the header before it: the reader expects 4 checksum bytes only after a Bin32
// header. Data longer than kMaxSubpacket is refused there.
void EncodeSubpacket(const uint8_t* data, size_t length, SubpacketEnd end, bool crc32,
                     Escaper& escaper, std::vector<uint8_t>& out) {
  escaper.Put(data, length, out);
  out.push_back(kDle);
  out.push_back(end);
  const uint8_t endByte = end;
  if (crc32) {
    // The checksum covers the end mark but not the kDle before it, so a damaged mark is noticed
    // too.
    PutCrc32(Crc32(Crc32(0, data, length), &endByte, 1), escaper, out);
  } else {
    const uint16_t crc = Crc16(Crc16(0, data, length), &endByte, 1);
    escaper.Put(static_cast<uint8_t>(crc >> 8), out);
    escaper.Put(static_cast<uint8_t>(crc), out);
  }
  if (end == ZCRCW) out.push_back(kXon);
}

// Stops right after the byte that made an event and returns how many were used. If a header ends
// at byte 20 of 100, the caller gets 20, acts on the event and feeds the other 80.
size_t FrameReader::Feed(const uint8_t* bytes, size_t length, std::vector<ReadEvent>& events) {
  const size_t before = events.size();
  for (size_t i = 0; i < length; ++i) {
    Byte(bytes[i], events);
    if (events.size() != before) return i + 1;
  }
  return length;
}

// Leaves cans_ alone on purpose: inside data the second kDle in a row already fails the subpacket,
// and the run must still be able to reach five.
void FrameReader::Hunt() {
  state_ = State::Hunt;
  raw_.clear();
  escaped_ = false;
  endAt_ = -1;
}

std::string FrameReader::TakeNoise() {
  std::string out;
  out.swap(noise_);
  return out;
}

void FrameReader::Fail(ReadEvent::Kind kind, std::vector<ReadEvent>& events) {
  // ZCRCE only fills the field; it has meaning in GotSubpacket events alone.
  ReadEvent ev{kind, {}, {}, ZCRCE};
  events.push_back(std::move(ev));
  Hunt();
}

void FrameReader::Byte(uint8_t c, std::vector<ReadEvent>& events) {
  // Counted in each state and across Feed calls. A valid frame cannot hold such a run, because a
  // kDle in its content is sent escaped.
  cans_ = c == kDle ? cans_ + 1 : 0;
  if (cans_ >= 5) {
    cans_ = 0;
    Hunt();
    events.push_back(ReadEvent{ReadEvent::Cancelled, {}, {}, ZCRCE});
    return;
  }
  switch (state_) {
    case State::Hunt:
      if (c == kPad) {
        state_ = State::Pad;
        return;
      }
      break;
    case State::Pad:
      if (c == kPad) return;
      if (c == kDle) {
        state_ = State::Dle;
        return;
      }
      state_ = State::Hunt;
      break;
    case State::Dle:
      if (c == kHex || c == kBin16 || c == kBin32) {
        format_ = c == kHex     ? HeaderFormat::Hex
                  : c == kBin16 ? HeaderFormat::Bin16
                                : HeaderFormat::Bin32;
        state_ = State::Header;
        raw_.clear();
        hexHigh_ = -1;
        escaped_ = false;
        return;
      }
      // A pad here may begin a new header, so it is not thrown away.
      state_ = c == kPad ? State::Pad : State::Hunt;
      if (c == kPad || c == kDle) return;
      break;
    case State::Header:
      HeaderByte(c, events);
      return;
    case State::HexEnd:
      // A hex header's CR LF stand before its data.
      if (IsFiller(c) && lineEnd_++ < 3) return;
      // The first byte that is no filler, or a fourth filler, already belongs to the data and is
      // handed on.
      state_ = State::Data;
      DataByte(c, events);
      return;
    case State::Data:
      DataByte(c, events);
      return;
  }
  if (!IsFiller(c)) ++noiseCount;
  // The text is capped at 4096 bytes, while noiseCount goes on counting.
  if (noise_.size() < 4096) noise_.push_back(static_cast<char>(c));
}

void FrameReader::HeaderByte(uint8_t c, std::vector<ReadEvent>& events) {
  if (format_ == HeaderFormat::Hex) {
    const int v = HexValue(c & 0x7F);
    if (v < 0) {
      Fail(ReadEvent::BadHeader, events);
      return;
    }
    if (hexHigh_ < 0) {
      hexHigh_ = v;
      return;
    }
    // Two digits make a byte: '1' waits in hexHigh_, then '2' completes 0x12. Seven bytes are the
    // type, four data bytes and the checksum.
    raw_.push_back(static_cast<uint8_t>(hexHigh_ << 4 | v));
    hexHigh_ = -1;
    if (raw_.size() == 7) EndHeader(events);
    return;
  }
  if (!escaped_ && c == kDle) {
    escaped_ = true;
    return;
  }
  if (escaped_) {
    escaped_ = false;
    const int plain = Unescaped(c);
    if (plain < 0) {
      Fail(ReadEvent::BadHeader, events);
      return;
    }
    c = static_cast<uint8_t>(plain);
  } else if (IsFlowControl(c)) {
    // The encoder escapes these bytes, so a bare one was put in by the line and is not content.
    return;
  }
  raw_.push_back(c);
  if (raw_.size() == (format_ == HeaderFormat::Bin32 ? 9u : 7u)) EndHeader(events);
}

void FrameReader::EndHeader(std::vector<ReadEvent>& events) {
  bool ok;
  if (format_ == HeaderFormat::Bin32) {
    const uint32_t got = static_cast<uint32_t>(raw_[5]) | static_cast<uint32_t>(raw_[6]) << 8 |
                         static_cast<uint32_t>(raw_[7]) << 16 |
                         static_cast<uint32_t>(raw_[8]) << 24;
    ok = Crc32(0, raw_.data(), 5) == got;
  } else {
    ok = Crc16(0, raw_.data(), 7) == 0;
  }
  if (!ok) {
    Fail(ReadEvent::BadHeader, events);
    return;
  }
  ReadEvent ev{ReadEvent::GotHeader, {}, {}, ZCRCE};
  ev.header.format = format_;
  ev.header.type = raw_[0];
  for (int i = 0; i < 4; ++i) ev.header.data[i] = raw_[static_cast<size_t>(i) + 1];
  // Hunt clears raw_ and sets the state, so the header is copied out before it and the data state
  // is chosen after it.
  Hunt();
  if (CarriesData(ev.header.type)) {
    state_ = format_ == HeaderFormat::Hex ? State::HexEnd : State::Data;
    lineEnd_ = 0;
    dataCrc32_ = format_ == HeaderFormat::Bin32;
  }
  events.push_back(std::move(ev));
}

void FrameReader::DataByte(uint8_t c, std::vector<ReadEvent>& events) {
  if (!escaped_ && c == kDle) {
    escaped_ = true;
    return;
  }
  if (escaped_) {
    escaped_ = false;
    if (c >= ZCRCE && c <= ZCRCW && endAt_ < 0) {
      // The mark stays in raw_ at this index, with the data before it and the checksum after it. A
      // second mark is not accepted and fails as a bad escape.
      endAt_ = static_cast<int>(raw_.size());
    } else {
      const int plain = Unescaped(c);
      if (plain < 0) {
        Fail(ReadEvent::BadSubpacket, events);
        return;
      }
      c = static_cast<uint8_t>(plain);
    }
  } else if (IsFlowControl(c)) {
    return;
  }
  raw_.push_back(c);
  if (endAt_ < 0) {
    if (raw_.size() > kMaxSubpacket) Fail(ReadEvent::BadSubpacket, events);
    return;
  }
  // 1,024 data bytes end at 1,024 + 1 + 4 = 1,029 with the long checksum, or at 1,027 with the
  // short one.
  if (raw_.size() == static_cast<size_t>(endAt_) + 1 + (dataCrc32_ ? 4 : 2)) {
    EndSubpacket(events);
  }
}

void FrameReader::EndSubpacket(std::vector<ReadEvent>& events) {
  const size_t n = static_cast<size_t>(endAt_);
  bool ok;
  if (dataCrc32_) {
    const uint8_t* p = raw_.data() + n + 1;
    const uint32_t got = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    ok = Crc32(0, raw_.data(), n + 1) == got;
  } else {
    ok = Crc16(0, raw_.data(), raw_.size()) == 0;
  }
  if (!ok) {
    Fail(ReadEvent::BadSubpacket, events);
    return;
  }
  ReadEvent ev{ReadEvent::GotSubpacket, {}, {}, static_cast<SubpacketEnd>(raw_[n])};
  ev.data.assign(raw_.begin(), raw_.begin() + static_cast<ptrdiff_t>(n));
  // After the other end marks the state remains Data, and the next subpacket follows without a
  // header, under the same checksum kind.
  const bool frameEnds = ev.end == ZCRCE || ev.end == ZCRCW;
  raw_.clear();
  endAt_ = -1;
  if (frameEnds) Hunt();
  events.push_back(std::move(ev));
}

}  // namespace zmodem
