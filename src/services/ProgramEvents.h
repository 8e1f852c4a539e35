// The program's private event numbers, one name and one value each, grouped by the
// subsystem whose windows receive them. A window posts most of them to itself. Two
// subsystems number a run of their own (the login's steps, the transfer's); their runs
// are reserved here and the check below keeps every other event out of them.
#pragma once

#include "services/DistinctIds.h"

// Shared by every host window (and the terminal, whose poll 10000 from anywhere starts).
constexpr int kHostPollEvent = 10000;
constexpr int kHostSilentEvent = 10001;
constexpr int kSorryClosedEvent = 10002;
constexpr int kNoAnswerClosedEvent = 10003;  // the "No answer" offer has closed

// The common dialogs: delivered to the window in front once the box has closed (the
// close is handled first).
constexpr int NoticeAckEvent = 29997;        // a ShowNotice box was acknowledged
constexpr int ConfirmNoEvent = 29998;        // ConfirmBox: "~No"
constexpr int ConfirmYesEvent = 29999;       // ConfirmBox: "~Yes"
constexpr int FileChosenEvent = 10130;       // FileSelector: a file was chosen
constexpr int SelectCancelledEvent = 10132;  // FileSelector: "~Cancel"

// The login: its steps are the run from kLoginFirstEvent (LoginWindow.cpp); the
// phone book posts the start.
constexpr int kLoginFirstEvent = 10160;
constexpr int kLoginEventCount = 17;
constexpr int kLoginStartEvent = 10167;

// The transfer engine's steps, queued as events of the transfer window
// (TransferEngine.h), lie in this run.
constexpr int kTransferFirstStep = 10100;
constexpr int kTransferLastStep = 10129;

// The phone book and its dialer.
constexpr int kDialerCycleEvent = 10190;
constexpr int kDialerDialEvent = 10191;
constexpr int kDialerPollEvent = 10192;
constexpr int kPhoneBookAddEvent = 10195;
constexpr int kIconListReopenEvent = 10196;

// The terminal.
constexpr int kTerminalEndedEvent = 10204;
constexpr int kTerminalCloseEvent = 10205;
constexpr int kTerminalRepollEvent = 10206;
constexpr int kTerminalHintEndEvent = 10207;

// The users' windows: each starts its talk with the host, reads on, and takes its
// "~Ok" and "~Cancel" (the user settings, the script questionnaires).
constexpr int kUsersStartEvent = 11600;
constexpr int kUsersReadEvent = 11601;
constexpr int kUsersOkEvent = 11602;
constexpr int kUsersCancelEvent = 11603;
// Message entry: the host dialogue's poll, its silence and close; the keep-alives of
// the editor window and of "Import text"; a reply's editor window has closed (posted to
// the message reader, which reads on).
constexpr int kEntryPollEvent = 11300;
constexpr int kEntrySilentEvent = 11301;
constexpr int kEntryCloseEvent = 11302;
constexpr int kEnterKeepAliveEvent = 11303;
constexpr int kImportKeepAliveEvent = 11304;
constexpr int kReplyEndedEvent = 11310;
// Uploads: an entry deleted from the list, the description window's wait for the host.
constexpr int kUploadDeleteEvent = 11100;
constexpr int kUploadDescriptionPollEvent = 11101;
// Doors and the sysop page.
constexpr int kDoorRequestEvent = 11500;     // the name goes to the host after "M"
constexpr int kDoorEntryAgainEvent = 11501;  // the refusal acknowledged: the entry is back
constexpr int kDoorRefusedEvent = 11502;     // the password window closed after a refusal
constexpr int kDoorOpenedEvent = 11503;      // the password window closed, the door loading
constexpr int kPageCancelEvent = 11510;      // the page's "~Cancel"
constexpr int kPageSecondEvent = 11511;      // a second of the page's countdown has gone

// Node chat.
constexpr int kChatExitDueEvent = 11520;  // "~Exit Chat" went unanswered: close anyway
// Message reading: the capture runs once the reader is drawn.
constexpr int kMessageGetEvent = 11200;
// The downloads' dialogs.
constexpr int kDownloadRetypeEvent = 11000;    // type the command again, with the name
constexpr int kPasswordRefusedEvent = 11001;   // the host refused the file password
constexpr int kDownloadReceiveEvent = 11003;   // the host accepted: receive
constexpr int kPasswordAcceptedEvent = 11004;  // the password window closed, no refusal
constexpr int kBatchCheckStepEvent = 11005;    // the batch check's next command

// The file error report's once-a-second automatic retry.
constexpr int kFileRetrySecondEvent = 10290;

// The system information's clocks move on once a second.
constexpr int kSystemInfoTickEvent = 10300;

// Conferences: a notice of the join closed; the selection window starts.
constexpr int kJoinNoticeClosedEvent = 11400;
constexpr int kSelectStartEvent = 11401;

namespace program_events_detail {
// clang-format off
constexpr int kAll[] = {
    kHostPollEvent,           kHostSilentEvent,     kSorryClosedEvent,     kNoAnswerClosedEvent,
    NoticeAckEvent,           ConfirmNoEvent,       ConfirmYesEvent,       FileChosenEvent,
    SelectCancelledEvent,     kDialerCycleEvent,    kDialerDialEvent,
    kDialerPollEvent,         kPhoneBookAddEvent,   kIconListReopenEvent,  kTerminalEndedEvent,
    kTerminalCloseEvent,      kTerminalRepollEvent, kTerminalHintEndEvent, kFileRetrySecondEvent,
    kUsersStartEvent,         kUsersReadEvent,      kUsersOkEvent,         kUsersCancelEvent,
    kEntryPollEvent,          kEntrySilentEvent,    kEntryCloseEvent,      kEnterKeepAliveEvent,
    kImportKeepAliveEvent,    kReplyEndedEvent,
    kJoinNoticeClosedEvent,   kSelectStartEvent,
    kUploadDeleteEvent,       kUploadDescriptionPollEvent,
    kDoorRequestEvent,        kDoorEntryAgainEvent, kDoorRefusedEvent,     kDoorOpenedEvent,
    kPageCancelEvent,         kPageSecondEvent,     kChatExitDueEvent,     kMessageGetEvent,
    kDownloadRetypeEvent,     kPasswordRefusedEvent, kDownloadReceiveEvent, kPasswordAcceptedEvent,
    kBatchCheckStepEvent,     kSystemInfoTickEvent};
// clang-format on
static_assert(IdsDistinct(kAll), "two events share a number");

template <size_t N>
constexpr bool NoneIn(const int (&ids)[N], int first, int last) {
  for (int id : ids) {
    if (id >= first && id <= last) return false;
  }
  return true;
}
static_assert(NoneIn(kAll, kTransferFirstStep, kTransferLastStep),
              "an event in the transfer's steps");
static_assert(NoneIn(kAll, kLoginFirstEvent, kLoginFirstEvent + kLoginEventCount - 1),
              "an event in the login's steps");
static_assert(kLoginStartEvent >= kLoginFirstEvent &&
                  kLoginStartEvent < kLoginFirstEvent + kLoginEventCount,
              "the login's start is one of its steps");
}  // namespace program_events_detail
