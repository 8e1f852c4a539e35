/*
 * Passes the busy state to the kit once one is installed.
 */
#include "services/BusyPointer.h"

#include "platform/ui/Kit.h"

void SetBusyPointer(bool busy) {
  if (ui::KitInstalled()) ui::SetBusy(busy);
}
