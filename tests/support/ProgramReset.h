// The program-wide state every test of the windows starts from and leaves behind. Only
// the test programs linked with the application include it (the lower ones never see
// the application's state).
//
//   void SetUp() override {
//     screen = std::make_unique<ui::TestScreen>();   // the kit first: metrics come from it
//     ProgramReset(TestTime::AutoAdvance);
//     ...                                            // the fixture's own configuration
//   }
//   void TearDown() override { ...; screen.reset(); ProgramRestore(); }
#pragma once

#include <cstdint>
#include <cstring>

#include "app/AppOpeners.h"
#include "app/Startup.h"
#include "hostlink/LoginWindow.h"
#include "platform/clock/Clock.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/SerialPort.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostClock.h"
#include "session/HostLink.h"
#include "session/HostNoticeReader.h"
#include "session/HostSession.h"
#include "terminal/TerminalTransferMenu.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadList.h"

// How the test clock moves: only when the test steps it, or by itself to the deadline of
// each wait the program blocks in.
enum class TestTime { Stepped, AutoAdvance };

// No flags, an empty registry, the application's openers, a zeroed configuration and
// session, no notice held by the idle poll and no chat caller known, the file layer's
// state as at start-up, a closed serial port, a fresh machine, the test clock from
// `startTick`, and the metrics of the test screen if there is one. Call once the test
// screen exists and before the serial port opens. ProgramResetTest lists what it covers.
inline void ProgramReset(TestTime time, uint32_t startTick = 0) {
  SerialReset();
  vt::PcReset();
  vt::ClockUseTestClock(startTick);
  vt::ClockSetAutoAdvance(time == TestTime::AutoAdvance);
  LocalMode = ForceTextMode = ExitRequested = TerminalModeActive = false;
  DialArgument = nullptr;
  ProgramEndingSet(false);
  WindowRegistryClear();
  OpenersInstall();
  std::memset(&Config, 0, sizeof Config);
  std::memset(&HostSession, 0, sizeof HostSession);
  HostLinkNotices().Reset();
  FileLastError = {};
  FileRetryLimit = 0xFFFF;
  FileAbortRequested = false;
  FileCriticalCode = FileCriticalClass = 0;
  NewsSize = 0;
  HostClockEnded();  // no call, no time left known, no watcher on the line
  TerminalReturnRequested = false;
  AddFilesSelector = nullptr;
  TransferTerminalKindSet(0);
  ScreenMetricsCompute();
}

// Leaves no test clock, machine or registry behind for the next test: call after the
// windows and the serial port are gone.
inline void ProgramRestore() {
  ProgramEndingSet(false);
  WindowRegistryClear();
  OpenersInstall();
  ExitRequested = false;
  TerminalModeActive = false;
  vt::PcReset();
  vt::ClockSetAutoAdvance(false);
  vt::ClockUseRealClock();
}
