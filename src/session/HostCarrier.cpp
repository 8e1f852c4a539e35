// The carrier check every host window makes first on each event.
#include "serial/Serial.h"
#include "services/Openers.h"
#include "session/HostLink.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

bool HostCheckCarrier(bool* noticeOpened) {
  if (noticeOpened) *noticeOpened = false;
  if (HostLineUp()) return true;
  if (!HostSession.carrierLostSeen && !HostSession.hangingUp) {
    HostSession.carrierLostSeen = true;
    Openers.carrierLostOpen();
    HostSession.carrierNoticeOpen = true;
    if (noticeOpened) *noticeOpened = true;
  }
  return false;
}
