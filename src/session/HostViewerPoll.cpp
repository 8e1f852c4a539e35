#include "session/HostViewerPoll.h"

#include "services/Openers.h"
#include "session/HostLink.h"
#include "session/HostSession.h"

void HostViewerPoll() {
  if (!HostSession.carrierLostSeen) {
    const int result = HostPollNotices(true);
    if (result != 0 && !HostSession.carrierLostSeen && Openers.hostNoticeOpen) {
      Openers.hostNoticeOpen(result);
    }
  }
  if (HostSession.carrierLostSeen && !HostSession.carrierNoticeOpen && Openers.carrierLostOpen) {
    HostSession.carrierNoticeOpen = true;
    Openers.carrierLostOpen();
  }
}
