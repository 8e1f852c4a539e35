// The user's part in an SSH call of a test: every host key asked about is accepted, by a
// thread that lives as long as this object.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/line/LineDialAgent.h"

class HostKeyAnswerer {
 public:
  HostKeyAnswerer()
      : thread_([this] {
          while (!done_) {
            vt::LineHostKeyQuestion q;
            if (vt::LineDialQuestion(&q)) vt::LineDialAnswer(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~HostKeyAnswerer() {
    done_ = true;
    thread_.join();
  }
  HostKeyAnswerer(const HostKeyAnswerer&) = delete;
  HostKeyAnswerer& operator=(const HostKeyAnswerer&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};
