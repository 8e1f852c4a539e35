// Where the dialer meets the host link: the session record filled on a connect and
// the busy pointer around the hang-up.
#pragma once

#include "phonebook/DialerLogic.h"

void DialerSessionSetErrorFree(bool on);
void DialerSessionStore(const DialerLogin& login);
void DialerSetBusy(bool busy);
