// The window half of a listing capture, shared by every capture window: the engine of
// HostCaptureEngine.h polled on the window's poll events (nothing while the carrier is
// down), the prompt asked for again on silence, the kilobytes shown, "~Cancel", and at the
// end the engine closed and the window's own next step. A capture window derives from it
// for what is its own (its look, a pre-poll step, its reaction to a refusal, what opens
// after); without any, the base opens `spec.openViewer`.
#pragma once

#include "services/CaptureProgressWindow.h"
#include "session/HostCaptureEngine.h"

// How a capture window looks and how it holds the user while it runs.
struct CaptureLook {
  int height = 8;
  const char* waitText = "Getting listing... Please wait...";
  int cancelRow = 4;
  int cancelWidth = 8;
  bool holdsInput = false;        // the busy pointer from the start (else from "~Cancel" on)
  bool waitsAfterCancel = false;  // silence after "~Cancel" asks again (else the window closes)
};

class CaptureWindow : public CaptureProgressWindow {
 public:
  CaptureWindow(const CaptureSpec& spec, const CaptureLook& look);

  // Opens the engine's file and posts the first poll.
  void Start();
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;

 protected:
  // Before each engine poll.
  virtual void OnEachPoll() {}
  // A prompt the capture's table does not list (only with noticeUnknown set).
  virtual void OnUnknownPrompt(int number);
  // The listing ended refused (a Sorry step): before the window closes.
  virtual void OnRefused() {}
  // The window is gone and the engine closed; `finished` when the listing reached its end.
  virtual void OnCaptureEnd(bool finished);

  bool Cancelled() const { return cancelled_; }

 private:
  void Cancel();
  void Poll();

  CaptureEngine engine_;
  CaptureLook look_;
  bool cancelled_ = false;
};
