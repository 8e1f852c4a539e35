// The simulated host on the far end of a memory line pair, in a thread of its own, for
// the program's integration tests:
//
//   auto pair = vt::MemoryLinePair::Create();
//   vt::LineUseDevice(pair.device);
//   hostsim::HostSimLine host(pair.far);            // carrier up, pre-login screen sent
//   ... drive the program ...
//   host.SendNotice(hostsim::Notice::ChatRequest, "BUSY BEE", 2);
//   EXPECT_TRUE(host.WaitUntil([](const auto& h) { return h.Prompt() == 396; }, deadline));
//   EXPECT_THAT(host.Lines(), Contains("BYE"));
//
// Faults come from Options::faults (or a "key=value,..." text, see Misbehaviour.h).
// The host follows the line's control signals: output is held while the program keeps
// RTS low, and DTR dropped after it was raised ends the call as a modem would.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/HostSim.h"
#include "hostsim/HostSimServe.h"
#include "platform/line/MemoryLine.h"

namespace hostsim {

class HostSimLine {
 public:
  struct Options {
    Misbehaviour faults;
    std::shared_ptr<const BbsData> data;  // null: the shipped demo board
    // false: the call is up at once (carrier raised, pre-login screen sent). true: the
    // far end first plays a Hayes modem ("AT..." answered OK, "ATD..." CONNECT 9600).
    bool answerModem = false;
    bool honourRts = true;
    bool dtrDropEndsCall = true;
  };

  explicit HostSimLine(std::shared_ptr<vt::MemoryLineEnd> far);
  HostSimLine(std::shared_ptr<vt::MemoryLineEnd> far, Options options);
  // faultText: "key=value,..." as MisbehaviourParse reads it; bad text fails the test.
  HostSimLine(std::shared_ptr<vt::MemoryLineEnd> far, const std::string& faultText);
  ~HostSimLine();
  HostSimLine(const HostSimLine&) = delete;
  HostSimLine& operator=(const HostSimLine&) = delete;

  void SendNotice(Notice notice, const std::string& text = "", int node = 2);
  void SendRaw(const std::string& bytes);
  // Ends the host's thread; the destructor calls it.
  void Stop();

  // Snapshots of the host's state, safe from any thread.
  std::string Received() const;               // every byte the program sent, as it came
  std::vector<std::string> Lines() const;     // lines the program completed with CR
  std::vector<std::string> Requests() const;  // escape requests, e.g. "5t"
  bool Connected() const;  // the call is up (after CONNECT when playing the modem)
  bool Online() const;     // the host has not hung up and the call was not ended
  bool FrontEnd() const;
  int Prompt() const;
  Step CurrentStep() const;
  std::vector<BbsMessage> Messages() const;  // the data set's and those written since

  // Blocks on the clock until pred holds (it sees the snapshots above) or the
  // monotonic tick count reaches deadline; returns pred's last value.
  bool WaitUntil(const std::function<bool(const HostSimLine&)>& pred, uint64_t deadline) const;

 private:
  void Run();
  void TakeModemLine(const std::string& line);
  void Snapshot(const HostSim& host, bool lineSettled);

  std::shared_ptr<vt::MemoryLineEnd> far_;
  Options options_;
  std::shared_ptr<HostSimMailbox> mailbox_;
  int stopFd_ = -1;
  std::thread thread_;
  // Between taking the program's bytes and sending the answer; holds the test clock.
  std::atomic<bool> working_{false};
  int busySource_ = 0;

  mutable std::mutex lock_;
  std::string received_;
  std::vector<std::string> lines_, requests_;
  std::vector<BbsMessage> messages_;
  bool connected_ = false, online_ = true, frontEnd_ = false;
  int prompt_ = 0;
  Step step_ = Step::None;
  std::string modemLine_;  // thread only
  bool dialled_ = false;   // thread only
};

}  // namespace hostsim
