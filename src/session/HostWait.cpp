#include "session/HostWait.h"

#include <algorithm>
#include <atomic>

#include "platform/clock/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "serial/Serial.h"
#include "services/StopSignals.h"
#include "session/HostLink.h"

namespace {

// The DTR drop of a call-off lasts at least this long (a second), as every hang-up does.
constexpr uint64_t kDtrLowTicks = 18;
// The real clock's poll wakes at least this often: a test may switch clocks meanwhile.
constexpr int kLongestPollMillis = 50;

struct WaitState {
  bool installed = false;
  int queryDepth = 0;      // queries running
  bool inSession = false;  // from the login until the main menu is back
  bool stepCalledOff = false;
  bool sessionCalledOff = false;  // the line was hung up by the call-off
  bool sessionEnding = false;
  bool stopSeen = false;
  bool inputHeld = false;  // the waits turned the input off; it comes back between events
  uint64_t dtrDroppedAt = 0;
};

WaitState state;
// Blocking waits running (nested ones count); read by other threads too.
std::atomic<int> depth = 0;

bool Stopping() {
  return StopSignalsReceived();
}

bool CalledOff() {
  return state.stepCalledOff || state.sessionCalledOff || state.sessionEnding || Stopping();
}

// A stop in a session ends it as the hang-up does: the line dropped, the work files gone.
void NoteStop() {
  if (state.stopSeen || !Stopping()) return;
  state.stopSeen = true;
  if (!state.inSession) return;
  SerialHangup();
  DeleteWorkFiles();
}

void CallOffSession() {
  if (!state.sessionCalledOff) {
    state.sessionCalledOff = true;
    state.dtrDroppedAt = vt::ClockMonoTicks();
    SerialHangup();
  }
}

// Esc and a Cancel end the waits of the step under way only: the line stays up, and
// hanging up is left to the hang-up key and the Hang up buttons.
void CallOffAsEsc() {
  state.stepCalledOff = true;
}

// Outside a query, the Esc (or the Cancel) that called a step off also reaches the
// window's cancel, once the step has returned, even while a busy window holds the input;
// a query's loss is all it asks.
bool CancelAfterCallOff() {
  return state.inSession && state.queryDepth == 0;
}

void PostCancel(ui::Window* w) {
  if (w && CancelAfterCallOff()) ui::Events().Post(ui::CancelEvent, w);
}

void CallOffAsHangUp() {
  if (state.inSession) {
    CallOffSession();
  } else {
    state.stepCalledOff = true;
  }
}

bool ActOnRole(int role, ui::Window* owner) {
  if (role == kWaitRoleCancel) {
    CallOffAsEsc();
    PostCancel(owner);
    return true;
  }
  if (role == kWaitRoleHangUp) {
    CallOffAsHangUp();
    return true;
  }
  return false;
}

// The role of the front window's button with this hot key, 0 for none.
int RoleOfHotKey(char letter) {
  ui::Window* front = ui::Windows().Front();
  if (!front || letter == 0) return 0;
  for (const auto& control : front->Controls()) {
    if (control->WaitRole() != 0 && control->Visible() && control->HotKey() == letter) {
      return control->WaitRole();
    }
  }
  return 0;
}

int RoleUnderPointer(const ui::Event& ev, ui::Window** owner) {
  ui::Window* w = ui::Windows().WindowAt(ev.col, ev.row);
  ui::Control* c = w ? w->ControlAtScreen(ev.col, ev.row) : nullptr;
  *owner = w;
  return c && c->Visible() ? c->WaitRole() : 0;
}

// Sees every key and mouse event held while a wait or a busy host dialogue runs.
bool TakeHeldInput(const ui::Event& ev) {
  if (depth == 0 && !(state.inSession && ui::Windows().Busy())) return false;
  if (ev.kind == ui::EventKind::Key) {
    if (ev.code == ui::key::kEsc) {
      CallOffAsEsc();
      PostCancel(ui::Windows().Front());
      return true;
    }
    const char letter = ui::KeyAltLetter(ev.code);
    if (letter == 'H') {
      CallOffAsHangUp();
      return true;
    }
    return ActOnRole(RoleOfHotKey(letter), ui::Windows().Front());
  }
  if (ev.kind != ui::EventKind::Mouse) return false;
  ui::Window* owner = nullptr;
  const int role = RoleUnderPointer(ev, &owner);
  if (role == 0) return false;
  // The press is taken with its release, which acts, as a button does.
  if (ev.action == ui::MouseAction::Release) ActOnRole(role, owner);
  return true;
}

void WaitWithoutKit(uint64_t deadline, bool forByte) {
  vt::ClockWaitUntil(deadline, [forByte] {
    if (SerialTxPending() > 0) SerialKick();
    return forByte ? SerialRxPending() > 0 || CalledOff() : Stopping();
  });
}

void SerialHookWait(uint64_t deadline, bool forByte) {
  HostWait(deadline, forByte);
}

bool SerialHookCalledOff() {
  return HostWaitCalledOff();
}

const SerialWaitHooks kHooks = {SerialHookWait, SerialHookCalledOff};

}  // namespace

void HostWaitInstall() {
  state = WaitState{};
  depth = 0;
  state.installed = true;
  SerialSetWaitHooks(&kHooks);
  ui::Events().SetHeldInputFilter(TakeHeldInput);
  ui::Events().SetBetweenEventsHook([] {
    if (depth != 0) return;
    state.stepCalledOff = false;
    // The handler whose waits held the input has returned: what was typed meanwhile
    // joins the queue now (or when its busy pointer goes off).
    if (state.inputHeld) {
      state.inputHeld = false;
      if (!ui::Windows().Busy()) ui::Events().SetInputEnabled(true);
    }
  });
}

void HostWaitUninstall() {
  if (!state.installed) return;
  SerialSetWaitHooks(nullptr);
  if (ui::KitInstalled()) {
    ui::Events().SetHeldInputFilter({});
    ui::Events().SetBetweenEventsHook({});
  }
  state = WaitState{};
  depth = 0;
}

void HostWait(uint64_t deadline, bool forByte) {
  NoteStop();
  if (!state.installed || !ui::KitInstalled()) {
    WaitWithoutKit(deadline, forByte);
    return;
  }
  ui::EventManager& events = ui::Events();
  // Input is held (and so seen by the filter) from the first wait of a handler until the
  // handler has returned, whatever the busy pointer says meanwhile.
  if (events.InputEnabled()) {
    events.SetInputEnabled(false);
    state.inputHeld = true;
  }
  ++depth;
  // A pause (a hang-up's second of DTR low) ends early only for a stop; what calls
  // the waits off meanwhile holds for the waits after it.
  for (;;) {
    // Taken before looking, so a byte or a tick that comes meanwhile ends the pump at once.
    const uint64_t seen = vt::ClockNotifyCount();
    if (forByte ? CalledOff() : Stopping()) break;
    if (forByte && SerialRxPending() > 0) break;
    if (vt::ClockMonoTicks() >= deadline) break;
    if (SerialTxPending() > 0) SerialKick();
    int timeout = vt::ClockMillisUntil(deadline);
    if (!vt::ClockIsTest()) timeout = std::min(timeout, kLongestPollMillis);
    const bool woke = events.Pump(timeout, seen);
    NoteStop();
    if (!woke) vt::ClockPollTimedOut(deadline);
    // What changed meanwhile (a resize, a field a step set) is drawn, once a tick at most:
    // a wait that wakes for every run of bytes must not draw every time.
    if (woke) ui::Windows().PresentChanges();
  }
  --depth;
}

bool HostWaitRunning() {
  return depth.load() > 0;
}

bool HostWaitCalledOff() {
  NoteStop();
  return CalledOff();
}

bool HostLineUp() {
  return SerialCarrier() && !state.sessionCalledOff && !state.sessionEnding && !Stopping();
}

void HostWaitSessionBegin() {
  HostWaitSessionDone();
  state.inSession = true;
}

void HostWaitSessionEnding() {
  state.sessionEnding = true;
}

void HostWaitSessionDone() {
  const bool lineDropped = state.sessionCalledOff;
  state.inSession = false;
  state.sessionEnding = false;
  state.sessionCalledOff = false;
  state.stepCalledOff = false;
  if (!lineDropped || Stopping()) return;
  const uint64_t low = vt::ClockMonoTicks() - state.dtrDroppedAt;
  if (low < kDtrLowTicks) SerialPause(static_cast<uint32_t>(kDtrLowTicks - low));
  SerialSetDtr();
}

void HostWaitHangUp() {
  CallOffAsHangUp();
}

HostQueryWait::HostQueryWait() {
  ++state.queryDepth;
}

HostQueryWait::~HostQueryWait() {
  --state.queryDepth;
}
