// The whole road of a call on the headless 80 x 25 display: the simulated host on the far
// end of a memory line pair, the serial port on the UART model, the test clock jumping to
// each blocked wait's deadline, a fresh current and work directory per test.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hostlink/HostMainMenu.h"
#include "hostlink/LoginWindow.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Window.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"
#include "support/HostSimLine.h"
#include "support/ProgramReset.h"
#include "support/TempDir.h"

// The program's side of the line, watched as a modem watches DTR: dropping it ends the
// call (the carrier goes), however short the drop is in real time.
class DtrWatch : public vt::LineDevice {
 public:
  DtrWatch(std::shared_ptr<vt::LineDevice> inner, std::shared_ptr<vt::MemoryLineEnd> far)
      : inner_(std::move(inner)), far_(std::move(far)) {}
  int Fd() const override { return inner_->Fd(); }
  size_t Read(uint8_t* dst, size_t n) override { return inner_->Read(dst, n); }
  size_t Write(const uint8_t* src, size_t n) override {
    const size_t written = inner_->Write(src, n);
    std::lock_guard<std::mutex> lock(ctrlKLock_);
    for (size_t i = 0; i < written; ++i) {
      if (src[i] == 0x0B) ctrlK_.push_back(vt::ClockMonoTicks());
    }
    return written;
  }
  void SetControl(bool dtr, bool rts) override {
    if (dtrWasUp_ && !dtr) {
      ++drops;
      far_->SetDcd(false);
    }
    dtrWasUp_ = dtr;
    inner_->SetControl(dtr, rts);
  }
  vt::LineStatus Status() override { return inner_->Status(); }
  bool TakeBreak() override { return inner_->TakeBreak(); }
  void SetLine(const vt::LineSettings& settings) override { inner_->SetLine(settings); }
  std::string Describe() const override { return inner_->Describe(); }
  std::atomic<int> drops{0};

  // The Ctrl-K bytes the program sent, as bursts: "8@0 8@18" is eight bytes at the first
  // burst's tick and eight more 18 ticks later (bytes a tick apart make one burst).
  std::string CtrlKBursts() {
    std::lock_guard<std::mutex> lock(ctrlKLock_);
    std::string text;
    for (size_t i = 0; i < ctrlK_.size();) {
      size_t end = i + 1;
      while (end < ctrlK_.size() && ctrlK_[end] - ctrlK_[end - 1] <= 1) ++end;
      text += (text.empty() ? "" : " ") + std::to_string(end - i) + "@" +
              std::to_string(ctrlK_[i] - ctrlK_[0]);
      i = end;
    }
    return text;
  }

 private:
  std::shared_ptr<vt::LineDevice> inner_;
  std::shared_ptr<vt::MemoryLineEnd> far_;
  bool dtrWasUp_ = false;
  std::mutex ctrlKLock_;
  std::vector<uint64_t> ctrlK_;
};

class RoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("work");
    screen = std::make_unique<ui::TestScreen>(screenColumns, screenRows);
    ProgramReset(TestTime::AutoAdvance);
    HostWaitInstall();
    std::strcpy(Config.workDir, "work/");
    Config.useCtsRts = 1;
    std::strcpy(HostSession.firstName, "DEMO");
    std::strcpy(HostSession.lastName, "USER");
    std::strcpy(HostSession.password, "DEMO");
    std::strcpy(HostSession.bbsName, "Vantrel Demo BBS");
    pair = vt::MemoryLinePair::Create();
    pair.far->SetCts(true);
    line = std::make_shared<DtrWatch>(pair.device, pair.far);
    vt::LineUseDevice(line);
  }

  void TearDown() override {
    host.reset();
    pair.far->SetDcd(false);
    WaitReal([] { return !SerialCarrier(); });
    HostWaitUninstall();
    screen.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }

  // The host answers the call; the port opens on it.
  void Call(hostsim::HostSimLine::Options options = {}) {
    options.faults.enforceTimeLimit = enforceTimeLimit;
    host = std::make_unique<hostsim::HostSimLine>(pair.far, options);
    SerialOpen(4, 0x3F8, 9600, 8);
    ASSERT_TRUE(SerialIsOpen());
    ASSERT_TRUE(WaitReal([] { return SerialCarrier() != 0; }));
  }
  void Call(const std::string& faults) {
    hostsim::HostSimLine::Options o;
    std::string why;
    ASSERT_TRUE(hostsim::MisbehaviourParse(faults, &o.faults, &why)) << why;
    Call(o);
  }

  // Waits in real time (a failure only) without moving the test clock.
  static bool WaitReal(const std::function<bool()>& cond, int millis = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (!cond()) {
      if (std::chrono::steady_clock::now() >= end) return cond();
      pollfd p{vt::ClockWakeFd(), POLLIN, 0};
      poll(&p, 1, 2);
      vt::ClockDrainWakeFd();
    }
    return true;
  }

  // Runs the program's loop until cond holds: what is due, then one clock tick at a
  // time, giving the host's thread a real moment to answer between ticks.
  bool RunUntil(const std::function<bool()>& cond, int ticks = 4000) {
    for (int i = 0; i < ticks; ++i) {
      screen->Run();
      if (cond()) return true;
      WaitReal([] { return SerialRxPending() > 0; }, 2);
      screen->RunTicks(1);
    }
    return cond();
  }
  bool RunUntilShown(const std::string& text, int ticks = 4000) {
    return RunUntil([&] { return screen->Find(text); }, ticks);
  }
  bool RunUntilHost(const std::function<bool(const hostsim::HostSimLine&)>& cond,
                    int ticks = 4000) {
    return RunUntil([&] { return cond(*host); }, ticks);
  }

  // The phone book's part: the login window, and the start event posted to it.
  void StartLogin() {
    LoginWindowOpen(false);
    ASSERT_NE(WindowRegistry[kLoginSlot], nullptr);
    ui::Events().Post(kLoginStartEvent, WindowRegistry[kLoginSlot]);
  }
  // From the call to the username notice, then " ~Login " pressed.
  void LogIn() {
    StartLogin();
    ASSERT_TRUE(RunUntilShown("Press LOGIN to log into this system."));
    screen->Alt('L');
  }
  // The whole login of the demo user up to the host main menu at the main prompt.
  void LogInToMainMenu() {
    LogIn();
    ASSERT_TRUE(RunUntil([] { return WindowRegistry[kNewsViewerSlot] != nullptr; }));
    ASSERT_TRUE(RunUntil([&] {
      return host->Prompt() == kMainPrompt &&
             ui::Windows().Front() == WindowRegistry[kNewsViewerSlot] && !ui::Windows().Busy();
    }));
  }

  // Logged in, the news viewer closed: the host main menu in front at the main prompt.
  void ToHostMainMenu() {
    LogInToMainMenu();
    ui::Windows().Close(Slot(kNewsViewerSlot));
    screen->Run();
    ASSERT_EQ(Front(), Slot(kHostMainMenuSlot));
  }
  // Picks a menu item from the keyboard: Alt + the menu's letter, then the item's.
  void Choose(char menu, char item) {
    screen->Alt(menu);
    screen->Run();
    screen->Type(std::string(1, item));
  }

  // The host ends the call itself: the carrier goes, and that is no loss to report.
  void HostHangsUpUnreported() {
    ASSERT_TRUE(RunUntil([] { return !SerialCarrier(); }));
    screen->RunTicks(20);
    EXPECT_FALSE(screen->Find("Carrier has been lost!!"));
  }
  // The carrier-lost notice comes, and stays the only one however long the loop runs.
  void CarrierLossNoticedOnce() {
    ASSERT_TRUE(RunUntilShown("Carrier has been lost!!"));
    screen->RunTicks(30);
    int shown = 0;
    for (const auto& w : ui::Windows().Windows()) shown += w->Title() == "NOTICE!";
    EXPECT_EQ(shown, 1);
  }
  // " ~Ok " on the notice in front, which ends in the program's main menu.
  void OkToMainMenu() {
    screen->Alt('O');
    ASSERT_TRUE(RunUntil([] { return WindowRegistry[kMainMenuSlot] != nullptr; }));
  }

  // What the host has received once the bytes the program queued have all arrived.
  static std::string SettledReceived(const hostsim::HostSimLine& host) {
    SerialDrain();
    std::string seen = host.Received();
    for (int quiet = 0; quiet < 10;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::string now = host.Received();
      quiet = now.size() == seen.size() ? quiet + 1 : 0;
      seen = std::move(now);
    }
    return seen;
  }

  // `count` bursts of `size` bytes, `gap` ticks apart, as DtrWatch::CtrlKBursts shows them.
  static std::string Bursts(int count, int size, int gap) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += (i ? " " : "") + std::to_string(size) + "@" + std::to_string(i * gap);
    return text;
  }

  ui::Window* Slot(int slot) const { return WindowRegistry[slot]; }
  // The window's place and size as "col,row widthxheight".
  static std::string Place(const ui::Window* w) {
    if (!w) return "(none)";
    return std::to_string(w->Col()) + "," + std::to_string(w->Row()) + " " +
           std::to_string(w->Width()) + "x" + std::to_string(w->Height());
  }
  // A window's text on the screen (border and title included).
  std::string Shown(const ui::Window* w) const { return w ? screen->Text(w->Bounds()) : ""; }
  // The screen's top window (the one that takes the keyboard).
  static ui::Window* Front() { return ui::Windows().Front(); }

  bool enforceTimeLimit = false;
  int screenRows = 25;
  int screenColumns = 80;
  std::unique_ptr<ui::TestScreen> screen;
  vt::MemoryLinePair pair;
  std::shared_ptr<DtrWatch> line;
  std::unique_ptr<hostsim::HostSimLine> host;

 private:
  TempDir dir_;  // made current before SetUp, left after TearDown
};

// The same on a terminal of 80 x 24, the size most terminal programs start with.
class RoadTest24 : public RoadTest {
 protected:
  void SetUp() override {
    screenRows = 24;
    RoadTest::SetUp();
  }
};
