// The idle poll for the host's unsolicited notices between the user's actions: the line
// and the clock around HostNoticeReader. It takes what waits and never waits itself.
#include "platform/clock/Clock.h"
#include "serial/Serial.h"
#include "session/HostLink.h"
#include "session/HostNoticeReader.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

HostNoticeReader& HostLinkNotices() {
  static HostNoticeReader reader;
  return reader;
}

PolledNotice HostPollNotices(bool viewer) {
  HostNoticeReader& reader = HostLinkNotices();
  if (!HostLineUp()) {
    if (!HostSession.carrierLostSeen && !HostSession.hangingUp) HostSession.carrierLostSeen = true;
    reader.Drop();
    return {};
  }
  const HostNoticeReader::Step step = reader.Poll(
      [](uint8_t* into, size_t max) {
        return static_cast<size_t>(SerialReadBlock(into, static_cast<uint16_t>(max)));
      },
      viewer, vt::ClockMonoTicks());
  if (step.silent && !HostSession.captureRunning) {
    SerialPutChar(kIdleByte);
    SerialDrain();
  }
  if (step.erase > 0) HostSendBackspaces(step.erase);
  return step.notice;
}
