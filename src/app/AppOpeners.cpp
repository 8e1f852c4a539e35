/*
 * Fills the global Openers table with functions from the window, host link, transfer and user
 * modules, so that code holding only the table can open a window without including that window's
 * header. Most entries are the subsystems' own functions; two go through small adapters defined
 * here, which settle the arguments or choose between windows. Installing opens nothing: control
 * reaches a window only when a caller later invokes an entry. OpenersInstall must therefore run
 * before the first use of the table.
 */
#include "app/AppOpeners.h"

#include "app/MainMenuWindow.h"
#include "chat/Chat.h"
#include "doors/Doors.h"
#include "hostinfo/HostInfo.h"
#include "hostlink/HostCapture.h"
#include "hostlink/HostMainMenu.h"
#include "hostlink/LoginWindow.h"
#include "messages/MessageEnter.h"
#include "messages/MessageRead.h"
#include "phonebook/PhoneBook.h"
#include "phonebook/PhoneBookWindow.h"
#include "services/Broadcast.h"
#include "services/Openers.h"
#include "services/PolledNotice.h"
#include "terminal/TerminalTransferMenu.h"
#include "terminal/TerminalWindow.h"
#include "transfer/Downloads.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadChoice.h"
#include "transfer/UploadList.h"
#include "transfer/ZmodemTransfer.h"
#include "users/Users.h"

namespace {

// TerminalWindowOpen is also called with a text, in PolledNoticeOpen; this gives the table a
// function that takes the mode alone.
void TerminalOpen(TerminalMode mode) {
  TerminalWindowOpen(mode);
}

// The sysop's chat opens the terminal on the host's first words; the other notices
// open the "Attention!" window.
void PolledNoticeOpen(const PolledNotice& notice) {
  if (notice.kind == NoticeKind::SysopChat) {
    TerminalWindowOpen(TerminalMode::ChatMode, notice.text);
  } else {
    HostNoticeReact(notice);
  }
}

// The host's menus of a conference are work files that outlive every window.
Subscription MenusOfConference;

}  // namespace

void OpenersInstall() {
  // The handle lives at file scope, so it outlasts this call. On a repeated call the new
  // subscription is made first, then assigned over the earlier handle.
  MenusOfConference =
      Subscribe<ConferenceChanged>([](const ConferenceChanged&) { HostMenusDropConferenceOnes(); });
  // Resets the whole table, so an entry not assigned below returns to its default instead of
  // keeping a replacement set earlier. A new entry therefore needs its own line after this one.
  Openers = {};
  Openers.mainMenuOpen = MainMenuWindowOpen;
  Openers.phoneBookOpen = PhoneBookWindowOpen;
  Openers.loginOpen = LoginWindowOpen;
  Openers.resyncOpen = ResyncWindowOpen;
  Openers.terminalOpen = TerminalOpen;
  Openers.carrierLostOpen = CarrierLostNoticeOpen;
  Openers.sorryNoticeOpen = SorryNoticeOpen;
  // Uses the adapter, not HostNoticeReact directly; otherwise a SysopChat notice would miss the
  // terminal's chat mode.
  Openers.hostNoticeOpen = PolledNoticeOpen;
  Openers.fileMark = DownloadOfferFile;
  Openers.downloadListOpen = DownloadListOpen;
  Openers.downloadOpen = DownloadFileOpen;
  Openers.fileListingOpen = FileListingOpen;
  Openers.bulletinsOpen = BulletinsOpen;
  Openers.newsOpen = NewsReaderOpen;
  Openers.newsViewerOpen = NewsViewerOpen;
  Openers.newsCaptureOpen = NewsCaptureOpen;
  Openers.transferDownloadOpen = TransferDownloadOpen;
  Openers.transferUploadOpen = TransferUploadOpen;
  Openers.terminalReturn = TerminalReturnAfterTransfer;
  Openers.zmodemAutoStart = ZmodemAutoStartOpen;
  Openers.uploadListOpen = UploadListOpen;
  Openers.uploadFilesOpen = UploadFilesOpen;
  Openers.selectProtocolOpen = SelectProtocolOpen;
  Openers.hostMenuOpen = HostMenuOpen;
  Openers.usersListOpen = UsersListOpen;
  Openers.userSettingsOpen = UserSettingsOpen;
  Openers.scriptSelectionOpen = ScriptSelectionOpen;
  Openers.hostCaptureOpen = HostCapture;
  Openers.phoneBookUpdatePassword = PhoneBookUpdatePassword;
  Openers.messageEnterOpen = MessageEnterOpen;
  Openers.doorOpen = DoorWindowOpen;
  Openers.pageSysopOpen = PageSysopOpen;
  Openers.chatMenuOpen = ChatMenuOpen;
  Openers.whoOnlineOpen = WhoOnlineOpen;
  Openers.statisticsOpen = StatisticsOpen;
  Openers.noAnswerOfferOpen = NoAnswerOfferOpen;
  Openers.messageReadOpen = MessageReadOpen;
  Openers.hostWindowQuit = HostWindowQuit;
}
