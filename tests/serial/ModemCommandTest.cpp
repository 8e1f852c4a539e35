#include <mutex>

#include "SerialFixture.h"

namespace {

// A modem behind the memory line: echoes what it is sent and, once a command line
// ends with CR, sends its answer from the far end at once.
class AnsweringModem : public vt::LineDevice {
 public:
  AnsweringModem(vt::MemoryLinePair pair, std::string answer, bool echo = true,
                 bool isVirtual = false)
      : pair_(std::move(pair)), answer_(std::move(answer)), echo_(echo), virtual_(isVirtual) {}
  int Fd() const override { return pair_.device->Fd(); }
  size_t Read(uint8_t* dst, size_t n) override { return pair_.device->Read(dst, n); }
  size_t Write(const uint8_t* src, size_t n) override {
    std::string bytes(src, src + n);
    {
      std::lock_guard lock(mutex_);
      heard_ += bytes;
    }
    if (echo_) pair_.far->Write(bytes);
    if (bytes.find('\r') != std::string::npos) pair_.far->Write(answer_);
    return n;
  }
  void SetControl(bool dtr, bool rts) override { pair_.device->SetControl(dtr, rts); }
  vt::LineStatus Status() override { return pair_.device->Status(); }
  bool TakeBreak() override { return pair_.device->TakeBreak(); }
  void SetLine(const vt::LineSettings& s) override { pair_.device->SetLine(s); }
  std::string Describe() const override { return "answering modem"; }
  bool IsVirtual() const override { return virtual_; }
  std::string Heard() {
    std::lock_guard lock(mutex_);
    return heard_;
  }

 private:
  vt::MemoryLinePair pair_;
  std::string answer_;
  bool echo_;
  bool virtual_;
  std::mutex mutex_;
  std::string heard_;
};

class ModemCommandTest : public SerialTest {
 protected:
  void Answer(std::string answer, bool echo = true, bool isVirtual = false) {
    modem = std::make_shared<AnsweringModem>(pair, std::move(answer), echo, isVirtual);
    vt::LineUseDevice(modem);
    vt::ClockUseTestClock(50000);
    vt::ClockSetAutoAdvance(true);
    Open();
  }
  std::shared_ptr<AnsweringModem> modem;
};

TEST_F(ModemCommandTest, OkAnswerSucceeds) {
  Answer("\r\nOK\r\n");
  EXPECT_TRUE(ModemCommand("ATZ\r"));
  EXPECT_EQ(modem->Heard(), "ATZ\r");
}

// A real modem gets half a second to settle and 20 ms after each character (the clock
// moves by whole ticks: 5 characters are 100 ms, one tick more); a modem in software
// needs neither, and its answer comes with the clock unmoved.
TEST_F(ModemCommandTest, OnlyARealModemIsGivenTimeToSettleAndPaced) {
  for (bool isVirtual : {false, true}) {
    SCOPED_TRACE(isVirtual ? "virtual" : "real");
    Answer("\r\nOK\r\n", true, isVirtual);
    const uint64_t start = vt::ClockMonoTicks();
    EXPECT_TRUE(ModemCommand("ATZ\r"));
    EXPECT_EQ(modem->Heard(), "ATZ\r");
    const uint64_t took = vt::ClockMonoTicks() - start;
    if (isVirtual) {
      EXPECT_EQ(took, 0u);
    } else {
      EXPECT_GE(took, 9u + 1u);
    }
    SerialClose();
  }
}

TEST_F(ModemCommandTest, ErrorFailsWithoutWaitingForTheTimeOut) {
  Answer("\r\nERROR\r\n");
  uint64_t start = vt::ClockMonoTicks();
  EXPECT_FALSE(ModemCommand("ATQ9\r"));
  EXPECT_LT(vt::ClockMonoTicks() - start, 9u + 91u);
}

TEST_F(ModemCommandTest, SilenceFailsAfterFiveSeconds) {
  Answer("", false);
  uint64_t start = vt::ClockMonoTicks();
  EXPECT_FALSE(ModemCommand("ATZ\r"));
  EXPECT_GE(vt::ClockMonoTicks() - start, 9u + 91u);
}

TEST_F(ModemCommandTest, LongBannerBeforeOkStillSucceeds) {
  std::string banner;
  for (int i = 0; i < 12; ++i)
    banner += "Vantrel test modem, firmware line " + std::to_string(i) + "\r\n";
  ASSERT_GT(banner.size(), 300u);
  Answer(banner + "OK\r\n");
  EXPECT_TRUE(ModemCommand("ATI\r"));
}

TEST_F(ModemCommandTest, OkSplitOverTwoReadsIsFound) {
  // The echo (6 bytes) and the banner fill the first read of 125 bytes exactly up to
  // the "O"; the "K" comes with the next read, after the buffer dropped its first part.
  std::string banner(118, '.');
  Answer(banner + "OK\r\n");
  EXPECT_TRUE(ModemCommand("AT&F1\r"));
}

TEST_F(ModemCommandTest, InputBeforeTheCommandIsFlushed) {
  Answer("\r\nERROR\r\n");
  pair.far->Write("OK stale\r\n");
  ASSERT_TRUE(Eventually([] { return SerialRxPending() > 0; }));
  EXPECT_FALSE(ModemCommand("ATX\r"));
}

TEST_F(ModemCommandTest, WriteStringPausesAfterEachByte) {
  Answer("");
  uint64_t start = vt::ClockMonoTicks();
  SerialWriteString("ABCDEFGHIJ", 11);  // 110 ms after each of 10 bytes: 1.1 s
  EXPECT_EQ(vt::ClockMonoTicks() - start, 20u);
  SerialDrain();
  EXPECT_TRUE(Eventually([&] { return modem->Heard() == "ABCDEFGHIJ"; })) << modem->Heard();
}

}  // namespace
