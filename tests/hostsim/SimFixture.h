// A simulated host driven by hand: bytes in, bytes out, time moved by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsim/HostSim.h"

namespace hostsim {

inline std::string FrameOf(int n) {
  return "\x01TXT" + std::to_string(n) + "\x02";
}
inline std::string FrameOf(int n, const std::string& text) {
  return "\x01TXT" + std::to_string(n) + "\x03" + text + "\x02";
}
inline const std::string kProbe = "\033[0t\b\b\b\b";

inline std::shared_ptr<const BbsData> ShippedData() {
  static std::shared_ptr<const BbsData> data = [] {
    auto d = std::make_shared<BbsData>();
    std::string why;
    EXPECT_TRUE(BbsDataLoad(std::string(VANTREL_DATA_DIR) + "/demo-bbs", d.get(), &why)) << why;
    return d;
  }();
  return data;
}

class Sim {
 public:
  explicit Sim(Misbehaviour faults = {}, std::shared_ptr<const BbsData> data = ShippedData())
      : host(data, faults, Io()) {}

  // What the host sent since the last Take.
  std::string Take() {
    std::string out;
    out.swap(output);
    return out;
  }
  // Types bytes, returns the host's answer to them.
  std::string Send(const std::string& bytes) {
    Take();
    host.Feed(bytes, now);
    return Take();
  }
  // A command as the program types it: 256 backspaces, the text, then CR.
  std::string Command(const std::string& text) {
    return Send(std::string(256, '\b') + text + "\r");
  }
  void Advance(uint64_t ticks) {
    now += ticks;
    host.Tick(now);
  }
  // Start, answer the pre-login questions as the program does; the host then waits
  // at the name question in front-end mode.
  void ToNameQuestion() {
    host.Start(now);
    Send(kProbe);
    Send("\r");
    Send("NQ NS\r");
  }
  // Logged in as the demo user and at the main prompt.
  std::string LogIn(const std::string& name = "DEMO USER", const std::string& password = "DEMO") {
    ToNameQuestion();
    std::string all = Command(name);
    all += Send(password + "\r");
    if (host.Prompt() == 296) all += Command("N");
    return all;
  }

  uint64_t now = 1000;
  std::string output;
  std::vector<std::string> writes;  // each output call on its own
  bool hungUp = false;
  HostSim host;

 private:
  HostSimIo Io() {
    HostSimIo io;
    io.output = [this](const std::string& b) {
      output += b;
      writes.push_back(b);
    };
    io.hangup = [this] { hungUp = true; };
    return io;
  }
};

}  // namespace hostsim
