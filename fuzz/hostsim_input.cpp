// The simulated host's input side: any bytes from a caller, at any pace, through the
// telnet filter or straight in. The first byte picks the faults, and every 0x07 byte
// moves the clock on, so queued output and timed events are exercised as well.
#include <cstdint>
#include <string>

#include "hostsim/HostSim.h"
#include "hostsim/Telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto board = hostsim::BbsDataShared();
  hostsim::Misbehaviour faults;
  uint8_t mode = size > 0 ? data[0] : 0;
  faults.splitFrames = mode & 1;
  faults.noEchoTries = (mode & 2) ? 2 : 0;
  faults.statusBadCheck = mode & 4;
  faults.statusLength = (mode & 8) ? 37 : 33;
  bool telnet = mode & 16;
  size_t out = 0;
  hostsim::HostSimIo io;
  io.output = [&](const std::string& bytes) { out += bytes.size(); };
  hostsim::HostSim host(board, faults, io);
  uint64_t now = 0;
  host.Start(now);
  hostsim::TelnetFilter filter;
  size_t start = 1;
  for (size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] != 0x07) continue;
    std::string reply;
    if (telnet) {
      host.Feed(filter.Input(data + start, i - start, &reply), now);
    } else {
      host.Feed(data + start, i - start, now);
    }
    now += 200;
    host.Tick(now);
    if (i == size / 2) host.SendNotice(hostsim::Notice::SysopChat, now);
    start = i + 1;
  }
  host.SendNotice(hostsim::Notice::ChatRequest, now);
  host.Tick(now + 100000);
  (void)out;
  return 0;
}
