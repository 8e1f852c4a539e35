// The base of every control. A control belongs to one window (which owns it through a
// std::unique_ptr) and may sit inside a container control (a group frame or a scroll
// panel); its position is in cells relative to its container's content, or to the
// window's client area. Handlers return true when they used the input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Painter.h"

namespace ui {

class Window;
class Container;

// Mouse input in the control's own coordinates.
struct MouseInput {
  MouseAction action;
  MouseButton button;
  int col, row;
};

// How a control follows its window's client area when a screen resize changes the
// window's size: by default it keeps its place from the top left.
enum ControlAnchor : unsigned {
  kFollowRight = 1u << 0,   // keeps its distance from the right edge
  kFollowBottom = 1u << 1,  // keeps its distance from the bottom edge
  kGrowWidth = 1u << 2,     // keeps both distances: the width changes
  kGrowHeight = 1u << 3,
};

class Control {
 public:
  Control(int col, int row, int width, int height = 1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Drawing: the painter's (0, 0) is the control's top-left cell.
  virtual void Draw(Painter& p) = 0;
  virtual bool HandleKey(int key) { return key < 0; }
  virtual bool HandleMouse(const MouseInput&) { return false; }
  // Pasted text (CP437). A text input takes its printable characters as typed keys;
  // controls that hold line breaks take the paste whole.
  virtual bool HandlePaste(std::string_view text);
  // Enter/Space/hot key/SelectEvent on the focused control.
  virtual void Press() {}
  virtual bool Focusable() const { return false; }
  // Text fields take plain letters as text, so hot keys there need Alt.
  virtual bool IsTextInput() const { return false; }
  // The hot key letter (upper case), 0 for none.
  virtual char HotKey() const { return 0; }
  // Called when the control gets or loses the focus.
  virtual void OnFocus() {}
  virtual void OnBlur() {}
  // Where the text cursor goes while focused (local cell), or false for none.
  virtual bool CursorAt(int& col, int& row) const { return (void)col, (void)row, false; }
  // Whether the focus may leave; runs `onLeave` (false keeps the focus here).
  virtual bool CanLeave();

  // Run when the focus tries to leave (Tab, click elsewhere...): return false to keep
  // the focus in this control, e.g. after showing a notice about a wrong value.
  std::function<bool()> onLeave;

  // A number the program gives a control that still counts while input is held (a
  // "~Cancel" during a wait); 0 for none. The kit only keeps it.
  void SetWaitRole(int role) { waitRole_ = role; }
  int WaitRole() const { return waitRole_; }

  Window* Owner() const { return owner_; }
  Container* Parent() const { return parent_; }
  int Col() const { return col_; }
  int Row() const { return row_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void MoveTo(int col, int row);
  void Resize(int width, int height);
  // ControlAnchor flags, applied by the window when its client area changes size.
  void SetAnchor(unsigned anchor) { anchor_ = anchor; }
  unsigned Anchor() const { return anchor_; }
  // The control's rectangle in window-client coordinates (containers applied).
  Rect ClientRect() const;
  bool Visible() const;  // itself and its containers shown and not scrolled away
  bool Shown() const;    // itself and its containers shown (it may be scrolled away)
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool HasFocus() const;
  void Focus();  // asks the window to move the focus here (CanLeave of the old one runs)
  // Marks the window for painting. The screen is composed again after every key, mouse
  // or posted event; after a timer or poll event only when something was invalidated,
  // so a setter that changes what Draw shows calls it. Outside event handling call
  // ui::Refresh().
  void Invalidate();

 private:
  friend class Window;
  friend class Container;
  Window* owner_ = nullptr;
  Container* parent_ = nullptr;
  int col_, row_, width_, height_;
  bool visible_ = true;
  bool enabled_ = true;
  int waitRole_ = 0;
  unsigned anchor_ = 0;
};

// A control that holds other controls placed relative to its content origin. The
// children belong to the window (focus order = order of adding); the container only
// places and clips them.
class Container : public Control {
 public:
  using Control::Control;
  // Creates a child control at (col, row) relative to this container's content.
  template <class T, class... Args>
  T* Add(Args&&... args);
  // Content origin relative to the container's own top-left cell.
  virtual int ContentCol() const { return 0; }
  virtual int ContentRow() const { return 0; }
  // The rectangle (own coordinates) children are clipped to.
  virtual Rect ContentClip() const { return {0, 0, Width(), Height()}; }
  // Called when a child gets the focus (a scroll panel scrolls it into view).
  virtual void ChildFocused(Control*) {}
  const std::vector<Control*>& Children() const { return children_; }

 protected:
  Control* Adopt(std::unique_ptr<Control> child);

 private:
  friend class Window;
  std::vector<Control*> children_;
};

}  // namespace ui
