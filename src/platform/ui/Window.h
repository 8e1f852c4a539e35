// The base class of every window. A window is a fixed rectangle in screen cells (outer
// size including its border), with a title on the top border, optional title-bar buttons,
// a menu bar, and controls in its client area (the inside of the border, below the menu
// bar). The window manager owns open windows; a window owns its controls.
//
// A derived window overrides HandleEvent for the kit's events and its own private event
// numbers and passes everything else on to Window::HandleEvent, which drives the
// controls (focus, Tab, hot keys, Enter/Space, Esc, F1, F10, mouse).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/EventManager.h"

namespace ui {

class MenuBar;
class Button;

// Window flags.
enum WindowFlags : unsigned {
  kBorder = 1u << 0,
  kSystemButton = 1u << 1,  // close box on the title bar; such windows also close on Esc
  kMinimizeButton = 1u << 2,
  kMaximizeButton = 1u << 3,  // maximize/restore
  kRestoreButton = 1u << 4,   // a lone restore button, as on small child windows
  kModal = 1u << 5,           // keeps the front while open; other windows ignore the mouse
  kEscCloses = 1u << 6,       // Esc closes even without a system button
  kNoShadow = 1u << 7,
};

class Window {
 public:
  Window(int col, int row, int width, int height, std::string title = {}, unsigned flags = kBorder);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every event for this window comes here; return true when it was used.
  virtual bool HandleEvent(const Event& ev);
  // The window became the front window; `first` the first time ever. The default gives
  // the focus to the default control on the first activation. It runs inside
  // WindowManager::Add/Open (and Close/BringToFront of other windows).
  virtual void OnActivated(bool first);
  virtual void OnDeactivated() {}
  // Runs once when the window has left the window manager, before it is deleted:
  // open whatever comes next here.
  virtual void OnDestroyed() {}
  // Runs `hook` once when the window is destroyed, before OnDestroyed (or from the
  // destructor for a window that never went through the window manager's Close): for
  // code outside the window that keeps a reference to it and must drop it.
  void WhenDestroyed(std::function<void()> hook) { destroyedHooks_.push_back(std::move(hook)); }
  // Custom drawing of the client area, after the background and before the controls.
  virtual void DrawClient(Painter&) {}
  // Screen size changed. The default places the window by its rule (SetPlacement), or,
  // without one, on each axis by where it stands: spanning the screen it spans it again,
  // against the far edge it stays there, built against the near edge (position 0) it
  // stays there, anywhere else it keeps its place from the centre (so a centred dialog
  // is centred again). The frame never leaves the screen. Controls then follow the
  // client area's change by their anchors (Control::SetAnchor), and one that reaches past
  // the client area (of a window cut to the screen) is cut to it.
  virtual void OnScreenResized(const ScreenMetrics& before, const ScreenMetrics& after);
  // A window whose place and size follow from the screen's metrics gives the rule here:
  // a resize lays it out by the rule again (as a fresh window at that size would be).
  void SetPlacement(std::function<Rect(const ScreenMetrics&)> rule) {
    placement_ = std::move(rule);
  }

  // Gives `anchor` to every control added so far whose row is `row` or below (a window's
  // row of buttons that keeps to its bottom edge).
  void AnchorRowsFrom(int row, unsigned anchor);

  // Controls: created in place, owned by the window; focus order is the order of adding.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    AddControl(std::move(owned));
    return raw;
  }
  Control* AddControl(std::unique_ptr<Control> c, Container* parent = nullptr);
  // Deletes a control (and, for a container, its children).
  void RemoveControl(Control* c);
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  // A menu bar on the first row inside the border; the client area starts below it.
  MenuBar* AddMenuBar();
  MenuBar* GetMenuBar() const { return menuBar_; }

  // Focus. SetDefaultControl names the control that gets the focus when the window
  // first becomes active (the first focusable control otherwise).
  void SetDefaultControl(Control* c) { defaultControl_ = c; }
  Control* DefaultControl() const { return defaultControl_; }
  // Moves the focus; returns false when the focused control refused to let go.
  bool Focus(Control* c, bool checkLeave = true);
  Control* Focused() const { return focused_; }
  bool FocusNext(bool backwards = false);
  // Presses the focused control, as Space or SelectEvent do.
  void PressFocused();

  // The control Esc presses: the one that leaves without acting (Cancel, Close, Quit...).
  // Unnamed, Esc presses the button labelled Cancel, Close, Quit, Done or Exit, or a
  // notice's lone button, or closes a closable window; SetNoCancel leaves Esc to the
  // window itself.
  void SetCancelButton(Control* c) { cancel_ = c, cancelNamed_ = true; }
  void SetNoCancel() { SetCancelButton(nullptr); }
  // For a window whose way out is no button of its own.
  void SetCancelAction(std::function<void()> action) {
    cancelAction_ = std::move(action);
    cancelNamed_ = true;
  }
  Control* CancelButton() const;
  // The button Enter presses from a one-field dialog or a dialog's last field (the action
  // the title promises, never a destructive one). Unnamed: the button labelled Ok.
  void SetDefaultButton(Control* c) { default_ = c, defaultNamed_ = true; }
  Control* DefaultButton() const;
  // Presses the cancel as Esc does; false when there is none.
  bool PressCancel();

  // Posting to this window (see EventManager).
  bool Post(int code, QueueEnd end = QueueEnd::Tail);
  bool PostAfter(int code, uint32_t ticks);
  // A poll to this window: after `ticks`, or at once when `arrived` answers true.
  bool PostPoll(int code, uint32_t ticks, std::function<bool()> arrived);
  // Posts CloseEvent for this window at the head of the queue.
  void Close();

  // Geometry (screen cells).
  int Col() const { return bounds_.col; }
  int Row() const { return bounds_.row; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  Rect Bounds() const { return bounds_; }
  Rect ClientRect() const;  // screen coordinates of the client area
  // What is drawn: the bounds, or a minimized window's title strip.
  Rect ShownBounds() const;
  void MoveTo(int col, int row);
  void Resize(int width, int height);
  bool Minimized() const { return minimized_; }
  bool Maximized() const { return maximized_; }
  void SetMinimized(bool m);
  void SetMaximized(bool m);

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  unsigned Flags() const { return flags_; }
  // For a window laid out again (a frame that no longer fits the screen).
  void SetFlags(unsigned flags);
  void SetHelpTopic(int topic) { helpTopic_ = topic; }
  int HelpTopic() const { return helpTopic_; }
  // Whether the user may close the window (system button, Esc).
  bool UserClosable() const { return (flags_ & (kSystemButton | kEscCloses)) != 0; }

  // The text cursor in client coordinates while this window is in front (e.g. a
  // terminal screen); focused text fields place it themselves.
  void ShowCursorAt(int col, int row);
  void HideCursor();
  bool CursorWanted(int& col, int& row) const;  // screen coordinates

  bool IsFront() const;
  bool EverActivated() const { return everActivated_; }
  // Something of the window looks different now: the window manager paints the screen
  // again after a timer or poll event only when a window was invalidated (controls and
  // the window's own setters do it; a window drawing from its own state calls it).
  void Invalidate();
  bool Damaged() const { return damaged_; }

  // The control under a screen cell, or nullptr.
  Control* ControlAtScreen(int col, int row) const;

  // Drawing, called by the window manager.
  void Paint(CellBuffer& screen, bool active);
  // Drawn last over every window (open pull-down menus).
  void PaintOverlay(CellBuffer& screen);

 protected:
  // Default handling pieces, for windows that reorder them.
  bool HandleKeyDefault(int key);
  bool HandleMouseDefault(const Event& ev);
  bool PressHotKey(char letter, bool altHeld);

 private:
  friend class WindowManager;
  friend class Control;
  bool HandleFrameMouse(const Event& ev);
  Control* ControlAt(int clientCol, int clientRow) const;
  bool MoveBetweenButtons(bool forward);
  bool MoveInGroup(bool forward);
  void DropFocusOf(Control* c);
  void RunDestroyedHooks();
  // Moves and sizes the anchored controls by the client area's change from `was`.
  void FollowClient(const Rect& was);
  // A window cut to a smaller screen cuts the controls that reach past its client area.
  void CutControlsToClient();
  bool HoldsTextInput() const;
  // F10 in a window without a menu bar: the nearest window behind that has one comes
  // forward with its bar active.
  bool ReachMenuBarBehind();
  bool IsLastTextInput(const Control* c) const;
  Control* ButtonLabelled(std::initializer_list<std::string_view> labels) const;

  Rect bounds_;
  Rect restoreBounds_;
  std::string title_;
  unsigned flags_;
  int helpTopic_ = 0;
  std::vector<std::unique_ptr<Control>> controls_;
  MenuBar* menuBar_ = nullptr;
  Control* focused_ = nullptr;
  Control* defaultControl_ = nullptr;
  Control* mouseCapture_ = nullptr;
  Control* cancel_ = nullptr;
  Control* default_ = nullptr;
  std::function<void()> cancelAction_;
  std::function<Rect(const ScreenMetrics&)> placement_;
  bool cancelNamed_ = false;
  bool defaultNamed_ = false;
  bool everActivated_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool cursorShown_ = false;
  bool damaged_ = true;
  int cursorCol_ = 0, cursorRow_ = 0;
  bool anchorLeft_ = false, anchorTop_ = false;
  std::vector<std::function<void()>> destroyedHooks_;
};

template <class T, class... Args>
T* Container::Add(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  return Adopt(std::move(owned)) ? raw : nullptr;
}

// A placement rule for SetPlacement: the whole screen.
Rect PlaceFullScreen(const ScreenMetrics& m);

}  // namespace ui
