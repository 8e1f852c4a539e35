#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "line/LineTestUtil.h"
#include "phonebook/DialerEngine.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineDialAgent.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/line/VirtualModem.h"
#include "serial/Serial.h"
#include "session/HostSession.h"
#include "support/ProgramReset.h"
#include "support/TempDir.h"

namespace {

// The test plays the modem on the far end of a memory line.
class DialerEngineTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ProgramReset(TestTime::AutoAdvance, 100000);
    pair = vt::MemoryLinePair::Create();
    vt::LineUseDevice(pair.device);
    SerialOpen(4, 0x3F8, 9600, 8);
    config = Configuration{};
    CopyField(config.connectString, 21, "CONNECT");
    CopyField(config.recycleString2, 21, "NO CARRIER");
    CopyField(config.abortString, 21, "ERROR");
    CopyField(config.busyString, 21, "BUSY");
    CopyField(config.hangupString, 21, "DTR");
    CopyField(config.dialPrefix, 21, "AT");
    CopyField(config.dialSuffix, 21, "DT");
    CopyField(config.defaultBaudText, 7, "9600");
    config.timeoutDelay = 45;
    config.recycleDelay = 2;
    config.lockedPort = 1;
    for (int slot : {3, 7}) AddEntry(slot, slot == 3 ? "333" : "777");
  }
  void TearDown() override {
    engine.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
    TempDirTest::TearDown();
  }

  void AddEntry(int slot, const char* number) {
    PhoneBookEntry& e = book.entries[slot];
    EntrySetDefaults(e);
    CopyField(e.number, sizeof e.number, number);
    CopyField(e.bbsName, sizeof e.bbsName, ("BOARD " + std::string(number)).c_str());
    CopyField(e.userName, sizeof e.userName, "ANN SMITH");
    CopyField(e.password, sizeof e.password, "PW");
    book.slots[slot] = {true, true, 0};
  }

  void Open(int firstSlot) {
    engine = std::make_unique<DialerEngine>(book, exitStatus, firstSlot, config);
    next = DialerNext::Cycle;
  }

  // Runs the dialer's events until one of them has sent a dial command, and returns
  // that command ("" when the dialer closed instead). What the hang-ups sent before it
  // is kept in `hangupBytes`.
  std::string RunToDial() {
    while (next != DialerNext::Close) {
      DialerNext was = next;
      Run1();
      if (was == DialerNext::Dial && next == DialerNext::Poll) {
        std::string sent = ReadCommand();
        size_t at = sent.find("AT");
        hangupBytes = sent.substr(0, at == std::string::npos ? sent.size() : at);
        return at == std::string::npos ? std::string() : sent.substr(at);
      }
    }
    return "";
  }
  void Run1() {
    switch (next) {
      case DialerNext::Cycle:
        next = engine->Cycle();
        break;
      case DialerNext::Dial:
        next = engine->Dial();
        break;
      case DialerNext::Poll:
        next = engine->Poll(18);
        break;
      case DialerNext::None:
      case DialerNext::Close:
        break;
    }
  }
  // Runs until the engine has taken `steps` one-second steps or closed.
  void RunSeconds(int steps) {
    for (int s = 0; s < steps && next != DialerNext::Close;) {
      uint32_t before = vt::ClockTicks();
      Run1();
      if (next == DialerNext::Poll && vt::ClockTicks() - before >= 18) ++s;
    }
  }
  std::string ReadCommand() {
    // The command and its CR may reach the far end in pieces.
    std::string sent;
    while (sent.empty() || sent.back() != '\r') {
      if (!pair.far->WaitForBytes(1, vt::ClockMonoTicks() + 36)) break;
      sent += pair.far->ReadAll();
    }
    return sent;
  }
  // The hardware thread passes line changes on a moment later.
  bool DtrSettles(bool wanted) {
    for (int i = 0; i < 200 && pair.far->Dtr() != wanted; ++i) vt::ClockSleepRealMillis(5);
    return pair.far->Dtr() == wanted;
  }
  void Answer(const std::string& text) { pair.far->Write(text); }
  // Polls until what the modem said has been taken in.
  void Drain() {
    for (int i = 0; i < 5 && next == DialerNext::Poll; ++i) Run1();
  }

  vt::MemoryLinePair pair;
  Configuration config{};
  PhoneBook book{};
  int exitStatus = 0;
  std::unique_ptr<DialerEngine> engine;
  DialerNext next = DialerNext::None;
  std::string hangupBytes;
};

TEST_F(DialerEngineTest, QueueIsDialledCyclicallyAndKillDropsTheCurrentEntry) {
  Open(3);
  EXPECT_EQ(RunToDial(), "ATDT333\r");
  Answer("BUSY\r\n");
  EXPECT_EQ(RunToDial(), "ATDT777\r");
  Answer("NO CARRIER\r\n");
  EXPECT_EQ(RunToDial(), "ATDT333\r");
  Answer("BUSY\r\n");
  EXPECT_EQ(RunToDial(), "ATDT777\r");
  EXPECT_EQ(book.slots[3].attempts, 2);
  EXPECT_EQ(book.slots[7].attempts, 2);
  next = engine->Kill();
  EXPECT_FALSE(book.slots[7].queued);
  EXPECT_EQ(RunToDial(), "ATDT333\r");
  Answer("CONNECT 2400/ARQ\r\n");
  Drain();
  ASSERT_EQ(next, DialerNext::Close);
  EXPECT_EQ(exitStatus, 2);
  EXPECT_FALSE(book.slots[3].queued);
  EXPECT_EQ(int{book.entries[3].timesOn}, 1);
  EXPECT_EQ(std::strlen(book.entries[3].lastOnDate), 6u);
  EXPECT_EQ(std::strlen(book.entries[3].lastOnTime), 4u);
  EXPECT_STREQ(HostSession.firstName, "ANN");
  EXPECT_STREQ(HostSession.lastName, "SMITH");
  EXPECT_STREQ(HostSession.password, "PW");
  EXPECT_STREQ(HostSession.bbsName, "BOARD 333");
  EXPECT_EQ(int{HostSession.entryIndex}, 3);
  EXPECT_EQ(HostSession.connectionBlock.errorFreeModem, 1);
  engine->Closing();
  EXPECT_EQ(book.slots[3].attempts, 0);
  EXPECT_TRUE(DtrSettles(true));  // a connect keeps the line up
}

// A host name with its port longer than the dial command's usual 40 characters, and
// made of letters that are prefix keys, reaches the modem whole and as written.
TEST_F(DialerEngineTest, LongNetworkAddressReachesTheModemWhole) {
  PrefixCode table[kPrefixRows] = {};
  CopyField(table[0].key, 2, "B");
  CopyField(table[0].replacement, 40, "9,");
  ASSERT_TRUE(PrefixCodesSave(table));
  CopyField(config.mnpOnString, 21, "&Q5");
  const std::string address = "BBS.A-BULLETIN-BOARD-WITH-A-LONG-NAME.EXAMPLE.ORG:2323";
  ASSERT_GT(address.size(), 40u);
  PhoneBookEntrySetNumber(book.entries[3], address.c_str());
  book.slots[7].queued = false;
  Open(3);
  EXPECT_EQ(RunToDial(), "AT&Q5DT" + address + "\r");
  EXPECT_EQ(engine->Shown().number, address);
  // A telephone number is still expanded.
  AddEntry(7, "B5551234");
  book.slots[3].queued = false;
  Answer("BUSY\r\n");
  EXPECT_EQ(RunToDial(), "AT&Q5DT9,5551234\r");
}

TEST_F(DialerEngineTest, NetworkCallGetsTheEntrysLoginAndItsQuestionStopsTheCountdown) {
  config.timeoutDelay = 3;
  const std::string address = "ssh://caller@[::1]:2222";
  PhoneBookEntrySetNumber(book.entries[3], address.c_str());
  book.slots[7].queued = false;
  Open(3);
  EXPECT_EQ(RunToDial(), "ATDT" + address + "\r");
  vt::LineCredentials c = vt::LineDialCredentials();
  EXPECT_EQ(c.entryName, "BOARD 333");
  EXPECT_EQ(c.user, "ANN SMITH");
  EXPECT_EQ(c.password, "PW");
  // A host-key question is open: the dialer waits for the user, however long.
  int cancel = eventfd(0, EFD_CLOEXEC);
  std::thread asking([&] { vt::LineDialAskHostKey({"[::1]:2222", "SHA256:x"}, cancel); });
  vt::LineHostKeyQuestion q;
  while (!vt::LineDialQuestion(&q)) vt::ClockSleepRealMillis(1);
  RunSeconds(10);
  EXPECT_EQ(engine->Shown().status, "3 seconds remain until cycle.");
  EXPECT_EQ(next, DialerNext::Poll);
  uint64_t one = 1;
  ASSERT_EQ(write(cancel, &one, sizeof one), 8);
  asking.join();
  close(cancel);
  RunSeconds(1);
  EXPECT_EQ(engine->Shown().status, "2 seconds remain until cycle.");
  vt::LineDialSetCredentials({});
}

TEST_F(DialerEngineTest, PlainConnectIsNotErrorFree) {
  book.slots[7].queued = false;
  Open(3);
  EXPECT_EQ(RunToDial(), "ATDT333\r");
  Answer("CONNECT 2400\r\n");
  Drain();
  ASSERT_EQ(next, DialerNext::Close);
  EXPECT_EQ(HostSession.connectionBlock.errorFreeModem, 0);
}

TEST_F(DialerEngineTest, KillOnTheOnlyEntryHangsUpAndCloses) {
  book.slots[7].queued = false;
  Open(3);
  EXPECT_EQ(RunToDial(), "ATDT333\r");
  EXPECT_EQ(engine->Kill(), DialerNext::Close);
  EXPECT_EQ(exitStatus, 0);
  EXPECT_FALSE(book.slots[3].queued);
  EXPECT_EQ(pair.far->ReadAll(), "D");  // one hang-up: the closing finds the line down
  EXPECT_TRUE(DtrSettles(true));        // dropped for a second, then raised again
}

// "DTR" sends its first character just before the drop; another text is sent as a
// modem command before it.
TEST_F(DialerEngineTest, HangUpSendsWhatTheHangupStringSays) {
  book.slots[7].queued = false;
  Open(3);
  EXPECT_EQ(RunToDial(), "ATDT333\r");
  EXPECT_EQ(hangupBytes, "D");  // the Cycle that opened the dialer hung up first
  engine->HangUp(false);
  EXPECT_EQ(pair.far->ReadAll(), "D");
  EXPECT_TRUE(DtrSettles(true));
  CopyField(config.hangupString, 21, "ATH0");
  engine->HangUp(false);
  EXPECT_EQ(pair.far->ReadAll(), "ATH0\r");
  config.hangupString[0] = '\0';
  engine->HangUp(false);
  EXPECT_EQ(pair.far->ReadAll(), "");
}

TEST_F(DialerEngineTest, BusyCountsDownPausesAndExtendWorksOnlyWhileCounting) {
  book.slots[7].queued = false;
  Open(3);
  ASSERT_EQ(RunToDial(), "ATDT333\r");
  EXPECT_EQ(engine->Shown().status, "45 seconds remain until cycle.");
  RunSeconds(1);
  EXPECT_EQ(engine->Shown().status, "44 seconds remain until cycle.");
  engine->Extend();
  EXPECT_EQ(engine->Countdown(), 49);
  RunSeconds(1);
  EXPECT_EQ(engine->Shown().status, "48 seconds remain until cycle.");
  Answer("BUSY\r\n");
  RunSeconds(1);
  EXPECT_EQ(engine->Shown().status, "0 seconds remain until cycle.");
  RunSeconds(1);
  EXPECT_EQ(engine->Countdown(), -1);
  EXPECT_EQ(engine->Shown().status, "Redial Pausing:  2");
  engine->Extend();  // no effect in a pause
  EXPECT_EQ(engine->Countdown(), -1);
  RunSeconds(1);
  EXPECT_EQ(engine->Shown().status, "Redial Pausing:  1");
  EXPECT_EQ(RunToDial(), "ATDT333\r");
}

// The virtual modem dialling a loopback port nobody listens on: NO CARRIER, the reason in
// the status, and the entry leaves the queue after its tries instead of being redialled
// for ever.
TEST_F(DialerEngineTest, ARefusedPortIsNoCarrierAndStopsAfterItsTries) {
  SerialClose();
  vt::LineUseDevice(std::make_shared<vt::VirtualModem>());
  SerialOpen(4, 0x3F8, 9600, 8);
  int port = 0;
  {
    linetest::TcpListener gone;
    port = gone.Port();
  }
  const std::string number = "127.0.0.1:" + std::to_string(port);
  CopyField(book.entries[3].number, sizeof book.entries[3].number, number.c_str());
  book.slots[7].queued = false;
  config.recycleDelay = 0;
  Open(3);
  bool sawRefused = false, sawNoCarrier = false;
  for (int i = 0; i < 200000 && next != DialerNext::Close; ++i) {
    Run1();
    sawRefused |= engine->Shown().status.find("Connection refused.") == 0;
    sawNoCarrier |= engine->Shown().modem == "NO CARRIER";
  }
  ASSERT_EQ(next, DialerNext::Close);
  EXPECT_TRUE(sawRefused);
  EXPECT_TRUE(sawNoCarrier);
  EXPECT_EQ(engine->Shown().attempt, std::to_string(kDialerRefusedTries));
  EXPECT_FALSE(book.slots[3].queued);
  EXPECT_EQ(engine->GaveUpOn(), "BOARD 333");
  EXPECT_FALSE(engine->Connected());
}

TEST_F(DialerEngineTest, SilentLineTimesOutAndZeroPauseRedialsAtOnce) {
  config.timeoutDelay = 3;
  config.recycleDelay = 0;
  book.slots[7].queued = false;
  Open(3);
  ASSERT_EQ(RunToDial(), "ATDT333\r");
  uint64_t dialled = vt::ClockMonoTicks();
  ASSERT_EQ(RunToDial(), "ATDT333\r");
  uint64_t ticks = vt::ClockMonoTicks() - dialled;
  // Three steps of countdown, one to hang up, the redial at the next one; the two
  // one-second hang-ups come on top: about 7 seconds, never the 45 of the default.
  EXPECT_GE(ticks, 6u * 18) << ticks;
  EXPECT_LE(ticks, 9u * 18) << ticks;
}

TEST_F(DialerEngineTest, LockedPortKeepsTheSpeed) {
  book.slots[7].queued = false;
  CopyField(book.entries[3].baudRate, 7, "2400");
  CopyField(book.entries[3].dataBits, 2, "7");
  Open(3);
  ASSERT_EQ(RunToDial(), "ATDT333\r");
  EXPECT_EQ(pair.far->Settings().bitsPerSecond, 9600u);
  EXPECT_EQ(pair.far->Settings().dataBits, 8);
  config.lockedPort = 0;
  next = engine->Cycle();
  ASSERT_EQ(RunToDial(), "ATDT333\r");
  EXPECT_EQ(pair.far->Settings().bitsPerSecond, 2400u);
  EXPECT_EQ(pair.far->Settings().dataBits, 7);
  EXPECT_EQ(pair.far->Settings().parity, 'E');
}

}  // namespace
