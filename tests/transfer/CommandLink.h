// The program's serial port on the virtual modem, dialling a number that connects to a
// CommandServer (a host running lrzsz on each call), with the real clock: the path a
// download takes in terminal mode. An optional wrapper sits on the connection (a fault
// relay). Shared by the interoperability tests and the benchmarks.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/VirtualModem.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "support/CommandServer.h"

class CommandLink {
 public:
  static constexpr const char* kNumber = "LRZSZ";

  CommandLink() {
    vt::ClockUseRealClock();
    vt::PcReset();
    vt::VirtualModemRegisterEndpoint(kNumber, [this] {
      const int fd = server.Connect();
      return fd >= 0 && wrap ? wrap(fd) : fd;
    });
    vt::LineUseDevice(std::make_shared<vt::VirtualModem>());
    DelayCalibrate();
    SerialOpen(4, 0x3F8, 115200, 8);
  }
  ~CommandLink() {
    SerialClose();
    vt::LineUseDevice(nullptr);
    vt::PcReset();
    vt::VirtualModemRegisterEndpoint(kNumber, {});
  }
  CommandLink(const CommandLink&) = delete;
  CommandLink& operator=(const CommandLink&) = delete;

  // Dials the server (or another number): true once the modem has answered CONNECT and
  // the carrier is up.
  bool Dial(const std::string& number = kNumber) {
    SerialFlushInput();
    const std::string command = "ATDT " + number + "\r";
    SerialWrite(reinterpret_cast<const uint8_t*>(command.data()),
                static_cast<uint16_t>(command.size()));
    SerialDrain();
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const int c = SerialGetChar();
      if (c < 0) {
        SerialWaitInput(1);
        continue;
      }
      got.push_back(static_cast<char>(c));
      if (got.find("NO CARRIER") != std::string::npos || got.find("BUSY") != std::string::npos) {
        return false;
      }
      const size_t at = got.find("CONNECT");
      if (at != std::string::npos && got.find('\n', at) != std::string::npos) break;
    }
    for (int i = 0; i < 200 && !SerialCarrier(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return SerialCarrier() != 0;
  }

  // Ends the call: waits for the command to end (its exit code, -1 when killed), then
  // for the carrier to go, and hangs up if it stays.
  int HangUp(int waitMs = 10000) {
    const int status = server.WaitChild(waitMs);
    for (int i = 0; i < 400 && SerialCarrier(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (SerialCarrier()) {
      SerialHangup();
      Delay(20);
      SerialSetDtr();
    }
    SerialFlushInput();
    return status;
  }

  CommandServer server;
  // Given the connection to the server, returns the fd the modem uses instead.
  std::function<int(int)> wrap;
};
