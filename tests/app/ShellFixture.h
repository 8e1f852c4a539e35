// A whole-shell fixture: a temporary current directory, the headless kit, the test clock
// running by itself to each wait's deadline, a memory line behind the serial port with a
// modem at its far end, and the other subsystems' windows recorded instead of opened.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Startup.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TestScreen.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "support/ProgramReset.h"
#include "support/TempDir.h"

// Answers every command line (ended by CR) from the program with `reply`.
class FakeModem {
 public:
  explicit FakeModem(std::shared_ptr<vt::MemoryLineEnd> far) : far_(std::move(far)) {
    // Answering is part of what a test waits for before its clock moves.
    busySource_ = vt::ClockAddBusySource([this] { return working_ || far_->Pending() > 0; });
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeModem() {
    vt::ClockRemoveBusySource(busySource_);
    stop_ = true;
    thread_.join();
  }
  void SetReply(std::string reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  std::string Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{far_->Fd(), POLLIN, 0};
      poll(&p, 1, 5);
      working_ = true;
      uint8_t buffer[256];
      size_t n = far_->Read(buffer, sizeof buffer);
      {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < n; ++i) {
          received_ += static_cast<char>(buffer[i]);
          if (buffer[i] == '\r' && !reply_.empty()) far_->Write(reply_);
        }
      }
      working_ = false;
    }
  }
  std::shared_ptr<vt::MemoryLineEnd> far_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> working_{false};
  int busySource_ = 0;
  std::mutex mutex_;
  std::string reply_ = "\r\nOK\r\n";
  std::string received_;
};

struct LinkRecord {
  static inline std::vector<std::string> opened;
  static void PhoneBook(const char* arg) {
    opened.push_back(std::string("phonebook:") + (arg ? arg : "(none)"));
  }
  static void Login(bool local) { opened.push_back(local ? "login:local" : "login:host"); }
  static void Resync() { opened.push_back("resync"); }
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramReset(TestTime::AutoAdvance);
    pair_ = vt::MemoryLinePair::Create();
    vt::LineUseDevice(pair_.device);
    modem_ = std::make_unique<FakeModem>(pair_.far);
    Openers.phoneBookOpen = &LinkRecord::PhoneBook;
    Openers.loginOpen = &LinkRecord::Login;
    Openers.resyncOpen = &LinkRecord::Resync;
    LinkRecord::opened.clear();
  }
  void TearDown() override {
    ProgramEndingSet(true);
    ts_.Windows().CloseAll();
    ts_.Run();
    SerialClose();
    modem_.reset();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }

  // A saved configuration in the current directory.
  void SaveConfig() {
    ConfigDefaults();
    ASSERT_TRUE(ConfigSave());
  }
  void Parse(std::vector<std::string> args) {
    args_ = std::move(args);
    std::vector<char*> argv{const_cast<char*>("vantrel")};
    for (auto& a : args_) argv.push_back(a.data());
    CommandLineParse(static_cast<int>(argv.size()), argv.data());
  }
  bool Shows(const std::string& text) { return ts_.Find(text); }

  TempDir dir_;
  ui::TestScreen ts_;
  vt::MemoryLinePair pair_;
  std::unique_ptr<FakeModem> modem_;
  std::vector<std::string> args_;
};
