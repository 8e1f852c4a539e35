/*
 * Copies a connected entry's login into the shared HostSession record, then reports the connect to
 * the host clock.
 */
#include "phonebook/DialerSession.h"

#include <cstring>

#include "session/HostClock.h"
#include "session/HostLink.h"
#include "session/HostSession.h"

void DialerSessionSetErrorFree(bool on) {
  HostSession.connectionBlock.errorFreeModem = on ? 1 : 0;
}

void DialerSessionStore(const DialerLogin& login) {
  // Sizes come from the destination, so no HostSession field may be larger than its DialerLogin
  // counterpart.
  std::memcpy(HostSession.firstName, login.firstName, sizeof HostSession.firstName);
  std::memcpy(HostSession.lastName, login.lastName, sizeof HostSession.lastName);
  std::memcpy(HostSession.password, login.password, sizeof HostSession.password);
  std::memcpy(HostSession.bbsName, login.bbsName, sizeof HostSession.bbsName);
  HostSession.entryIndex = static_cast<uint16_t>(login.entryIndex);
  HostSession.connectionBlock.errorFreeModem = login.errorFree ? 1 : 0;
  HostClockConnected();
}

void DialerSetBusy(bool busy) {
  SetBusyPointer(busy);
}
