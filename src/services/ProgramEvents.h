// The program's private event numbers, one name and one value each, grouped by the
// subsystem whose windows receive them. A window posts most of them to itself.
#pragma once

#include "services/DistinctIds.h"

// Shared by every host window (and the terminal, whose poll 10000 from anywhere starts).
constexpr int kHostPollEvent = 10000;
constexpr int kHostSilentEvent = 10001;
constexpr int kSorryClosedEvent = 10002;
constexpr int kNoAnswerClosedEvent = 10003;  // the "No answer" offer has closed
constexpr int kNoticeAcknowledgedEvent = 29997;

// The login.
constexpr int kLoginStartEvent = 10167;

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

// The downloads' dialogs.
constexpr int kDownloadRetypeEvent = 11000;    // type the command again, with the name
constexpr int kPasswordRefusedEvent = 11001;   // the host refused the file password
constexpr int kDownloadReceiveEvent = 11003;   // the host accepted: receive
constexpr int kPasswordAcceptedEvent = 11004;  // the password window closed, no refusal
constexpr int kBatchCheckStepEvent = 11005;    // the batch check's next command

// The file error report's once-a-second automatic retry.
constexpr int kFileRetrySecondEvent = 10290;

namespace program_events_detail {
constexpr int kAll[] = {kHostPollEvent,        kHostSilentEvent,         kSorryClosedEvent,
                        kNoAnswerClosedEvent,  kNoticeAcknowledgedEvent, kLoginStartEvent,
                        kDialerCycleEvent,     kDialerDialEvent,         kDialerPollEvent,
                        kPhoneBookAddEvent,    kIconListReopenEvent,     kTerminalEndedEvent,
                        kTerminalCloseEvent,   kTerminalRepollEvent,     kTerminalHintEndEvent,
                        kFileRetrySecondEvent, kDownloadRetypeEvent,     kPasswordRefusedEvent,
                        kDownloadReceiveEvent, kPasswordAcceptedEvent,   kBatchCheckStepEvent};
static_assert(IdsDistinct(kAll), "two events share a number");
}  // namespace program_events_detail
