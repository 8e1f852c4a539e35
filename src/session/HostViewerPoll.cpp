#include "session/HostViewerPoll.h"

#include "services/Openers.h"
#include "session/HostLink.h"
#include "session/HostSession.h"

void HostViewerPoll() {
  if (!HostSession.carrierLostSeen) {
    const PolledNotice notice = HostPollNotices(true);
    if (notice && !HostSession.carrierLostSeen && Openers.hostNoticeOpen) {
      Openers.hostNoticeOpen(notice);
    }
  }
  if (HostSession.carrierLostSeen && !HostSession.carrierNoticeOpen && Openers.carrierLostOpen) {
    HostSession.carrierNoticeOpen = true;
    Openers.carrierLostOpen();
  }
}
