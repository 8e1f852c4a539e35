#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/pc/Pc.h"
#include "platform/pc/Pic.h"

namespace vt {
namespace {

// After RTS falls the far end still gets out what is already on the cable.
constexpr size_t kWireBytes = 16;
// One read of the device, and the most the cable towards the device holds.
constexpr size_t kRunBytes = 4096;
constexpr int kStatusPollMillis = 100;  // modem lines of devices that cannot signal them
// Passes over the line a program thread makes before it leaves the rest to the
// hardware thread (a UART without FIFO takes one byte a pass).
constexpr int kServeRounds = 64;
// A read of this many bytes or fewer is tiny; this many tiny reads in a row make a
// trickle, gathered every kGatherChars character times (a FIFO's worth), so a thread
// wakes once for a run of bytes instead of once for each. While it trickles, a read of
// up to two gathers' worth keeps it so.
constexpr size_t kTinyRun = 8;
constexpr int kTrickleReads = 3;
constexpr int kGatherChars = 16;
// While a program thread serves the line itself (it waits on the device or gathers the
// trickle), the hardware thread leaves received bytes to it and only looks again after
// this many gathers (or kHoldMinMillis) without such a serve.
constexpr int kHoldGathers = 8;
constexpr int kHoldMinMillis = 50;

constexpr uint16_t kStandardBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// Per thread: how deep it holds the interrupt flag, and whether it runs a handler.
thread_local int flagDepth = 0;
thread_local bool inHandler = false;

struct UartSlot {
  uint16_t base;
  std::unique_ptr<Uart> uart;
};

struct QueuedEvent {
  PcLineEvent event;
  std::vector<uint8_t> bytes;
};

struct Machine {
  std::mutex bus;  // every register access and the line state below
  std::vector<UartSlot> uarts;
  Pic pic;
  InterruptHandler vectors[256] = {};
  std::recursive_mutex interruptFlag;
  std::function<void(const PcLineEvent&)> observer;
  std::vector<QueuedEvent> events;  // for the observer, in order (bus held)
  std::mutex reporting;             // held by the one thread calling the observer

  // The line (bus held).
  Uart* uart = nullptr;
  uint16_t base = 0;
  int irq = 0;
  std::shared_ptr<LineDevice> device;
  uint8_t wireIn[kRunBytes] = {};  // taken from the device, not yet in the FIFO
  size_t wireInLen = 0, wireInPos = 0;
  size_t afterDrop = kWireBytes;  // what may still arrive while RTS is down
  bool lastReadShort = true;
  int tinyReads = 0;  // reads in a row that gave a few bytes only, with nothing sent between
  // The line trickles: the hardware thread gathers its bytes a few character times at a
  // time, as a FIFO does, instead of waking (and waking the program) for each one.
  std::atomic<bool> trickle{false};
  uint64_t bytesRead = 0;  // taken from the device so far
  size_t expected = 0;     // bytes the reader waits for (PcLineExpect)
  // When a program thread's gather is to serve the line (0: none planned).
  std::atomic<int64_t> gatherAt{0};
  // When a program thread waiting on the line last served it (PcServeLine, PcServeGathered).
  std::atomic<int64_t> programServedAt{INT64_MIN / 2};
  uint8_t wireOut[kRunBytes] = {};  // out of the FIFO, not yet taken by the device
  size_t wireOutLen = 0, wireOutPos = 0;
  bool controlKnown = false, appliedDtr = false, appliedRts = false;
  bool settingsKnown = false;
  LineSettings appliedSettings;
  std::atomic<uint32_t> appliedSettingsBps{9600};
  bool statusKnown = false;
  LineStatus lastStatus;
  bool stuck = false;
  uint64_t stuckActivity = 0;
  // What the hardware thread last waited for; a pass on another thread that changes
  // it wakes the thread (it would otherwise wait for the wrong thing for good).
  bool waitsRead = false, waitsWrite = false;

  std::thread thread;
  std::atomic<std::thread::id> threadId{};
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> wakeups{0};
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
      if (DeliverableLocked() > 0 && uart->ReceiveRoom() > 0) return true;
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
    for (uint16_t b : kStandardBases) uarts.push_back({b, std::make_unique<Uart>()});
  }

  UartSlot* Slot(uint16_t base) {
    for (auto& slot : uarts) {
      if (slot.base == base) return &slot;
    }
    return nullptr;
  }

  Uart* Find(uint16_t port, int* reg) {
    // The plugged-in UART first: the driver's accesses all go there.
    if (uart && static_cast<uint16_t>(port - base) < 8) {
      *reg = port - base;
      return uart;
    }
    for (auto& slot : uarts) {
      if (static_cast<uint16_t>(port - slot.base) < 8) {
        *reg = port - slot.base;
        return slot.uart.get();
      }
    }
    return nullptr;
  }

  // The connected UART's data register with the divisor latch closed.
  bool IsDataPortLocked(uint16_t port) const {
    return uart && port == base && !(uart->Lcr() & 0x80);
  }

  bool OnHardwareThread() const { return threadId.load() == std::this_thread::get_id(); }

  void Kick() {
    uint64_t one = 1;
    [[maybe_unused]] auto n = write(kickFd, &one, sizeof one);
  }

  void DrainKick() {
    uint64_t value;
    [[maybe_unused]] auto n = read(kickFd, &value, sizeof value);
  }

  void ReportLocked(const PcLineEvent& event, const uint8_t* bytes = nullptr, size_t n = 0) {
    if (!observer) return;
    events.push_back({event, std::vector<uint8_t>(bytes, bytes + n)});
  }

  // Hands queued events to the observer, bus not held. A thread finding another one
  // reporting leaves its events to it: that one looks again before it stops.
  void FlushReports() {
    std::unique_lock turn(reporting, std::try_to_lock);
    if (!turn.owns_lock()) return;
    for (;;) {
      std::vector<QueuedEvent> batch;
      std::function<void(const PcLineEvent&)> to;
      {
        std::lock_guard lock(bus);
        if (events.empty()) {
          turn.unlock();  // under the bus: whoever queues next finds the turn free
          return;
        }
        batch.swap(events);
        to = observer;
      }
      for (auto& queued : batch) Hand(to, queued);
    }
  }

  static void Hand(const std::function<void(const PcLineEvent&)>& to, QueuedEvent& queued) {
    if (!to) return;
    if (queued.event.kind == PcLineEvent::Received) {
      queued.event.bytes = queued.bytes.data();
      queued.event.n = queued.bytes.size();
    }
    to(queued.event);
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
      ReportLocked(e);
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
        appliedSettingsBps = s.bitsPerSecond;
        moved = true;
      }
    }
    return moved;
  }

  // Hands the cable's bytes to the device; false when it took none of them.
  bool WriteDeviceLocked() {
    if (wireOutPos == wireOutLen) return false;
    size_t n = device->Write(wireOut + wireOutPos, wireOutLen - wireOutPos);
    wireOutPos += n;
    // What the device left moves to the front, so the FIFO can follow it.
    std::memmove(wireOut, wireOut + wireOutPos, wireOutLen - wireOutPos);
    wireOutLen -= wireOutPos;
    wireOutPos = 0;
    return n > 0;
  }

  // The transmit FIFO onto the cable, writing the cable to the device when it is full.
  // False when the FIFO could not be emptied (the device is full).
  bool ShiftOutLocked() {
    // The program answers: what comes next is a reply, to be taken at once.
    if (uart->TransmitPending() > 0) {
      tinyReads = 0;
      trickle = false;
      expected = 0;
    }
    while (uart->TransmitPending() > 0) {
      if (wireOutLen == kRunBytes && !WriteDeviceLocked()) return false;
      wireOutLen += uart->TakeTransmit(wireOut + wireOutLen, kRunBytes - wireOutLen);
    }
    return true;
  }

  bool PumpTransmitLocked() {
    bool moved = uart->TransmitPending() > 0;
    ShiftOutLocked();
    // Until the device refuses (then POLLOUT is waited for).
    while (WriteDeviceLocked()) moved = true;
    return moved;
  }

  // Writes of the holding register from a handler: the transmitter keeps shifting bytes
  // out while the FIFO fills, so a run is limited by the device, not by the FIFO.
  size_t TransmitRunLocked(const uint8_t* src, size_t n) {
    size_t put = uart->WriteRun(src, n);
    if (!inHandler) return put;
    while (put < n && ShiftOutLocked()) {
      size_t k = uart->WriteRun(src + put, n - put);
      if (k == 0) break;
      put += k;
    }
    // The cable reaches the device on the pass after the handler, so the runs of one
    // burst (the ring's end, then its start) go out in one write.
    ShiftOutLocked();
    return put;
  }

  size_t DeliverableLocked() const {
    size_t left = wireInLen - wireInPos;
    return uart->Rts() ? left : std::min(left, afterDrop);
  }

  // A run from the device onto an empty cable; the far end sends only while RTS is up.
  bool ReadDeviceLocked() {
    if (wireInPos < wireInLen || !uart->Rts()) return false;
    wireInLen = device->Read(wireIn, kRunBytes);
    wireInPos = 0;
    lastReadShort = wireInLen < kRunBytes;
    if (wireInLen == 0) return false;
    bytesRead += wireInLen;
    expected = expected > wireInLen ? expected - wireInLen : 0;
    // Runs of a few bytes one after another: the line trickles at its speed.
    const size_t tiny = trickle ? 2 * kGatherChars : kTinyRun;
    tinyReads = wireInLen <= tiny ? tinyReads + 1 : 0;
    trickle = tinyReads >= kTrickleReads;
    PcLineEvent e;
    e.kind = PcLineEvent::Received;
    ReportLocked(e, wireIn, wireInLen);
    return true;
  }

  // The cable into the receive FIFO, as far as it has room.
  bool FeedFifoLocked() {
    if (uart->Rts()) afterDrop = kWireBytes;
    size_t n = std::min(DeliverableLocked(), uart->ReceiveRoom());
    if (n == 0) return false;
    uart->Receive(wireIn + wireInPos, n);
    wireInPos += n;
    if (!uart->Rts()) afterDrop -= n;
    return true;
  }

  // Reads of the receive buffer from a handler: bytes keep arriving while it reads, so
  // an emptied FIFO fills again from the cable (and the cable from the device).
  size_t ReceiveRunLocked(uint8_t* dst, size_t max) {
    size_t got = uart->ReadRun(dst, max);
    if (!inHandler) return got;
    while (got < max) {
      if (wireInPos == wireInLen) ReadDeviceLocked();
      if (!FeedFifoLocked()) break;
      got += uart->ReadRun(dst + got, max - got);
    }
    return got;
  }

  bool PumpReceiveLocked(bool mayRead) {
    bool moved = false;
    if (mayRead) moved |= ReadDeviceLocked();
    moved |= FeedFifoLocked();
    bool wireEmpty = wireInPos == wireInLen;
    // A break follows everything received before it.
    if (wireEmpty && uart->ReceiveQueued() == 0 && device->TakeBreak()) {
      uart->ReceiveBreak();
      PcLineEvent e;
      e.kind = PcLineEvent::Break;
      ReportLocked(e);
      moved = true;
    }
    uart->SetLineIdle(DeliverableLocked() == 0 && (lastReadShort || !uart->Rts()));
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
    ReportLocked(e);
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
      if (handler) {
        ++flagDepth;
        inHandler = true;
        handler();
        inHandler = false;
        --flagDepth;
      }
      ++delivered;
      std::lock_guard lock(bus);
      stuck = uart && uart->Activity() == before;
      if (stuck) stuckActivity = before;
    }
    return delivered;
  }

  // One pass over the line: control lines and settings out, the transmitter emptied,
  // a run received, the modem lines read. *readNothing: a read of the device was due and
  // gave nothing. True when anything moved.
  bool ServiceLocked(bool mayRead, bool* readNothing) {
    bool moved = ApplyControlLocked();
    moved |= PumpTransmitLocked();
    const LineStatus seen = device->Status();
    const bool reads = mayRead && wireInPos == wireInLen && uart->Rts();
    moved |= PumpReceiveLocked(mayRead);
    *readNothing = reads && wireInPos == wireInLen;
    moved |= RefreshStatusLocked(seen);
    return moved;
  }

  bool WantReadLocked() const { return wireInPos == wireInLen && uart->Rts(); }

  int64_t GatherNanos(size_t chars = kGatherChars) const {
    const uint32_t bps = std::max<uint32_t>(appliedSettingsBps.load(), 300);
    return static_cast<int64_t>(chars * 10 * 1000000000ull / bps);
  }
  static int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // How long the hardware thread leaves the line to a program thread serving it.
  int64_t HoldNanos() const {
    return std::max<int64_t>(kHoldGathers * GatherNanos(), kHoldMinMillis * 1000000ll);
  }
  bool WantWriteLocked() const { return wireOutPos < wireOutLen; }

  // On the program's thread, at the end of its interrupt-off section: the line moves
  // what it can and raised interrupts are served here, as a PC takes them when its flag
  // comes back on, without a trip through the hardware thread. That thread is woken
  // only when work is left over or what it waits for has changed.
  void ServeHere() {
    bool served = false;
    for (int round = 0; round < kServeRounds; ++round) {
      {
        std::lock_guard lock(bus);
        if (!uart || !device) return;
        bool readNothing = false;
        // A short read emptied the device: the next rounds only move what was read.
        bool moved = ServiceLocked(round == 0 || !lastReadShort, &readNothing);
        if (!moved && !(uart->IrqAsserted() && pic.CanDeliver(irq))) break;
      }
      Deliver();
      FlushReports();
      served = true;
    }
    if (served) ClockNotify();
    bool wake;
    {
      std::lock_guard lock(bus);
      wake = uart && (WantReadLocked() != waitsRead || WantWriteLocked() != waitsWrite ||
                      uart->TransmitPending() > 0 || (uart->IrqAsserted() && pic.CanDeliver(irq)));
    }
    if (wake) Kick();
  }

  // After a read that found nothing: true when the device still signals input and a
  // second pass finds nothing either. *moved: that pass moved something.
  bool StillReadableButEmpty(int fd, bool* moved) {
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
    bool readNothing = false;
    {
      std::lock_guard lock(bus);
      if (!uart || !device) return false;
      *moved = ServiceLocked(true, &readNothing);
    }
    *moved |= Deliver() > 0;
    FlushReports();
    return readNothing && !*moved;
  }

  void Run() {
    threadId = std::this_thread::get_id();
    bool deviceSignalled = false;
    bool backoff = false;
    bool gathered = false;  // the last wait was a trickle's gathering pause
    auto nextStatusPoll = std::chrono::steady_clock::now();
    while (!stop.load()) {
      bool moved = false, readNothing = false;
      bool wantRead = false, wantWrite = false;
      int fd = -1, statusFd = -1;
      {
        std::lock_guard lock(bus);
        moved = ServiceLocked(!backoff, &readNothing);
        wantRead = WantReadLocked() && !backoff;
        wantWrite = WantWriteLocked();
        waitsRead = WantReadLocked();
        waitsWrite = wantWrite;
        fd = device->Fd();
        statusFd = device->StatusFd();
      }
      moved |= Deliver() > 0;
      FlushReports();
      if (gathered && readNothing && !moved) {
        tinyReads = 0;  // the line went quiet: the next byte is answered at once
        trickle = false;
      }
      gathered = false;
      // A device that said it was readable but gave nothing when read is left alone
      // until the next status poll, so a hung-up tty cannot make this loop spin; but only
      // when it still says so: most often the program's thread took the bytes first.
      if (deviceSignalled && readNothing && !moved) backoff = StillReadableButEmpty(fd, &moved);
      deviceSignalled = false;
      if (moved) {
        // Waiters learn of progress once a run, not once a byte.
        ClockNotify();
        continue;
      }
      if (backoff) wantRead = false;

      pollfd fds[3] = {{kickFd, POLLIN, 0}, {fd, 0, 0}, {statusFd, POLLIN, 0}};
      if (wantRead) fds[1].events |= POLLIN;
      if (wantWrite) fds[1].events |= POLLOUT;
      if (fd < 0 || !fds[1].events) fds[1].fd = -1;
      // A device that signals its lines needs no poll; only a backed-off one does.
      int timeout = -1;
      // On the test clock the program's waits do not serve the line: no hold there.
      const int64_t held = ClockIsTest() ? 0
                                         : std::max(programServedAt.load(), gatherAt.load()) +
                                               HoldNanos() - NowNanos();
      if (wantRead && (held > 0 || trickle)) {
        // A program thread serves the line itself: received bytes are left to it, and
        // this thread looks again only if it stops. Else a trickle is gathered here: a
        // few more characters come before it looks again.
        fds[1].events &= static_cast<short>(~POLLIN);
        if (!fds[1].events) fds[1].fd = -1;
        const int64_t ns = held > 0 ? held : GatherNanos();
        const timespec pause{static_cast<time_t>(ns / 1000000000),
                             static_cast<long>(ns % 1000000000)};
        if (ppoll(fds, 3, &pause, nullptr) > 0 && (fds[0].revents & POLLIN)) DrainKick();
        ++wakeups;
        gathered = held <= 0;
        continue;
      }
      if (statusFd < 0 || backoff) {
        auto now = std::chrono::steady_clock::now();
        if (now >= nextStatusPoll)
          nextStatusPoll = now + std::chrono::milliseconds(kStatusPollMillis);
        timeout = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(nextStatusPoll - now).count() +
            1);
      }
      int r = poll(fds, 3, timeout);
      ++wakeups;
      if (timeout >= 0 && std::chrono::steady_clock::now() >= nextStatusPoll) backoff = false;
      if (r <= 0) continue;
      if (fds[0].revents & POLLIN) DrainKick();
      if (fds[1].revents) {
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
          backoff = true;
        } else if (fds[1].revents & POLLIN) {
          deviceSignalled = true;
        }
      }
    }
    // Unplugging: the last line changes and queued bytes still reach the device.
    {
      std::lock_guard lock(bus);
      ApplyControlLocked();
      PumpTransmitLocked();
    }
    FlushReports();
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
  int reg = 0;
  Uart* u = m.Find(port, &reg);
  if (!u) return Pic::Owns(port) ? m.pic.Read(port) : 0xFF;
  if (reg == uart::kLsr && u == m.uart && u->TransmitPending() > 0 && inHandler) {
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

size_t PortInRun(uint16_t port, uint8_t* dst, size_t max) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  return m.IsDataPortLocked(port) ? m.ReceiveRunLocked(dst, max) : 0;
}

size_t PortOutRun(uint16_t port, const uint8_t* src, size_t n) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  return m.IsDataPortLocked(port) ? m.TransmitRunLocked(src, n) : 0;
}

void PortOut(uint16_t port, uint8_t value) {
  auto& m = M();
  bool wake = false;
  bool report = false;
  {
    std::lock_guard lock(m.bus);
    int reg = 0;
    Uart* u = m.Find(port, &reg);
    if (!u && Pic::Owns(port)) {
      m.pic.Write(port, value);
      wake = m.uart != nullptr;
    } else {
      if (!u || u != m.uart) return;
      u->Write(reg, value);
      // DTR and RTS reach the cable as the register is written, as on a real port.
      if (reg == uart::kMcr && m.device) report = m.ApplyControlLocked();
      // The hardware thread needs waking for a raised interrupt or a line change; a
      // transmitter start while it is already running changes nothing.
      wake = reg != uart::kIer || u->IrqAsserted();
    }
  }
  if (inHandler || m.OnHardwareThread()) return;  // its caller reports and looks again
  if (report) m.FlushReports();
  // Inside an interrupt-off section the end of the section serves the line here and
  // wakes the hardware thread only if it must.
  if (wake && flagDepth == 0) m.Kick();
}

void InterruptsDisable() {
  M().interruptFlag.lock();
  ++flagDepth;
}
void InterruptsEnable() {
  auto& m = M();
  bool outermost = --flagDepth == 0;
  m.interruptFlag.unlock();
  // As on a PC, an interrupt raised in the section is taken as the flag comes back on.
  if (outermost && !inHandler && !m.OnHardwareThread()) m.ServeHere();
}

int PcLineFd() {
  auto& m = M();
  std::lock_guard lock(m.bus);
  // A trickle is gathered by the hardware thread.
  return m.uart && m.device && m.WantReadLocked() && !m.trickle ? m.device->Fd() : -1;
}

void PcServeLine() {
  auto& m = M();
  if (flagDepth != 0 || inHandler || m.OnHardwareThread()) return;
  m.ServeHere();
  // This thread keeps up with the line (it emptied the device): the next bytes are left
  // to it. A line that streams faster is read by the hardware thread too, meanwhile.
  std::lock_guard lock(m.bus);
  if (m.lastReadShort) m.programServedAt = m.NowNanos();
}

void PcLineExpect(size_t n) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  m.expected = n;
}

int64_t PcLineGatherNanos() {
  auto& m = M();
  std::lock_guard lock(m.bus);
  // On the test clock the hardware thread gathers: a sleep would be real time.
  if (!m.uart || !m.device || !m.trickle || !m.WantReadLocked() || ClockIsTest()) return -1;
  // Planned once and kept, so a poll woken by something else waits only for the rest.
  const int64_t now = m.NowNanos();
  if (m.gatherAt.load() == 0)
    m.gatherAt = now + m.GatherNanos(std::max<size_t>(kGatherChars, m.expected));
  return std::max<int64_t>(0, m.gatherAt.load() - now);
}

void PcServeGathered() {
  auto& m = M();
  if (flagDepth != 0 || inHandler || m.OnHardwareThread()) return;
  uint64_t before;
  {
    std::lock_guard lock(m.bus);
    before = m.bytesRead;
    m.programServedAt = m.NowNanos();
    m.gatherAt = 0;
  }
  m.ServeHere();
  std::lock_guard lock(m.bus);
  if (m.uart && m.bytesRead == before && m.uart->ReceiveQueued() == 0) {
    m.tinyReads = 0;  // the line went quiet: the next byte is answered at once
    m.trickle = false;
  }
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
  if (UartSlot* slot = m.Slot(base)) {
    slot->uart = std::move(chip);
  } else {
    m.uarts.push_back({base, std::move(chip)});
  }
}

UartKind PcUartKind(uint16_t base) {
  auto& m = M();
  std::lock_guard lock(m.bus);
  UartSlot* slot = m.Slot(base);
  return slot ? slot->uart->Kind() : UartKind::None;
}

void PcReset() {
  PcDisconnectLine();
  auto& m = M();
  std::lock_guard lock(m.bus);
  m.InstallDefaultUarts();
  m.pic.Reset();
  std::fill(std::begin(m.vectors), std::end(m.vectors), nullptr);
  m.observer = nullptr;
  m.events.clear();
}

bool PcConnectLine(uint16_t base, int irq, std::shared_ptr<LineDevice> device) {
  PcDisconnectLine();
  auto& m = M();
  {
    std::lock_guard lock(m.bus);
    UartSlot* slot = m.Slot(base);
    if (!slot || slot->uart->Kind() == UartKind::None || !device) return false;
    m.uart = slot->uart.get();
    m.base = base;
    m.irq = irq;
    m.device = std::move(device);
    m.wireInLen = m.wireInPos = m.wireOutLen = m.wireOutPos = 0;
    m.afterDrop = kWireBytes;
    m.lastReadShort = true;
    m.tinyReads = 0;
    m.trickle = false;
    m.expected = 0;
    m.gatherAt = 0;
    m.controlKnown = m.settingsKnown = m.statusKnown = false;
    m.stuck = false;
    m.stop = false;
    // A real UART shows the modem lines at once: a carrier that is already up must be
    // seen by the first status read after open, before the thread has run.
    m.RefreshStatusLocked();
  }
  m.FlushReports();
  m.thread = std::thread([&m] {
    pthread_setname_np(pthread_self(), "uart");  // told apart in measurements
    m.Run();
  });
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
  {
    // Waits for a report in progress, so the old observer is not called after this;
    // what was queued for it still reaches it.
    std::lock_guard turn(m.reporting);
    std::vector<QueuedEvent> batch;
    std::function<void(const PcLineEvent&)> old;
    {
      std::lock_guard lock(m.bus);
      batch.swap(m.events);
      old = std::move(m.observer);
      m.observer = std::move(observer);
    }
    for (auto& queued : batch) m.Hand(old, queued);
  }
  m.FlushReports();  // events queued meanwhile, for the new observer
}

uint64_t PcLineWakeups() {
  return M().wakeups.load();
}

bool PcLineIsVirtual() {
  auto& m = M();
  std::lock_guard lock(m.bus);
  return m.device && m.device->IsVirtual();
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
