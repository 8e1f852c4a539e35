#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/pc/Pc.h"
#include "platform/pc/Pic.h"

namespace vt {
namespace {

constexpr size_t kWireBytes = 16;       // bytes already on the cable in each direction
constexpr int kStatusPollMillis = 100;  // modem lines of devices that cannot signal them
constexpr int kBurstsPerNotify = 8;

constexpr uint16_t kStandardBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

struct Machine {
  std::mutex bus;  // every register access and the line state below
  std::map<uint16_t, std::unique_ptr<Uart>> uarts;
  Pic pic;
  InterruptHandler vectors[256] = {};
  std::recursive_mutex interruptFlag;
  std::function<void(const PcLineEvent&)> observer;

  // The line (bus held).
  Uart* uart = nullptr;
  uint16_t base = 0;
  int irq = 0;
  std::shared_ptr<LineDevice> device;
  uint8_t wireIn[kWireBytes] = {};
  size_t wireInLen = 0, wireInPos = 0;
  bool lastReadShort = true;
  uint8_t wireOut[kWireBytes] = {};
  size_t wireOutLen = 0, wireOutPos = 0;
  bool controlKnown = false, appliedDtr = false, appliedRts = false;
  bool settingsKnown = false;
  LineSettings appliedSettings;
  bool statusKnown = false;
  LineStatus lastStatus;
  bool stuck = false;
  uint64_t stuckActivity = 0;

  std::thread thread;
  std::atomic<std::thread::id> threadId{};
  std::atomic<bool> stop{false};
  int kickFd = -1;

  Machine() {
    kickFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    InstallDefaultUarts();
    // On the test clock, bytes still on the cable or an interrupt not yet served hold
    // time back, so a loaded machine does not see time-outs a real line would not.
    ClockAddBusySource([this] { return InMotion(); });
  }

  bool InMotion() {
    std::shared_ptr<LineDevice> dev;
    {
      std::lock_guard lock(bus);
      if (!uart || !device) return false;
      if (wireOutPos < wireOutLen || uart->TransmitPending() > 0) return true;
      if (wireInPos < wireInLen && uart->ReceiveRoom() > 0) return true;
      if (uart->IrqAsserted() && pic.CanDeliver(irq)) return true;
      if (pic.InService(irq)) return true;  // the handler is still moving bytes
      if (!uart->Rts()) return false;       // the far end is held off on purpose
      dev = device;
    }
    pollfd p{dev->Fd(), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  }
  void InstallDefaultUarts() {
    uarts.clear();
    for (uint16_t b : kStandardBases) uarts[b] = std::make_unique<Uart>(UartKind::U16550);
  }

  Uart* Find(uint16_t port, int* reg) {
    auto it = uarts.upper_bound(port);
    if (it == uarts.begin()) return nullptr;
    --it;
    if (port - it->first >= 8) return nullptr;
    *reg = port - it->first;
    return it->second.get();
  }

  bool OnHardwareThread() const { return threadId.load() == std::this_thread::get_id(); }

  void Kick() {
    uint64_t one = 1;
    [[maybe_unused]] auto n = write(kickFd, &one, sizeof one);
  }

  void Report(const PcLineEvent& event) {
    if (observer) observer(event);
  }

  bool ApplyControlLocked() {
    bool moved = false;
    bool dtr = uart->Dtr(), rts = uart->Rts();
    if (!controlKnown || dtr != appliedDtr || rts != appliedRts) {
      device->SetControl(dtr, rts);
      controlKnown = true;
      appliedDtr = dtr;
      appliedRts = rts;
      PcLineEvent e;
      e.kind = PcLineEvent::Control;
      e.dtr = dtr;
      e.rts = rts;
      Report(e);
      moved = true;
    }
    // Only a completed programming (divisor latch closed) reaches the device.
    if (!(uart->Lcr() & 0x80)) {
      LineSettings s = uart->Settings();
      if (!settingsKnown || s.bitsPerSecond != appliedSettings.bitsPerSecond ||
          s.dataBits != appliedSettings.dataBits || s.parity != appliedSettings.parity ||
          s.stopBits != appliedSettings.stopBits) {
        device->SetLine(s);
        settingsKnown = true;
        appliedSettings = s;
        moved = true;
      }
    }
    return moved;
  }

  bool PumpTransmitLocked() {
    bool moved = false;
    for (;;) {
      if (wireOutPos == wireOutLen) {
        wireOutLen = uart->TakeTransmit(wireOut, kWireBytes);
        wireOutPos = 0;
        if (wireOutLen == 0) break;
        moved = true;
      }
      size_t n = device->Write(wireOut + wireOutPos, wireOutLen - wireOutPos);
      wireOutPos += n;
      if (n > 0) moved = true;
      if (wireOutPos < wireOutLen) break;  // the device is full; wait for POLLOUT
    }
    return moved;
  }

  bool PumpReceiveLocked(bool mayRead) {
    bool moved = false;
    if (wireInPos == wireInLen && uart->Rts() && mayRead) {
      // The far end sends only while RTS is up, and at most a wire's worth ahead.
      wireInLen = device->Read(wireIn, kWireBytes);
      wireInPos = 0;
      lastReadShort = wireInLen < kWireBytes;
      if (wireInLen > 0) {
        PcLineEvent e;
        e.kind = PcLineEvent::Received;
        e.bytes = wireIn;
        e.n = wireInLen;
        Report(e);
        moved = true;
      }
    }
    while (wireInPos < wireInLen && uart->ReceiveRoom() > 0) {
      size_t n = std::min(uart->ReceiveRoom(), wireInLen - wireInPos);
      uart->Receive(wireIn + wireInPos, n);
      wireInPos += n;
      moved = true;
    }
    bool wireEmpty = wireInPos == wireInLen;
    // A break follows everything received before it.
    if (wireEmpty && uart->ReceiveQueued() == 0 && device->TakeBreak()) {
      uart->ReceiveBreak();
      PcLineEvent e;
      e.kind = PcLineEvent::Break;
      Report(e);
      moved = true;
    }
    uart->SetLineIdle(wireEmpty && (lastReadShort || !uart->Rts()));
    return moved;
  }

  bool RefreshStatusLocked() { return RefreshStatusLocked(device->Status()); }
  // `s` was read before the last receive pump: whatever the far end sent before it
  // dropped the carrier has been taken from the device, and is handed over first.
  bool RefreshStatusLocked(LineStatus s) {
    const bool ahead = uart->ReceiveQueued() > 0 || (wireInPos < wireInLen && uart->Rts());
    if (statusKnown && lastStatus.dcd && !s.dcd && ahead) s.dcd = true;
    if (statusKnown && s.dcd == lastStatus.dcd && s.cts == lastStatus.cts &&
        s.dsr == lastStatus.dsr && s.ri == lastStatus.ri) {
      return false;
    }
    statusKnown = true;
    lastStatus = s;
    uart->SetModemStatus(s);
    PcLineEvent e;
    e.kind = PcLineEvent::Status;
    e.status = s;
    Report(e);
    return true;
  }

  int Deliver() {
    int delivered = 0;
    for (int round = 0; round < 64; ++round) {
      {
        std::lock_guard lock(bus);
        if (!uart || !uart->IrqAsserted() || !pic.CanDeliver(irq)) break;
        if (stuck && uart->Activity() == stuckActivity) break;
      }
      // Waits here while the program side has interrupts disabled.
      std::lock_guard flag(interruptFlag);
      InterruptHandler handler;
      uint64_t before;
      {
        std::lock_guard lock(bus);
        if (!uart || !uart->IrqAsserted() || !pic.CanDeliver(irq)) break;
        pic.Acknowledge(irq);
        handler = vectors[PcVectorOfIrq(irq)];
        before = uart->Activity();
        if (!handler) {
          // Nobody listens on the vector: the default handler only ends the interrupt.
          if (irq >= 8) pic.Write(0xA0, 0x20);
          pic.Write(0x20, 0x20);
        }
      }
      if (handler) handler();
      ++delivered;
      std::lock_guard lock(bus);
      stuck = uart && uart->Activity() == before;
      if (stuck) stuckActivity = before;
    }
    return delivered;
  }

  void Run() {
    threadId = std::this_thread::get_id();
    bool deviceSignalled = false;
    bool backoff = false;
    int unnotified = 0;
    auto nextStatusPoll = std::chrono::steady_clock::now();
    while (!stop.load()) {
      bool moved = false;
      bool wantRead = false, wantWrite = false;
      int fd = -1;
      {
        std::lock_guard lock(bus);
        moved |= ApplyControlLocked();
        moved |= PumpTransmitLocked();
        const LineStatus seen = device->Status();
        moved |= PumpReceiveLocked(!backoff);
        moved |= RefreshStatusLocked(seen);
        wantRead = wireInPos == wireInLen && uart->Rts() && !backoff;
        wantWrite = wireOutPos < wireOutLen;
        fd = device->Fd();
      }
      moved |= Deliver() > 0;
      if (moved) {
        // Waiters learn of progress every few bursts and whenever the line goes quiet,
        // rather than after every 16 bytes.
        if (++unnotified >= kBurstsPerNotify) {
          ClockNotify();
          unnotified = 0;
        }
        deviceSignalled = false;
        continue;
      }
      if (unnotified > 0) {
        ClockNotify();
        unnotified = 0;
        continue;  // a woken program may have queued more at once
      }
      // A device that says it is readable but gives nothing is left alone until the
      // next status poll, so a hung-up tty cannot make this loop spin.
      if (deviceSignalled) backoff = true;
      deviceSignalled = false;
      if (backoff) wantRead = false;

      pollfd fds[2] = {{kickFd, POLLIN, 0}, {fd, 0, 0}};
      if (wantRead) fds[1].events |= POLLIN;
      if (wantWrite) fds[1].events |= POLLOUT;
      nfds_t count = (fd >= 0 && fds[1].events) ? 2 : 1;
      auto now = std::chrono::steady_clock::now();
      if (now >= nextStatusPoll)
        nextStatusPoll = now + std::chrono::milliseconds(kStatusPollMillis);
      int timeout = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(nextStatusPoll - now).count() + 1);
      int r = poll(fds, count, timeout);
      if (std::chrono::steady_clock::now() >= nextStatusPoll) backoff = false;
      if (r <= 0) continue;
      if (fds[0].revents & POLLIN) {
        uint64_t value;
        [[maybe_unused]] auto n = read(kickFd, &value, sizeof value);
      }
      if (count == 2 && fds[1].revents) {
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
          backoff = true;
        } else if (fds[1].revents & POLLIN) {
          deviceSignalled = true;
        }
      }
    }
    // Unplugging: the last line changes and queued bytes still reach the device.
    std::lock_guard lock(bus);
    ApplyControlLocked();
    PumpTransmitLocked();
  }
};

Machine& M() {
  static Machine* machine = new Machine;  // never destroyed: the hardware thread may outlive main
  return *machine;
}

}  // namespace

int PcVectorOfIrq(int irq) {
  return irq < 8 ? 8 + irq : 0x68 + irq;
}

uint8_t PortIn(uint16_t port) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  if (Pic::Owns(port)) return m.pic.Read(port);
  int reg = 0;
  Uart* u = m.Find(port, &reg);
  if (!u) return 0xFF;
  if (reg == uart::kLsr && u == m.uart && u->TransmitPending() > 0 && m.OnHardwareThread()) {
    // A handler polling for the holding register: let the transmitter shift it out,
    // waiting on the device (never spinning) if the device is full.
    if (!m.PumpTransmitLocked() && m.wireOutPos < m.wireOutLen) {
      pollfd p{m.device->Fd(), POLLOUT, 0};
      poll(&p, 1, 10);
      m.PumpTransmitLocked();
    }
  }
  return u->Read(reg);
}

void PortOut(uint16_t port, uint8_t value) {
  auto& m = M();
  bool wake = false;
  {
    std::lock_guard lock(m.bus);
    if (Pic::Owns(port)) {
      m.pic.Write(port, value);
      wake = m.uart != nullptr;
    } else {
      int reg = 0;
      Uart* u = m.Find(port, &reg);
      if (!u || u != m.uart) return;
      u->Write(reg, value);
      // DTR and RTS reach the cable as the register is written, as on a real port.
      if (reg == uart::kMcr && m.device) m.ApplyControlLocked();
      // The hardware thread needs waking for a raised interrupt or a line change; a
      // transmitter start while it is already running changes nothing.
      wake = reg != uart::kIer || u->IrqAsserted();
    }
  }
  if (wake && !m.OnHardwareThread()) m.Kick();
}

void InterruptsDisable() {
  M().interruptFlag.lock();
}
void InterruptsEnable() {
  M().interruptFlag.unlock();
}

InterruptHandler PcGetVector(int vector) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  return m.vectors[vector & 0xFF];
}

void PcSetVector(int vector, InterruptHandler handler) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  m.vectors[vector & 0xFF] = handler;
}

void PcSetUartKind(uint16_t base, UartKind kind) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  auto chip = std::make_unique<Uart>(kind);
  if (m.uart && m.base == base) m.uart = chip.get();
  m.uarts[base] = std::move(chip);
}

UartKind PcUartKind(uint16_t base) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  auto it = m.uarts.find(base);
  return it == m.uarts.end() ? UartKind::None : it->second->Kind();
}

void PcReset() {
  PcDisconnectLine();
  auto& m = M();
  std::lock_guard lock(m.bus);
  m.InstallDefaultUarts();
  m.pic.Reset();
  std::fill(std::begin(m.vectors), std::end(m.vectors), nullptr);
  m.observer = nullptr;
}

bool PcConnectLine(uint16_t base, int irq, std::shared_ptr<LineDevice> device) {
  PcDisconnectLine();
  auto& m = M();
  {
    std::lock_guard lock(m.bus);
    auto it = m.uarts.find(base);
    if (it == m.uarts.end() || it->second->Kind() == UartKind::None || !device) return false;
    m.uart = it->second.get();
    m.base = base;
    m.irq = irq;
    m.device = std::move(device);
    m.wireInLen = m.wireInPos = m.wireOutLen = m.wireOutPos = 0;
    m.lastReadShort = true;
    m.controlKnown = m.settingsKnown = m.statusKnown = false;
    m.stuck = false;
    m.stop = false;
    // A real UART shows the modem lines at once: a carrier that is already up must be
    // seen by the first status read after open, before the thread has run.
    m.RefreshStatusLocked();
  }
  m.thread = std::thread([&m] { m.Run(); });
  return true;
}

void PcDisconnectLine() {
  auto& m = M();
  if (m.thread.joinable()) {
    m.stop = true;
    m.Kick();
    m.thread.join();
  }
  std::shared_ptr<LineDevice> released;
  {
    std::lock_guard lock(m.bus);
    m.threadId = std::thread::id();
    m.uart = nullptr;
    released = std::move(m.device);
  }
}

bool PcLineConnected() {
  auto& m = M();
  std::lock_guard lock(m.bus);
  return m.uart != nullptr;
}

void PcSetLineObserver(std::function<void(const PcLineEvent&)> observer) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  m.observer = std::move(observer);
}

std::string PcPortName(uint16_t base) {
  for (int i = 0; i < 4; ++i) {
    if (kStandardBases[i] == base) return "COM" + std::to_string(i + 1);
  }
  char text[16];
  std::snprintf(text, sizeof text, "port 0x%X", base);
  return text;
}

}  // namespace vt
