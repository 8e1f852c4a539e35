// Get message against a host played byte for byte: what each prompt inside a message
// makes the program answer, and what lands in "MSG.$$$" (each line as it came: the LF
// after a CR begins the next line, and a prompt line takes the LF before its frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "messages/MessageReadCapture.h"
#include "messages/QuickScan.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "support/PlayedHost.h"
#include "support/ProgramReset.h"
#include "support/TempDir.h"

namespace {

const std::string kHeader =
    "\x01MSG01-15-95 09:30\r\n1 of 4\r\nALL\r\nNone\r\nSYSOP\r\nNo\r\nHi\r\nPublic\r\n";

struct Transcript {
  const char* name;
  // What the host sends after each CR it receives (the first CR completes the command:
  // its answer starts with the echoed line, dropped).
  std::vector<std::string> replies;
  bool got;
  std::string file;        // the capture file's bytes
  size_t carriageReturns;  // every CR the program sent
  const char* conference;
};

const Transcript kTranscripts[] = {
    {"one CR for each of two more questions",
     {"\r\n\x01TXT397\x02Support\r\n" + kHeader + "one\r\n\x01TXT196\x02", "two\r\n\x01TXT196\x02",
      "three\r\n\x01TXT197\x02"},
     true,
     "\n" + kHeader + "one\rtwo\rthree\r",
     3,
     "Support"},
    {"the read command answered with the number question",
     {"\r\n\x01TXT584\x03"
      "1-4\x02"},
     false,
     "",
     1,
     ""},
    {"no such message", {"\r\n\x01TXT425\x02"}, false, "", 1, ""},
    // What came before 18 is no message: the file starts again after the dropped line.
    {"a restart",
     {"\r\nnoise\r\n\x01TXT18\x02", "dropped\r\n" + kHeader + "text\r\n\x01TXT612\x02"},
     true,
     "\n" + kHeader + "text\r",
     2,
     ""},
    {"a line to skip and a pause",
     {"\r\n" + kHeader + "\x01TXT78\x02skipped\r\nkept\r\n\x01TXT418\x02",
      "more\r\n\x01TXT197\x02"},
     true,
     "\n" + kHeader + "kept\rmore\r",
     2,
     ""},
};

class MessageCaptureWire : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramReset(TestTime::AutoAdvance, 1000);
    std::strcpy(Config.workDir, "");
    pair_ = vt::MemoryLinePair::Create();
    pair_.far->SetDcd(true);
    pair_.far->SetCts(true);
    vt::LineUseDevice(pair_.device);
    Config.useCtsRts = 1;
    SerialOpen(4, 0x3F8, 9600, 8);
    for (int i = 0; i < 500 && !SerialCarrier(); ++i) vt::ClockSleepRealMillis(1);
    ASSERT_TRUE(SerialCarrier());
  }
  void TearDown() override {
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }
  vt::MemoryLinePair pair_;
  TempDir dir_;
};

TEST_F(MessageCaptureWire, PromptsInsideAMessage) {
  for (const Transcript& t : kTranscripts) {
    PlayedHost host(pair_.far);
    size_t answered = 0;
    host.Start([&](const std::string& all, size_t) -> std::string {
      const size_t crs = static_cast<size_t>(std::count(all.begin(), all.end(), '\r'));
      std::string out;
      while (answered < crs && answered < t.replies.size()) out += t.replies[answered++];
      return out;
    });
    const MessageCaptureResult r = MessageCaptureRun(kMessageFile);
    host.Stop();
    const std::string sent = host.Received();
    EXPECT_EQ(r.got, t.got) << t.name;
    EXPECT_FALSE(r.silent) << t.name;
    EXPECT_EQ(TempDir::Read(kMessageFile), t.file) << t.name;
    EXPECT_EQ(r.count, t.file.size()) << t.name;
    EXPECT_EQ(static_cast<size_t>(std::count(sent.begin(), sent.end(), '\r')), t.carriageReturns)
        << t.name;
    EXPECT_EQ(r.conference, t.conference) << t.name;
  }
}

// The host's answer to each CR, in turn.
void PlayReplies(PlayedHost& host, std::vector<std::string> replies) {
  auto answered = std::make_shared<size_t>(0);
  host.Start([answered, replies](const std::string& all, size_t) -> std::string {
    const size_t crs = static_cast<size_t>(std::count(all.begin(), all.end(), '\r'));
    std::string out;
    while (*answered < crs && *answered < replies.size()) out += replies[(*answered)++];
    return out;
  });
}

TEST_F(MessageCaptureWire, QuickScanNamesTheConferenceAndEndsAt584) {
  PlayedHost host(pair_.far);
  PlayReplies(host, {"\r\n\x01TXT397\x02MAIN\r\n    1  SYSOP\r\n\x01TXT584\x03"
                     "1-4\x02"});
  const uint16_t n = QuickScanCapture(kMessageFile);
  host.Stop();
  EXPECT_EQ(TempDir::Read(kMessageFile), "Scanning: MAIN\r\n    1  SYSOP\r");
  EXPECT_EQ(n, 29);

  PlayedHost empty(pair_.far);
  PlayReplies(empty, {"\r\n\x01TXT584\x02"});
  EXPECT_EQ(QuickScanCapture(kMessageFile), 0);
  empty.Stop();
  EXPECT_EQ(TempDir::Read(kMessageFile), "");
}

TEST_F(MessageCaptureWire, QuickScanKeepsAtMost65534Bytes) {
  // 936 lines of 70 bytes (the first 71: it begins with the LF after the echo) are 65,521
  // bytes; a line of 13 fills the listing to 65,534 exactly. The next would pass it, so
  // it is dropped, and so is the one-byte line after it.
  std::string listing = "\r\n";
  for (int i = 0; i < 936; ++i) listing += std::string(69, 'a' + i % 26) + "\r";
  listing += "abcdefghijkl\rx\r\r\x01TXT584\x02";
  PlayedHost host(pair_.far);
  PlayReplies(host, {listing});
  const uint16_t n = QuickScanCapture(kMessageFile);
  host.Stop();
  EXPECT_EQ(n, kQuickScanLimit);
  const std::string file = TempDir::Read(kMessageFile);
  EXPECT_EQ(file.size(), kQuickScanLimit);
  EXPECT_EQ(file.substr(file.size() - 13), "abcdefghijkl\r");
}

}  // namespace
