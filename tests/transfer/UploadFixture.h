// The upload windows on the headless display with the program's state reset, the serial
// port on the memory pair (carrier up) and the far end played by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TestScreen.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/WindowRegistry.h"
#include "session/HostWait.h"
#include "support/PlayedHost.h"
#include "support/ProgramReset.h"
#include "support/TempDir.h"

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<ui::TestScreen>(80, 25);
    ProgramReset(TestTime::AutoAdvance);
    HostWaitInstall();
    pair = vt::MemoryLinePair::Create();
    vt::LineUseDevice(pair.device);
    DelayCalibrate();
    pair.far->SetDcd(true);
    pair.far->SetCts(true);
    SerialOpen(4, 0x3F8, 115200, 8);
    ASSERT_TRUE(Eventually([] { return SerialCarrier() != 0; }));
    host = std::make_unique<PlayedHost>(pair.far);
  }
  void TearDown() override {
    host.reset();
    WindowRegistryCloseAll();
    screen->Run();
    HostWaitUninstall();
    screen.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }

  // The screen's text of a window, border and title included.
  std::string Shown(const ui::Window* w) const { return w ? screen->Text(w->Bounds()) : ""; }
  static ui::Window* Front() { return ui::Windows().Front(); }

  TempDir dir;  // the current directory while the test runs
  std::unique_ptr<ui::TestScreen> screen;
  vt::MemoryLinePair pair;
  std::unique_ptr<PlayedHost> host;
};
