// The host main menu and what belongs to the whole session: the idle poll for the
// host's notices, the carrier-lost and "Sorry!" notices, the system information
// window, the host-window quit, the hang-up and the resynchronisation at start-up.
#pragma once

#include <cstdint>

namespace ui {
class Window;
}

// Registry slots of this subsystem's windows.
constexpr int kLoginSlot = 1;
constexpr int kResyncSlot = 9;
constexpr int kLoginNewsSlot = 15;
constexpr int kHostMainMenuSlot = 16;
constexpr int kSystemInfoSlot = 17;
constexpr int kHangUpSlot = 18;
constexpr int kNewsCaptureSlot = 19;
constexpr int kNoNewsSlot = 26;
constexpr int kWarningSlot = 39;
constexpr int kCarrierLostSlot = 40;
constexpr int kCaptureSlotDefault = 56;
constexpr int kSorrySlot = 67;

// Private events shared by host windows.
constexpr int kHostPollEvent = 10000;
constexpr int kHostSilentEvent = 10001;
constexpr int kSorryClosedEvent = 10002;
constexpr int kNoticeAcknowledgedEvent = 29997;

// Opens the host main menu (slot 16). With startUpAnswer the host is first answered
// "N" (the login news ended on prompt 296). Runs the conference count first.
void HostMainMenuOpen(bool startUpAnswer = false);
// Opens (or finds) the system information window (slot 17).
void SystemInfoWindowOpen();
// Refreshes the system information window from the status and time-left requests.
void SystemInfoRefresh();
// Start-up found "INFO.$$$" and a carrier: bring the host back to its main prompt.
void ResyncWindowOpen();

// The idle poll for the host's unsolicited notices: 0 nothing, 76 time warning, 175 the
// host left the front-end dialogue, 225 chat request, 566 new mail.
int HostPollNotices();
// The "Attention!" window (slot 39) for a poll result.
void WarningWindowOpen(int result, int node);

// Opens the carrier-lost notice (slot 40). Closing it deletes the work files, closes
// every registered window and reopens the program's main menu.
void CarrierLostNoticeOpen();
// The end of a session, orderly or not: the work files deleted, every registered window
// closed, the program's main menu open.
void HostSessionEndToMainMenu();
// What every host window does first on each event: when the carrier is gone and the
// loss is not yet seen, mark it, open the notice. True while the carrier is present.
bool HostCheckCarrier();

// The "Sorry!" notice (slot 67) for a refused command; closing it posts
// kSorryClosedEvent to `asker` (may be nullptr).
void SorryNoticeOpen(ui::Window* asker);

// Brings the host back to its main prompt with "QUIT" (used by host windows).
void HostWindowQuit();

// " ~Hang up ": "BYE", the minutes, then "Hang up successful!".
void HostHangUpStart();

// Shows that a menu function is not available yet.
void HostNotAvailableNotice(const char* function);
