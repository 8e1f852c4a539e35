#include "app/AppOpeners.h"

#include "app/MainMenuWindow.h"
#include "hostlink/HostMainMenu.h"
#include "hostlink/LoginWindow.h"
#include "phonebook/PhoneBookWindow.h"
#include "services/Openers.h"
#include "terminal/TerminalTransferMenu.h"
#include "terminal/TerminalWindow.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferWindow.h"

namespace {

void TerminalOpen(int mode) {
  TerminalWindowOpen(static_cast<TerminalMode>(mode));
}

}  // namespace

void OpenersInstall() {
  Openers = {
      MainMenuWindowOpen, PhoneBookWindowOpen,         LoginWindowOpen,   ResyncWindowOpen,
      TerminalOpen,       CarrierLostNoticeOpen,       SystemInfoRefresh, TransferDownloadOpen,
      FileAllocationOpen, TerminalReturnAfterTransfer,
  };
}
