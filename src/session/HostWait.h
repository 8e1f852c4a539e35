// The waits on the host and the modem, kept alive: while one runs the screen is drawn and
// keys and mouse input are read. Keys are kept and handled after the wait, in order,
// except the ones that call it off: Esc, the hang-up key (Alt-H) and a click on (or the
// hot key of) a button of the waiting window that has a wait role. A stop signal calls
// every wait off for good.
//
// Esc and a Cancel never hang up: they end only the waits of the step under way, until
// the handler that started it has returned. In a session outside a query the window's
// cancel then follows (ui::CancelEvent), as it would have without the wait; a host that
// then stays silent gets the usual "No answer" offer.
// The hang-up key and the Hang up buttons, in a session (from the login or the
// resynchronisation until the program's main menu is back), hang the line up (DTR stays
// low until the session is over): every host wait returns at once and HostLineUp reads
// false, so each window takes the carrier-lost road to the main menu. Outside a session
// (the modem's set-up, the dialler) they end the step as Esc does.
// The serial layer's waits (SerialWaitInput, SerialPause and through them WaitTicks,
// Delay, ModemCommand) go through here once HostWaitInstall has run.
#pragma once

#include <cstdint>

// Roles of buttons that still count while a wait holds the input (ui::Control::SetWaitRole).
constexpr int kWaitRoleCancel = 1;  // as Esc
constexpr int kWaitRoleHangUp = 2;  // as the hang-up key

// Installs the waits into the serial layer and the kit's held-input filter. The kit must
// be installed; HostWaitUninstall before it goes.
void HostWaitInstall();
void HostWaitUninstall();

// Blocks until the monotonic tick `deadline`, or until a byte is received or the waits
// are called off (when `forByte`; a pause ends early only for a stop).
void HostWait(uint64_t deadline, bool forByte);

// True while the waits under way are called off (at any of the levels above).
bool HostWaitCalledOff();
// A blocking wait is running now (safe to ask from another thread: tests type into it).
bool HostWaitRunning();
// The carrier as the host windows see it: present, and the session not called off.
bool HostLineUp();

// A session begins (the login window, the resynchronisation): call-offs hang up.
void HostWaitSessionBegin();
// The session is ending (its windows are being closed): waits return at once, so that
// no window's closing starts a dialogue with a host that has gone.
void HostWaitSessionEnding();
// The session is over (the program's main menu is back): a line the call-off hung up
// gets DTR back after its second low, and the waits block again.
void HostWaitSessionDone();
// Calls the session's waits off as the hang-up key does (a window's own Hang up).
void HostWaitHangUp();

// Marks the waits of a query whose loss the session survives: Esc during it ends the
// query (and the step it belongs to) only.
class HostQueryWait {
 public:
  HostQueryWait();
  ~HostQueryWait();
  HostQueryWait(const HostQueryWait&) = delete;
  HostQueryWait& operator=(const HostQueryWait&) = delete;
};
