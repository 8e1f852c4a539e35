/*
 * Checks the building blocks of the transfer protocols with fixed inputs and known answers, with
 * no line and no engine running. BlockCheck is tested by itself first and then serves to judge the
 * header and data frames, so an error in it shows up in those tests too. The frame builders write
 * into a buffer the test owns, while the name, size, count and figure functions are driven by
 * tables whose rows pair an input with its expected result. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>
#include <climits>

#include <cstring>

#include "support/YmodemPeer.h"
#include "transfer/TransferProtocol.h"

// The characters 0x31 to 0x39 add up to 477, or 0x1DD, and the sum keeps only the low byte, 0xDD.
// With the CRC appended high byte first, the CRC over data and check together is 0; the frame
// tests below rely on this to check a frame without knowing its CRC.
TEST(BlockCheck, CrcIsXmodemAndZeroOverItsOwnBytes) {
  const uint8_t text[] = "123456789";
  EXPECT_EQ(BlockCheck(text, 9).crc, 0x31C3);
  EXPECT_EQ(BlockCheck(text, 9).sum, static_cast<uint8_t>(0xDD));
  uint8_t withCrc[11];
  std::memcpy(withCrc, text, 9);
  withCrc[9] = 0x31;
  withCrc[10] = 0xC3;
  EXPECT_EQ(BlockCheck(withCrc, 11).crc, 0);
}

// One row: a file's size and block size, then the number of blocks expected and the 1-based block
// at which 128-byte blocks take over, or -1 if the block size never changes.
struct CountCase {
  int64_t size;
  int blockSize;
  int32_t count;
  int32_t tail;
};

// 2500 bytes make two blocks of 1024 and leave 452 bytes, which take four blocks of 128: six in
// all, with the tail starting at block 3. A size that divides evenly has no tail, nor has a file
// already sent in 128-byte blocks. The last row would need about 2^52 blocks, so both results stop
// at INT32_MAX instead of wrapping.
TEST(CountBlocks, TailOf128ByteBlocks) {
  const CountCase cases[] = {{2500, 1024, 6, 3},
                             {2048, 1024, 2, -1},
                             {0, 1024, 0, -1},
                             {1, 1024, 1, 1},
                             {1025, 1024, 2, 2},
                             {300, 128, 3, -1},
                             {1024, 1024, 1, -1},
                             // Beyond 16 bits: 64 MiB and a byte, 8 MiB in 128-byte blocks.
                             {(64 << 20) + 1, 1024, 65537, 65537},
                             {8 << 20, 128, 65536, -1},
                             {(int64_t{1} << 62) + 1, 1024, INT32_MAX, INT32_MAX}};
  for (const CountCase& c : cases) {
    const BlockCountResult r = CountBlocks(c.size, c.blockSize);
    EXPECT_EQ(r.blockCount, c.count) << c.size;
    EXPECT_EQ(r.tailStartBlock, c.tail) << c.size;
  }
}

TEST(HeaderFrame, NameInLowerCaseSizeAndClosingHeader) {
  uint8_t frame[kHeaderFrameSize];
  BuildHeaderFrame("/home/up/FILE.ZIP", 12345, frame);
  // The length is given because the expected bytes contain a zero, at which a plain literal would
  // end.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 3), std::string("\x01\x00\xFF", 3));
  // The folder is dropped, and name and size each end in a zero byte: 8 + 1 + 5 + 1 = 15. The
  // literal is split for readability of the two fields.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame + 3), 15), std::string("file.zip\x00"
                                                                             "12345\x00",
                                                                             15));
  EXPECT_EQ(BlockCheck(frame + 3, 130).crc, 0);
  // A null name builds the header that closes a batch. Its payload is all zero, and so is the CRC
  // of it, hence 130 zero bytes after the three leading ones.
  BuildHeaderFrame(nullptr, 0, frame);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 133),
            std::string("\x01\x00\xFF", 3) + std::string(130, '\0'));
}

TEST(ReceivedName, RulesForNamesFromTheHost) {
  struct Case {
    std::string data;
    std::string name;
    bool tooLong;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT", false},
      {"abcdefgh.zip", "ABCDEFGH.ZIP", false},
      {"abcdefghi.zip", "", true},
      {"up/a.txt", "A.TXT", false},
      {"c:\\x.y", "X.Y", false},
      {"..", "", false},
      {".", "", false},
      {std::string("a\x01.txt"), "", false},
      {"dir/", "", false},
      {"../../etc", "ETC", false},
      // Blanks only, blanks around, bytes outside 0x20..0x7E.
      {"   ", "", false},
      {" a.txt ", "A.TXT", false},
      {"a b.txt", "A B.TXT", false},
      {std::string("caf\xE9.txt"), "", false},
      {std::string("a\x7F.txt"), "", false},
      // The path goes before the length is checked.
      {"sub/inner.bin", "INNER.BIN", false},
      {"a/very/long/path/to/x.bin", "X.BIN", false},
  };
  for (const Case& c : cases) {
    std::string data = c.data;
    // Zero padding fills the row out to a full 128-byte header payload, which also ends the name.
    data.resize(128, '\0');
    bool tooLong = false;
    EXPECT_EQ(ReceivedName(reinterpret_cast<const uint8_t*>(data.data()), 128, &tooLong), c.name)
        << c.data;
    EXPECT_EQ(tooLong, c.tooLong) << c.data;
  }
}

// The size is the decimal text after the name's zero byte, up to a blank, so later fields are
// ignored. Missing, negative or overflowing text gives -1, which keeps an unknown size distinct
// from a true 0.
TEST(ReceivedSize, SixtyFourBitsOrUnknown) {
  struct Case {
    const char* text;
    int64_t size;
  };
  const Case cases[] = {{"2500", 2500},
                        {"0", 0},
                        {"", -1},
                        {"-100", -1},
                        {"3000000000", 3000000000LL},
                        {"9223372036854775807", INT64_MAX},
                        {"99999999999999999999", -1},
                        {"2500 13014131223 100644", 2500}};
  for (const Case& c : cases) {
    std::string header = "a.b";
    header.push_back('\0');
    header += c.text;
    header.resize(128, '\0');
    EXPECT_EQ(ReceivedSize(reinterpret_cast<const uint8_t*>(header.data()), 128), c.size) << c.text;
  }
}

// The window's figures for a 183-byte file: in 128-byte blocks, and in one 1024-byte
// block whose padding passes the size. Nothing passes its whole.
TEST(TransferFigures, AgainstTheRealSizeAndBlockSize) {
  struct Case {
    int64_t done, size;
    int32_t number, count;
    int64_t ticks;
    TransferFigures want;
  };
  // 182 ticks are ten seconds, so 128 bytes give 12 cps, and the 55 bytes left take a little over
  // four seconds, shown as 0:05. In the second row 256 bytes are cut to 183 before the rate is
  // taken, giving 18 and not 25. Zero ticks must not be divided by, and an empty file counts as
  // 100%.
  const Case cases[] = {
      {128, 183, 1, 2, 182, {"1", "2", "128", "183", "12", "69%", "0:10", "0:05"}},
      {256, 183, 3, 2, 182, {"2", "2", "183", "183", "18", "100%", "0:10", "0:00"}},
      {1024, 183, 1, 1, 91, {"1", "1", "183", "183", "36", "100%", "0:05", "0:00"}},
      {0, 183, 0, 2, 0, {"0", "2", "0", "183", "0", "0%", "0:00", "(unknown)"}},
      {100,
       -1,
       1,
       0,
       182,
       {"1", "(unknown)", "100", "(unknown)", "10", "(unknown)", "0:10", "(unknown)"}},
      {0, 0, 0, 0, 18, {"0", "0", "0", "0", "0", "100%", "0:00", "0:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.size));
    const TransferFigures f = TransferFiguresFor(c.done, c.size, c.number, c.count, c.ticks);
    EXPECT_EQ(f.blockNumber, c.want.blockNumber);
    EXPECT_EQ(f.blockCount, c.want.blockCount);
    EXPECT_EQ(f.bytes, c.want.bytes);
    EXPECT_EQ(f.size, c.want.size);
    EXPECT_EQ(f.cps, c.want.cps);
    EXPECT_EQ(f.percent, c.want.percent);
    EXPECT_EQ(f.elapsed, c.want.elapsed);
    EXPECT_EQ(f.timeLeft, c.want.timeLeft);
  }
}

// The payload is already in place at packet + 3, and the builder adds the three leading bytes and
// the check: 3 + 1024 + 2 = 1029, and 132 with the one-byte sum.
TEST(DataFrame, SumAndCrcFrames) {
  uint8_t packet[kPacketSize] = {};
  std::memset(packet + 3, 'x', 1024);
  EXPECT_EQ(BuildDataFrame(packet, 1, 1024, CheckMode::Crc), 1029);
  EXPECT_EQ(packet[0], kXferStx);
  EXPECT_EQ(BlockCheck(packet + 3, 1026).crc, 0);
  EXPECT_EQ(BuildDataFrame(packet, 257, 128, CheckMode::Crc), 133);
  // The block number goes out as one byte, so 257 is sent as 1, followed by its complement 254.
  EXPECT_EQ(packet[1], 1);
  EXPECT_EQ(packet[2], 254);
  EXPECT_EQ(BuildDataFrame(packet, 2, 128, CheckMode::Sum), 132);
  EXPECT_EQ(packet[131], BlockCheck(packet + 3, 128).sum);
}
