#include "app/AppOpeners.h"

#include "app/MainMenuWindow.h"
#include "hostinfo/HostInfo.h"
#include "hostlink/HostMainMenu.h"
#include "hostlink/LoginWindow.h"
#include "phonebook/PhoneBookWindow.h"
#include "services/Openers.h"
#include "terminal/TerminalTransferMenu.h"
#include "terminal/TerminalWindow.h"
#include "transfer/Downloads.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferWindow.h"

namespace {

void TerminalOpen(int mode) {
  TerminalWindowOpen(static_cast<TerminalMode>(mode));
}

}  // namespace

void OpenersInstall() {
  Openers = {};
  Openers.mainMenuOpen = MainMenuWindowOpen;
  Openers.phoneBookOpen = PhoneBookWindowOpen;
  Openers.loginOpen = LoginWindowOpen;
  Openers.resyncOpen = ResyncWindowOpen;
  Openers.terminalOpen = TerminalOpen;
  Openers.carrierLostOpen = CarrierLostNoticeOpen;
  Openers.systemInfoRefresh = SystemInfoRefresh;
  Openers.sorryNoticeOpen = SorryNoticeOpen;
  Openers.hostNoticeOpen = HostNoticeReact;
  Openers.fileMark = DownloadOfferFile;
  Openers.downloadListOpen = DownloadListOpen;
  Openers.downloadOpen = DownloadFileOpen;
  Openers.fileListingOpen = FileListingOpen;
  Openers.bulletinsOpen = BulletinsOpen;
  Openers.newsOpen = NewsReaderOpen;
  Openers.newsViewerOpen = NewsViewerOpen;
  Openers.newsCaptureOpen = NewsCaptureOpen;
  Openers.transferDownloadOpen = TransferDownloadOpen;
  Openers.transferUploadOpen = FileAllocationOpen;
  Openers.terminalReturn = TerminalReturnAfterTransfer;
  Openers.hostMenuOpen = HostMenuOpen;
  Openers.hostMenusDropConferenceOnes = HostMenusDropConferenceOnes;
}
