// A serial port on the UART model with a memory line behind it.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/SerialPort.h"
#include "serial/Timers.h"
#include "support/PlayedHost.h"

constexpr uint16_t kCom1 = 0x3F8;

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::ClockUseRealClock();
    vt::PcReset();
    pair = vt::MemoryLinePair::Create();
    vt::LineUseDevice(pair.device);
    DelayCalibrate();
  }
  void TearDown() override {
    SerialClose();
    vt::LineUseDevice(nullptr);
    vt::PcReset();
    vt::ClockUseRealClock();
  }
  void Open(vt::UartKind kind = vt::UartKind::U16550, uint32_t speed = 9600,
            uint16_t dataBits = 8) {
    vt::PcSetUartKind(kCom1, kind);
    SerialOpen(4, kCom1, speed, dataBits);
    ASSERT_TRUE(SerialIsOpen());
  }
  // Bytes from the far end, waited for until `n` have arrived in the receive ring.
  void Receive(const std::string& bytes, uint16_t expectedCount) {
    pair.far->Write(bytes);
    ASSERT_TRUE(Eventually([&] { return SerialRxPending() == expectedCount; }))
        << "ring holds " << SerialRxPending();
  }
  std::string FarReceives(size_t n) {
    std::string got;
    Eventually([&] {
      got += pair.far->ReadAll();
      return got.size() >= n;
    });
    return got;
  }

  vt::MemoryLinePair pair;
};
