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

// Message reading: the capture runs once the reader is drawn.
constexpr int kMessageGetEvent = 11200;

// The file error report's once-a-second automatic retry.
constexpr int kFileRetrySecondEvent = 10290;

namespace program_events_detail {
constexpr int kAll[] = {kHostPollEvent,        kHostSilentEvent,         kSorryClosedEvent,
                        kNoAnswerClosedEvent,  kNoticeAcknowledgedEvent, kLoginStartEvent,
                        kDialerCycleEvent,     kDialerDialEvent,         kDialerPollEvent,
                        kPhoneBookAddEvent,    kIconListReopenEvent,     kTerminalEndedEvent,
                        kTerminalCloseEvent,   kTerminalRepollEvent,     kTerminalHintEndEvent,
                        kFileRetrySecondEvent, kMessageGetEvent};
static_assert(IdsDistinct(kAll), "two events share a number");
}  // namespace program_events_detail
