// The window manager: owns the open windows in z-order, dispatches events to the front
// window (or a command event's target), paints the screen, and holds the busy state.
//
// Close() takes a window out at once (its OnDestroyed runs then) and deletes the object
// after the current dispatch, so a window may close itself from its own handler. Outside
// a dispatch the object goes at the next Refresh or Dispatch, but never while an
// OnDestroyed hook is running: a hook may call Refresh, SetBusy, Dispatch or Close
// freely and still use its own window until it returns.
// Dispatch() returns 0, kNoWindows (-3) when no window is left, or kExitRequest (1000).
//
// After a key, mouse, paste or resize event the screen is composed again at once. After
// a command event (posted, timed or a poll) it is composed only when a window was
// invalidated or the windows changed, so a poll that found nothing costs no drawing; on
// a display that paces its frames such a frame waits for the next clock tick when one
// went out in this tick already, so a stream of steps (a transfer) is drawn once a tick.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Display.h"
#include "platform/ui/EventManager.h"
#include "platform/ui/Window.h"

namespace ui {

class HelpSystem;

class WindowManager {
 public:
  WindowManager(Display& display, EventManager& events);
  // Destroys the windows still open (their OnDestroyed runs; ShuttingDown() is true
  // then, so hooks can skip opening the next window). Destroy it before KitUninstall.
  ~WindowManager();
  bool ShuttingDown() const { return shuttingDown_; }

  // Puts the window on top and makes it the front window. Returns the raw pointer,
  // which stays valid until the window is closed.
  Window* Add(std::unique_ptr<Window> w);
  template <class T, class... Args>
  T* Open(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Add(std::move(owned));
    return raw;
  }
  // Takes the window out now (no-op for a window not open) and deletes it later.
  void Close(Window* w);
  // Closes every window, front first.
  void CloseAll();
  void BringToFront(Window* w);
  // Puts the window at the back (a modal window stays where it is).
  void SendToBack(Window* w);
  // F6 / Shift-F6: makes the next window the front one. Forwards brings the rearmost
  // window to the front, backwards sends the front one to the back, so repeating either
  // visits every open window in turn, minimized ones too (in front, Enter or Space
  // restores one and other keys do nothing). Does nothing
  // (false) without another window to go to or while a modal window is in front.
  bool CycleWindows(bool backwards);
  Window* Front() const;
  // The topmost window under a screen cell, or nullptr.
  Window* WindowAt(int col, int row) const;
  bool Contains(const Window* w) const;
  int Count() const { return static_cast<int>(windows_.size()); }
  const std::vector<std::unique_ptr<Window>>& Windows() const { return windows_; }

  // Hands one event to its window, then repaints. See the result codes above.
  int Dispatch(const Event& ev);
  // Composes and presents the screen now (also before a long blocking step).
  void Refresh();
  // Presents what changed since the last frame, as after a command event: nothing when
  // nothing changed, and on a paced display at most one frame a clock tick (for a wait
  // inside a handler that wakes for every byte).
  void PresentChanges();
  // Whether the screen would look different from the last frame presented.
  bool NeedsPaint() const;
  // Frames composed and presented so far.
  long long Paints() const { return paints_; }
  void RequestExit() { exitRequested_ = true; }

  // Busy: a visible indicator, and keyboard and mouse input held back until it ends
  // (then handled in the order it came). Turning it on repaints at once.
  void SetBusy(bool busy);
  bool Busy() const { return busy_; }

  // A line of text drawn over every window at a screen cell until cleared (for a
  // program-wide warning); an empty text clears it.
  void SetScreenText(int col, int row, std::string text, uint8_t attr = 0x4F);

  void SetHelp(HelpSystem* help) { help_ = help; }
  HelpSystem* Help() const { return help_; }
  // Shows the help window for a topic (F1 does this for the front window's topic).
  void ShowHelp(int topic);

  // The size windows are laid out for: the screen's, or while the screen is smaller
  // than 80 x 24 the last size that was big enough (80 x 24 at the least). Windows opened
  // meanwhile are placed for it and show once the screen is big enough again.
  ScreenMetrics Metrics() const { return metrics_; }
  // The screen is below 80 x 24: only a request for a larger terminal is drawn and keys
  // and mouse input are ignored.
  bool TooSmall() const;
  // Called when the screen size changed, before the windows lay themselves out again.
  void SetResizeHook(std::function<void(const ScreenMetrics&)> hook) {
    resizeHook_ = std::move(hook);
  }

  Display& GetDisplay() { return display_; }
  EventManager& Events() { return events_; }
  const CellBuffer& Frame() const { return frame_; }

 private:
  void Activate(Window* w);
  void HandleResize(int columns, int rows);
  int DispatchMouse(const Event& ev);
  void DeleteClosed();
  void Compose();
  void DrawTooSmall();
  void DrawBusy();
  void RefreshIfChanged(const Event& ev);
  void CheckUnchanged(const Event& ev);
  CursorState WantedCursor() const;
  int ResultCode();

  Display& display_;
  EventManager& events_;
  HelpSystem* help_ = nullptr;
  std::vector<std::unique_ptr<Window>> windows_;  // back to front
  std::vector<std::unique_ptr<Window>> closed_;
  Window* active_ = nullptr;
  Window* mouseOwner_ = nullptr;
  Window* pressWindow_ = nullptr;  // got the last button press
  CellBuffer frame_;
  ScreenMetrics metrics_;
  int screenColumns_, screenRows_;  // the display's size as last seen
  std::function<void(const ScreenMetrics&)> resizeHook_;
  bool busy_ = false;
  int screenTextCol_ = 0, screenTextRow_ = 0;
  std::string screenText_;
  uint8_t screenTextAttr_ = 0x4F;
  bool exitRequested_ = false;
  bool shuttingDown_ = false;
  int dispatchDepth_ = 0;
  int hookDepth_ = 0;  // OnDestroyed hooks running
  bool dirty_ = true;  // windows added, closed, reordered, busy, screen text, size
  CursorState cursor_;
  long long paints_ = 0;
  uint64_t lastPresentTick_ = UINT64_MAX;
  bool presentQueued_ = false;
};

}  // namespace ui
