// The session-wide notices: carrier lost, "Sorry!", "Attention!".
#include <string>

#include "hostlink/HostMainMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "serial/Serial.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostClock.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

// Puts up the session's notices and runs the shared way back to the main menu. Each opener clears
// the busy pointer where a host wait may have set it, asks HostNoticeOpen for a numbered slot and
// hangs its follow-up on onOk or onGone. The carrier-lost notice ends in the session end here: the
// waits are called off before the work files go and the windows close. The two notices with an
// asker post an event back to it, and the asker goes on from there.
void HostSessionEndToMainMenu() {
  // First: a window whose closing would talk to the host (the terminal's way back, the
  // login's road to the host main menu) must not wait on a host that has said goodbye.
  HostWaitSessionEnding();
  DeleteWorkFiles();
  HostClockEnded();
  WindowRegistryCloseAll();
  if (WindowRegistry[kMainMenuSlot] == nullptr) Openers.mainMenuOpen();
}

void CarrierLostNoticeOpen() {
  // A drop can be noticed by more than one poll; the slot keeps the notice single.
  if (WindowRegistry[kCarrierLostSlot] != nullptr) return;
  SetBusyPointer(false);
  HostNotice* n = HostNoticeOpen(kCarrierLostSlot, CentreColumn - 20, CentreRow - 4, 40, 8,
                                 "NOTICE!", {{1, -1, "Carrier has been lost!!"}}, 18, 3);
  if (!n) return;
  n->onGone = [] {
    HostSessionEndToMainMenu();
    // Cleared last, so the flag still stands while the windows are being closed.
    HostSession.carrierNoticeOpen = false;
  };
}

void NoAnswerOfferOpen(ui::Window* asker) {
  SetBusyPointer(false);
  HostNotice* n =
      HostNoticeOpen(kNoAnswerSlot, CentreColumn - 25, CentreRow - 4, 50, 8, "No answer",
                     {{1, -1, "The host has not answered for a minute."}}, 10, 4, " ~Hang up ");
  if (!n) return;
  // The waits are called off before the offer closes, so the asker finds that state when its event
  // arrives.
  n->onOk = [n] {
    HostWaitHangUp();
    n->Close();
  };
  n->Add<ui::Button>(30, 4, 8, " ~Wait ", [n] { n->Close(); });
  n->onGone = [asker] {
    // The asker may have closed while the offer stood open; posting to it then would use a dead
    // pointer.
    if (asker && ui::Windows().Contains(asker)) asker->Post(kNoAnswerClosedEvent);
  };
}

void SorryNoticeOpen(ui::Window* asker) {
  SetBusyPointer(false);
  HostNotice* n = HostNoticeOpen(
      kSorrySlot, CentreColumn - 22, CentreRow - 5, 44, 10, "Sorry!",
      {{1, 1, "This BBS will not allow you to perform"}, {2, 1, "that particular function."}}, 18,
      4);
  if (!n) return;
  n->onGone = [asker] {
    if (asker && ui::Windows().Contains(asker)) asker->Post(kSorryClosedEvent);
  };
}

void WarningWindowOpen(const PolledNotice& notice) {
  std::string l1, l2, l3;
  // A time warning and new mail each fill their own lines; an unused line stays empty, and another
  // kind opens nothing.
  switch (notice.kind) {
    case NoticeKind::TimeWarning:
      l1 = "WARNING!  You have " + notice.text + " minutes remaining!";
      l2 = "You will be kicked off of the system at that time!";
      break;
    case NoticeKind::ChatRequest:
      l1 = notice.text + " wants to chat with you!";
      l2 = " To chat with them, select Internode Chat under the 'Other' menu";
      l3 = " item and select Chat With Other Node, and enter node number " +
           std::to_string(notice.node) + ".";
      break;
    case NoticeKind::NewMail:
      l1 = "You have some new mail!";
      l2 = " To read it, join the " + notice.text + " conference, and ";
      l3 = " select read new mail.";
      break;
    default:
      return;
  }
  HostNoticeOpen(kWarningSlot, CentreColumn - 35, CentreRow - 5, 70, 10, "Attention!",
                 {{1, -1, l1}, {2, -1, l2}, {3, -1, l3}}, 33, 6);
}
