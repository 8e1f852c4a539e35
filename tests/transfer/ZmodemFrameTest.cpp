// The Zmodem wire format: CRCs, escaping, headers and subpackets, and the reader's
// handling of damage and cancels.
#include <gtest/gtest.h>

#include "transfer/ZmodemFrame.h"

using namespace zmodem;

namespace {

// Feed() returns how many bytes it took, which may be fewer than offered, so the rest is offered
// again until all are used. The reader belongs to the caller and keeps its state, so a sequence
// can be spread over several calls.
std::vector<ReadEvent> ReadAll(const std::vector<uint8_t>& bytes, FrameReader& reader) {
  std::vector<ReadEvent> events;
  size_t at = 0;
  while (at < bytes.size()) at += reader.Feed(bytes.data() + at, bytes.size() - at, events);
  return events;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(ZmodemFrameTest, CrcsMatchTheirCheckValues) {
  const std::vector<uint8_t> check = Bytes("123456789");
  // 0x31C3 and 0xCBF43926 are the published check values of these two CRCs for the digits 1 to 9,
  // so the test does not depend on the code's own encoder.
  EXPECT_EQ(Crc16(0, check.data(), check.size()), 0x31C3);
  EXPECT_EQ(Crc32(0, check.data(), check.size()), 0xCBF43926u);
}

TEST(ZmodemFrameTest, HexHeadersAreTheOnesHostsSend) {
  Escaper esc;
  std::vector<uint8_t> out;
  EncodeHeader(Header::At(ZRQINIT, 0), esc, out);
  // After the letter B come 14 hex digits: two for the type, eight for the position and four for
  // the CRC. The literal is split because "\x18B" would be read as one longer hex escape.
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "**\x18"
            "B00000000000000\r\x8a\x11");
  out.clear();
  // ZACK and ZFIN carry no XON after them.
  EncodeHeader(Header::At(ZFIN, 0), esc, out);
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "**\x18"
            "B0800000000022d\r\x8a");
}

TEST(ZmodemFrameTest, EscapesWhatALinkMightEat) {
  // An escaped byte is sent as 0x18 followed by the byte XOR 0x40, so 0x11 becomes 0x18 'Q'. A
  // carriage return is escaped only after '@', with or without the high bit: "a\r" passes as it
  // is, while "@\r" becomes "@\x18M".
  struct Case {
    std::string in;
    bool controls;
    std::string out;
  } cases[] = {
      {"\x18\x10\x11\x13", false, "\x18X\x18P\x18Q\x18S"},
      {"\x90\x91\x93\x98", false, "\x18\xd0\x18\xd1\x18\xd3\x18\xd8"},
      {"a\r@\r\xc0\x8d", false, "a\r@\x18M\xc0\x18\xcd"},
      {"\x01\x7f\xff", false, "\x01\x7f\xff"},
      {"\x01\x1f\x81 ", true,
       "\x18"
       "A\x18_\x18\xc1 "},
  };
  for (const Case& c : cases) {
    // Each case needs a new Escaper, since the treatment of a carriage return depends on the byte
    // before it.
    Escaper esc;
    esc.escapeControls = c.controls;
    std::vector<uint8_t> out;
    esc.Put(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.out) << c.in;
  }
}

TEST(ZmodemFrameTest, HeadersAndSubpacketsComeBackAsSent) {
  // All 256 byte values go through, so each one that needs escaping is met in every format.
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  for (HeaderFormat format : {HeaderFormat::Hex, HeaderFormat::Bin16, HeaderFormat::Bin32}) {
    for (bool controls : {false, true}) {
      Escaper esc;
      esc.escapeControls = controls;
      std::vector<uint8_t> wire;
      // The four bytes of this position, 0x98, 0x18, 0x13 and 0x11, all need escaping, which tests
      // the header as well as the data.
      EncodeHeader(Header::At(ZDATA, 0x98181311u, format), esc, wire);
      // The CRC of a subpacket has the width its header announced: 32 bits after Bin32, otherwise
      // 16.
      const bool wide = format == HeaderFormat::Bin32;
      const std::vector<uint8_t> data = Bytes(every + every);
      EncodeSubpacket(data.data(), data.size(), ZCRCG, wide, esc, wire);
      // A subpacket without data is valid and must still be reported with its end mark.
      EncodeSubpacket(data.data(), 0, ZCRCQ, wide, esc, wire);
      EncodeSubpacket(data.data(), 5, ZCRCE, wide, esc, wire);
      EncodeHeader(Header::At(ZEOF, 517, format), esc, wire);
      FrameReader reader;
      const std::vector<ReadEvent> ev = ReadAll(wire, reader);
      ASSERT_EQ(ev.size(), 5u);
      EXPECT_EQ(ev[0].kind, ReadEvent::GotHeader);
      EXPECT_EQ(ev[0].header.type, ZDATA);
      EXPECT_EQ(ev[0].header.Position(), 0x98181311u);
      EXPECT_EQ(ev[1].kind, ReadEvent::GotSubpacket);
      EXPECT_EQ(ev[1].data, data);
      EXPECT_EQ(ev[1].end, ZCRCG);
      EXPECT_TRUE(ev[2].data.empty());
      EXPECT_EQ(ev[2].end, ZCRCQ);
      EXPECT_EQ(ev[3].data.size(), 5u);
      EXPECT_EQ(ev[3].end, ZCRCE);
      EXPECT_EQ(ev[4].header.type, ZEOF);
      EXPECT_EQ(ev[4].header.Position(), 517u);
    }
  }
}

TEST(ZmodemFrameTest, DamageIsReportedAndTheReaderHuntsOn) {
  Escaper esc;
  std::vector<uint8_t> good;
  EncodeHeader(Header::At(ZDATA, 0, HeaderFormat::Bin32), esc, good);
  const std::vector<uint8_t> data = Bytes(std::string(100, 'x'));
  EncodeSubpacket(data.data(), data.size(), ZCRCW, true, esc, good);
  // Sixty bytes from the end falls among the 100 'x' bytes, since the end mark and the CRC take
  // far fewer than that.
  const size_t dataAt = good.size() - 60;

  struct Case {
    const char* what;
    size_t at;
    // The bits to invert at that place. Zero means that a false escape sequence is inserted
    // instead.
    uint8_t flip;
    ReadEvent::Kind want;
  } cases[] = {
      {"header bit", 5, 0x01, ReadEvent::BadHeader},
      {"data bit", dataAt, 0x04, ReadEvent::BadSubpacket},
      {"a bad escape", dataAt, 0, ReadEvent::BadSubpacket},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> wire = good;
    if (c.flip) {
      wire[c.at] ^= c.flip;
    } else {
      wire.insert(wire.begin() + static_cast<ptrdiff_t>(c.at), {kDle, 0x05});
    }
    // A good header after the damage is still found.
    EncodeHeader(Header::At(ZEOF, 100), esc, wire);
    FrameReader reader;
    const std::vector<ReadEvent> ev = ReadAll(wire, reader);
    // Damage may cause further events in between, so only a minimum is required. The wanted kind
    // may come anywhere, but the good header must come last.
    ASSERT_GE(ev.size(), 2u) << c.what;
    bool sawWant = false;
    for (const ReadEvent& e : ev) sawWant = sawWant || e.kind == c.want;
    EXPECT_TRUE(sawWant) << c.what;
    EXPECT_EQ(ev.back().kind, ReadEvent::GotHeader) << c.what;
    EXPECT_EQ(ev.back().header.type, ZEOF) << c.what;
  }
}

TEST(ZmodemFrameTest, OverlongSubpacketsAndFiveCansEndTheFrame) {
  Escaper esc;
  std::vector<uint8_t> wire;
  EncodeHeader(Header::At(ZDATA, 0, HeaderFormat::Bin16), esc, wire);
  // One byte more than a subpacket may hold, with no end mark. The reader has to give up on its
  // own.
  wire.insert(wire.end(), kMaxSubpacket + 1, 'z');
  FrameReader reader;
  std::vector<ReadEvent> ev = ReadAll(wire, reader);
  // The header and a single report: the overflow ends the frame and is not reported again.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].kind, ReadEvent::BadSubpacket);

  // Four CANs are an escape and noise; the fifth cancels.
  ev = ReadAll(Bytes("ab\x18\x18\x18\x18"), reader);
  EXPECT_TRUE(ev.empty());
  // The same reader is used, so the four CANs of the call before still count and this one makes
  // five.
  ev = ReadAll(Bytes("\x18"), reader);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, ReadEvent::Cancelled);
}

}  // namespace
