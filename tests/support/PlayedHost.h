// Playing the far end of a memory line pair by hand, for tests that need bytes the
// simulated host would never send, and waiting on the hardware thread's progress.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/line/MemoryLine.h"

// Waits for the hardware thread's progress (woken by its clock notifications) for at
// most `realMillis`; never moves the test clock. True when cond held.
inline bool Eventually(const std::function<bool()>& cond, int realMillis = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMillis);
  for (;;) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return cond();
    pollfd p{vt::ClockWakeFd(), POLLIN, 0};
    poll(&p, 1, 2);
    vt::ClockDrainWakeFd();
  }
}

// A host that reacts to what the program sent so far: `react` gets every byte received
// since the start and how many of them are new, and returns the bytes to answer (empty:
// nothing).
class PlayedHost {
 public:
  using React = std::function<std::string(const std::string& all, size_t fresh)>;
  explicit PlayedHost(std::shared_ptr<vt::MemoryLineEnd> far) : far_(std::move(far)) {}
  ~PlayedHost() { Stop(); }
  void Start(React react) {
    react_ = std::move(react);
    // Answering is part of what a test waits for before its clock moves.
    busySource_ = vt::ClockAddBusySource([this] { return working_ || far_->Pending() > 0; });
    thread_ = std::thread([this] { Loop(); });
  }
  void Start(std::function<std::string(const std::string& all)> react) {
    Start([react = std::move(react)](const std::string& all, size_t) { return react(all); });
  }
  void Stop() {
    if (busySource_ != 0) vt::ClockRemoveBusySource(busySource_);
    busySource_ = 0;
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
      // What reached the line after the last read still counts as received.
      std::lock_guard<std::mutex> lock(mutex_);
      all_ += far_->ReadAll();
    }
  }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_;
  }

 private:
  void Loop() {
    while (!stop_) {
      pollfd p{far_->Fd(), POLLIN, 0};
      ::poll(&p, 1, 2);
      working_ = true;
      const std::string fresh = far_->ReadAll();
      if (!fresh.empty()) {
        std::string answer;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          all_ += fresh;
          answer = react_(all_, fresh.size());
        }
        if (!answer.empty()) far_->Write(answer);
      }
      working_ = false;
    }
  }

  std::shared_ptr<vt::MemoryLineEnd> far_;
  React react_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> working_{false};
  int busySource_ = 0;
  std::mutex mutex_;
  std::string all_;
};
