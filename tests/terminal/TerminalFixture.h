// The terminal window on a headless 82 x 34 screen, with the serial port on the UART
// model and a memory line whose far end plays the host.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/line/LineDialAgent.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "platform/ui/TestScreen.h"
#include "serial/Serial.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "session/HostSession.h"
#include "support/PlayedHost.h"
#include "support/ProgramReset.h"
#include "terminal/ScreenWriter.h"
#include "terminal/TerminalWindow.h"

class TerminalWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<ui::TestScreen>(82, 34);
    ProgramReset(TestTime::Stepped);
    pair = vt::MemoryLinePair::Create();
    pair.far->SetDcd(true);
    pair.far->SetCts(true);
    vt::LineUseDevice(pair.device);
    SerialOpen(4, 0x3F8, 9600, 8);
    ASSERT_TRUE(SerialIsOpen());
    TheScreenWriter().SetDoorwayActive(false);
    TerminalSetStatusWanted(false);
  }

  void TearDown() override {
    host.reset();
    // Without a carrier the windows close without talking to the host.
    pair.far->SetDcd(false);
    Eventually([] { return SerialCarrier() == 0; });
    screen.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }

  // Opens the window and lets its first poll run; what the opening sent is dropped.
  TerminalWindow* Open(TerminalMode mode) {
    TerminalWindowOpen(mode);
    screen->Run();
    EXPECT_TRUE(Eventually([&] { return pair.far->Pending() >= 1; }));
    EXPECT_EQ(pair.far->ReadAll(), "\r");  // the host is asked to show its prompt
    return static_cast<TerminalWindow*>(WindowRegistry[kTerminalSlot]);
  }

  // The host sends bytes; they are in the receive ring before the next poll runs.
  void HostSends(const std::string& bytes) {
    const size_t before = SerialRxPending();
    pair.far->Write(bytes);
    ASSERT_TRUE(Eventually([&] { return SerialRxPending() >= before + bytes.size(); }));
  }
  // One clock tick: the waiting poll runs, and whatever it posted.
  void Tick() { screen->RunTicks(1); }

  std::string FarReceives(size_t n) {
    std::string got;
    Eventually([&] {
      got += pair.far->ReadAll();
      return got.size() >= n;
    });
    return got;
  }

  // The rows the line tells the host it has.
  static int HostRowsTold() {
    int columns = 0, rows = 0;
    vt::LineWindowSize(&columns, &rows);
    return columns == kScreenWriterColumns ? rows : -columns;
  }
  // A cell of the screen area (inside the window's border).
  ui::Cell AreaCell(int col, int row) const { return screen->Display().At(1 + col, 1 + row); }
  // A row of the screen area as text, blanks at the end cut.
  std::string AreaRow(int row) const {
    std::string s;
    for (int c = 0; c < kScreenWriterColumns; ++c) {
      const uint8_t ch = AreaCell(c, row).ch;
      s += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  std::unique_ptr<ui::TestScreen> screen;
  vt::MemoryLinePair pair;
  std::unique_ptr<PlayedHost> host;
};
