// The host main menu and what belongs to the whole session: the idle poll for the
// host's notices, the carrier-lost and "Sorry!" notices, the system information
// window, the host-window quit, the hang-up and the resynchronisation at start-up.
#pragma once

#include <cstdint>
#include "services/PolledNotice.h"
#include "services/ProgramEvents.h"
#include "services/WindowSlots.h"

namespace ui {
class Window;
}

// Opens the host main menu (slot 16). With startUpAnswer the host is first answered
// "N" (the login news ended on prompt 296). Runs the conference count first.
void HostMainMenuOpen(bool startUpAnswer = false);
// Opens (or finds) the system information window (slot 17).
void SystemInfoWindowOpen();
// Refreshes the system information window from the status and time-left requests.
void SystemInfoRefresh();
// Start-up found "INFO.$$$" and a carrier: bring the host back to its main prompt.
void ResyncWindowOpen();

// What a time warning (which also sets the time left), a chat request or new mail asks
// for: the "Attention!" window. The sysop's chat is the terminal's, which the
// application's opener for notices opens with the host's first words.
void HostNoticeReact(const PolledNotice& notice);
// The "Attention!" window (slot 39) for a time warning, a chat request or new mail.
void WarningWindowOpen(const PolledNotice& notice);

// Opens the carrier-lost notice (slot 40). Closing it deletes the work files, closes
// every registered window and reopens the program's main menu.
void CarrierLostNoticeOpen();
// The end of a session, orderly or not: the work files deleted, every registered window
// closed, the program's main menu open.
void HostSessionEndToMainMenu();

// A host wait has gone a minute without a byte: the "No answer" offer (slot 41). " ~Hang
// up " calls the session's waits off (the carrier-lost road follows), " ~Wait " closes
// it. Either way `asker` (may be nullptr) then gets kNoAnswerClosedEvent, to wait anew.
void NoAnswerOfferOpen(ui::Window* asker);
// The silence after which a host wait that has no limit of its own offers to hang up.
constexpr uint64_t kNoAnswerTicks = 1092;  // a minute

// The "Sorry!" notice (slot 67) for a refused command; closing it posts
// kSorryClosedEvent to `asker` (may be nullptr).
void SorryNoticeOpen(ui::Window* asker);

// Brings the host back to its main prompt with "QUIT" (used by host windows).
void HostWindowQuit();

// " ~Hang up ": "BYE", the minutes, then "Hang up successful!".
void HostHangUpStart();
