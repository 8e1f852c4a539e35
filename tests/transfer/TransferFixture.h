// The engine on a serial port over the memory pair, a far end played by a Ymodem peer,
// the test clock moving on whenever both sides wait, and a view that records.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MemoryLink.h"
#include "RandomData.h"
#include "RecordingView.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "support/PlayedHost.h"
#include "support/TempDir.h"
#include "support/YmodemPeer.h"
#include "transfer/TransferEngine.h"

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pair_ = MemoryLinkOpen();
    ASSERT_TRUE(SerialIsOpen());
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/", dir_.Path().c_str());
    host_ = std::make_unique<PlayedHost>(pair_.far);
  }
  void TearDown() override {
    if (startSource_ != 0) vt::ClockRemoveBusySource(startSource_);
    host_.reset();
    MemoryLinkClose();
  }

  // Runs the queued steps until the window closes or nothing is left.
  void Run(TransferEngine& engine, size_t limit = 1000000) { RunSteps(engine, view_, limit); }

  void Play(peer::Sender& s) {
    host_->Start([&s](const std::string& all, size_t fresh) {
      return s.Feed(all.substr(all.size() - fresh));
    });
  }
  void Play(peer::Receiver& r) {
    host_->Start([&r](const std::string& all, size_t fresh) {
      return r.Feed(all.substr(all.size() - fresh));
    });
    StartOnFirstWait(r.Begin());
  }

  // The receiver's start, sent once the engine first waits: a receiver repeats it until a
  // sender answers, so it never goes to the sender's purge before its wait.
  // A streaming receiver that takes the header and refuses the first data block, which
  // aborts the send; `onCancel` answers the program's cancel (empty: nothing).
  static PlayedHost::React RefusingStreamReceiver(std::string onCancel = {}) {
    const std::string cancel = std::string(8, '\x18') + std::string(8, '\b');
    return [cancel, onCancel, headerDone = false, refused = false, answered = false](
               const std::string& all, size_t) mutable {
      if (!onCancel.empty() && !answered && all.find(cancel) != std::string::npos) {
        answered = true;
        return onCancel;
      }
      if (!headerDone && all.size() >= 133) {
        headerDone = true;
        return std::string("\x06G");
      }
      if (headerDone && !refused && all.size() > 133) {
        refused = true;  // one refusal aborts a streamed send
        return std::string("\x15");
      }
      return std::string();
    };
  }
  void StartOnFirstWait(std::string bytes) {
    if (startSource_ != 0) vt::ClockRemoveBusySource(startSource_);
    startSent_ = false;
    startSource_ = vt::ClockAddBusySource([this, bytes] {
      if (startSent_) return false;
      startSent_ = true;
      pair_.far->Write(bytes);
      return true;
    });
  }

  std::string Downloaded(const std::string& name) {
    return TempDir::Read(dir_.Path() + "/" + name);
  }
  static std::string Random(size_t n, unsigned seed) { return RandomData(n, seed); }

  TempDir dir_;
  vt::MemoryLinePair pair_;
  std::unique_ptr<PlayedHost> host_;
  RecordingView view_;
  int startSource_ = 0;
  std::atomic<bool> startSent_{false};
};
