/*
 * Drives a capture engine from the window's event queue. Start opens the file and posts the first
 * poll; each poll then posts exactly one successor, a silence event or the next poll, or closes
 * the window. Destruction closes the engine and then hands over to OnCaptureEnd.
 */
#include "session/HostCaptureWindow.h"

#include "platform/ui/Event.h"
#include "services/BusyPointer.h"
#include "services/HostNotice.h"
#include "services/ProgramEvents.h"
#include "session/HostLink.h"

// The lambda reaches engine_, which is constructed after the base, so it must not run before this
// constructor is done.
CaptureWindow::CaptureWindow(const CaptureSpec& spec, const CaptureLook& look)
    : CaptureProgressWindow(look.height, spec.title, look.waitText, look.cancelRow,
                            look.cancelWidth, [this] { Cancel(); }),
      engine_(spec),
      look_(look) {}

void CaptureWindow::Start() {
  engine_.Open();
  if (look_.holdsInput) SetBusyPointer(true);
  Post(kHostPollEvent);
}

bool CaptureWindow::HandleEvent(const ui::Event& ev) {
  const bool poll = ev.IsCommand(kHostPollEvent);
  const bool silent = ev.IsCommand(kHostSilentEvent);
  if (!poll && !silent) return CaptureProgressWindow::HandleEvent(ev);
  // A line gone ends the polls: the carrier notice takes over.
  if (!HostCheckCarrier()) return true;
  if (poll) {
    Poll();
  } else {
    engine_.Silence();
    Post(kHostPollEvent);
  }
  return true;
}

void CaptureWindow::OnDestroyed() {
  const bool finished = engine_.Finished();
  // The engine closes its file first, so the viewer that OnCaptureEnd may open finds it complete.
  engine_.Close();
  SetBusyPointer(false);
  OnCaptureEnd(finished);
}

void CaptureWindow::OnUnknownPrompt(int number) {
  UnexpectedPromptNotice(number);
}

void CaptureWindow::OnCaptureEnd(bool finished) {
  if (finished && engine_.Spec().openViewer) engine_.Spec().openViewer(engine_.Total());
}

// The window stays open and keeps polling, so the host's remaining output is still read until the
// listing ends or falls silent.
void CaptureWindow::Cancel() {
  engine_.Cancel();
  cancelled_ = true;
  SetBusyPointer(true);
}

void CaptureWindow::Poll() {
  OnEachPoll();
  const CaptureEngine::State state = engine_.Poll([this](int n) { OnUnknownPrompt(n); });
  ShowKilobytes(engine_.Kilobytes());
  if (state == CaptureEngine::State::Silent) {
    // Cancelled, and the host has not answered since: the wait ends here.
    if (cancelled_ && !look_.waitsAfterCancel) {
      Close();
    } else {
      Post(kHostSilentEvent);
    }
    return;
  }
  if (state == CaptureEngine::State::Finished) {
    // A refusal also counts as finished, so this is the place to tell the two apart.
    if (engine_.Refused()) OnRefused();
    Close();
    return;
  }
  HostPostPoll(this, kHostPollEvent);
}
