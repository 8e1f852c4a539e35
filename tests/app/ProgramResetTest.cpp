// The program-wide state the tests' reset puts back, listed: a test that leaves any of
// it behind must not change the next one, whatever the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/TestScreen.h"
#include "services/Broadcast.h"
#include "services/Kinds.h"
#include "support/ProgramReset.h"

namespace {

TEST(ProgramReset, PutsBackEveryGlobalOfTheProgram) {
  auto screen = std::make_unique<ui::TestScreen>();
  LocalMode = ForceTextMode = ExitRequested = TerminalModeActive = true;
  DialArgument = "X";
  ProgramEndingSet(true);
  Openers = {};
  Config.portSpeed = 1234;
  HostSession.carrierLostSeen = true;
  // The idle poll knows a chat caller and holds the start of a frame.
  for (const std::string bytes : {"\x01TXT225\x03SYSOP\x02", "\x01TXT7"}) {
    HostLinkNotices().Poll(
        [&](uint8_t* into, size_t) {
          std::copy(bytes.begin(), bytes.end(), into);
          return bytes.size();
        },
        false, 0);
  }
  ASSERT_TRUE(HostLinkNotices().Holding());
  ASSERT_EQ(HostLinkNotices().Caller(), "SYSOP");
  FileLastError.code = 5;
  FileRetryLimit = 3;
  FileAbortRequested = true;
  FileCriticalCode = FileCriticalClass = 7;
  NewsSize = 99;
  HostClockConnected();
  HostClockSetTimeLeft(60);
  TerminalReturnRequested = true;
  TransferTerminalKindSet(kTransferYmodemG);
  SerialPort.base = 0x2F8;
  vt::ClockUseRealClock();

  ProgramReset(TestTime::Stepped, 100);
  ProgramReset(TestTime::Stepped, 100);

  EXPECT_FALSE(LocalMode || ForceTextMode || ExitRequested || TerminalModeActive);
  EXPECT_EQ(DialArgument, nullptr);
  EXPECT_FALSE(ProgramEnding());
  EXPECT_NE(Openers.mainMenuOpen, nullptr);
  EXPECT_EQ(SubscriberCount<ConferenceChanged>(), 1u);  // the host menus' work files, once
  EXPECT_EQ(Config.portSpeed, 0u);
  EXPECT_FALSE(HostSession.carrierLostSeen);
  EXPECT_FALSE(HostLinkNotices().Holding());
  EXPECT_EQ(HostLinkNotices().Caller(), "");
  EXPECT_EQ(FileLastError.code, 0);
  EXPECT_EQ(FileRetryLimit, 0xFFFF);
  EXPECT_FALSE(FileAbortRequested);
  EXPECT_EQ(FileCriticalCode + FileCriticalClass, 0);
  EXPECT_EQ(NewsSize, 0);
  int32_t left = 0;
  EXPECT_FALSE(HostClockIsOnline() || HostClockTimeLeft(&left));
  EXPECT_FALSE(TerminalReturnRequested);
  TerminalModeActive = true;
  EXPECT_EQ(TransferTerminalKind(), Config.transferType);  // no protocol chosen in the terminal
  TerminalModeActive = false;
  EXPECT_EQ(SerialPort.base, 0);
  EXPECT_EQ(AddFilesSelector, nullptr);
  EXPECT_TRUE(vt::ClockIsTest());
  EXPECT_EQ(vt::ClockTicks(), 100u);
  for (ui::Window* w : WindowRegistry) EXPECT_EQ(w, nullptr);
  screen.reset();
  ProgramRestore();
  EXPECT_FALSE(vt::ClockIsTest());
}

}  // namespace
