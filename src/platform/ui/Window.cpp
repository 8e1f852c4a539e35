/*
 * Keeps a window's controls, focus and bounds, and gives events their default meaning. A key is
 * offered to an active menu bar, then to the fixed keys and Alt letters, then to the focused
 * control, and last to navigation and plain hot keys. Mouse events pass the menu bar and the frame
 * before they reach the control under the pointer or the one holding the press. Moves of the focus
 * by key or click go through Focus, where the field being left can refuse. Controls are placed
 * relative to the client area, so code that changes the bounds refits the menu bar and, on
 * maximizing or a screen change, the anchored controls.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Choice.h"
#include "platform/ui/GroupFrame.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/StaticText.h"

namespace ui {

// A window created at column or row 0 is remembered as tied to that edge, so a later screen resize
// does not shift it with the centre.
Window::Window(int col, int row, int width, int height, std::string title, unsigned flags)
    : bounds_{col, row, width, height},
      restoreBounds_(bounds_),
      title_(std::move(title)),
      flags_(flags),
      anchorLeft_(col == 0),
      anchorTop_(row == 0) {}

Window::~Window() {
  // The controls still exist here, since members are destroyed after this body, but the derived
  // class's part is already gone and hooks must not use it.
  RunDestroyedHooks();
}

void Window::RunDestroyedHooks() {
  // A hook may add another; each runs once.
  while (!destroyedHooks_.empty()) {
    // Taking the list out first lets a hook add to destroyedHooks_ without disturbing the loop
    // below; the added ones run in the next round.
    auto hooks = std::move(destroyedHooks_);
    destroyedHooks_.clear();
    for (auto& hook : hooks) hook();
  }
}

Rect Window::ClientRect() const {
  Rect r = bounds_;
  // A bordered 60 x 10 window at column 10, row 5 has a 58 x 8 client area at 11, 6; a menu bar
  // makes it 58 x 7 at 11, 7.
  if (flags_ & kBorder) r = {r.col + 1, r.row + 1, r.width - 2, r.height - 2};
  if (menuBar_) r = {r.col, r.row + 1, r.width, r.height - 1};
  return r;
}

Control* Window::AddControl(std::unique_ptr<Control> c, Container* parent) {
  Invalidate();
  c->owner_ = this;
  c->parent_ = parent;
  Control* raw = c.get();
  // The parent's list only refers to the control; controls_ owns it. Nested controls are therefore
  // found by every loop over controls_, and their order there is the Tab order.
  if (parent) parent->children_.push_back(raw);
  controls_.push_back(std::move(c));
  return raw;
}

void Window::DropFocusOf(Control* c) {
  Invalidate();
  if (focused_ == c) {
    // Cleared before OnBlur, so the handler already sees a window without focus. CanLeave is not
    // asked.
    focused_ = nullptr;
    c->OnBlur();
  }
}

void Window::RemoveControl(Control* c) {
  if (!c || c->owner_ != this) return;
  Invalidate();
  if (auto* cont = dynamic_cast<Container*>(c)) {
    // Works on a copy because each nested call erases its control from children_.
    auto kids = cont->children_;
    for (Control* k : kids) RemoveControl(k);
  }
  // Every pointer the window keeps to the control must be cleared before the last line destroys
  // it. OnBlur is not called for a focused control removed this way.
  if (focused_ == c) focused_ = nullptr;
  if (defaultControl_ == c) defaultControl_ = nullptr;
  if (cancel_ == c) cancel_ = nullptr;
  if (default_ == c) default_ = nullptr;
  if (mouseCapture_ == c) mouseCapture_ = nullptr;
  if (menuBar_ == c) menuBar_ = nullptr;
  if (c->parent_) std::erase(c->parent_->children_, c);
  std::erase_if(controls_, [c](const std::unique_ptr<Control>& p) { return p.get() == c; });
}

MenuBar* Window::AddMenuBar() {
  if (menuBar_) return menuBar_;
  auto* bar = Add<MenuBar>();
  menuBar_ = bar;
  Rect inner = bounds_;
  if (flags_ & kBorder) inner = {inner.col + 1, inner.row + 1, inner.width - 2, inner.height - 2};
  // Row -1 lies just above the client area, which starts below the bar once menuBar_ is set. For
  // the same reason, controls added earlier move down one row on the screen.
  bar->MoveTo(0, -1);
  bar->Resize(inner.width, 1);
  return bar;
}

bool Window::Focus(Control* c, bool checkLeave) {
  if (c == focused_) return true;
  // The target is checked before the old field is asked to let go, so a field is not validated for
  // a move that cannot happen. A null target passes and clears the focus.
  if (c && (c->owner_ != this || !c->Focusable() || !c->Shown())) return false;
  if (focused_ && checkLeave && !focused_->CanLeave()) return false;
  Control* old = focused_;
  // Changed before the handlers run, so OnBlur and OnFocus both see the new focus.
  focused_ = c;
  Invalidate();
  if (old) old->OnBlur();
  if (c) {
    c->OnFocus();
    if (c->parent_) c->parent_->ChildFocused(c);
  }
  return true;
}

namespace {

GroupFrame* GroupOf(const Control* c) {
  return c ? dynamic_cast<GroupFrame*>(c->Parent()) : nullptr;
}

bool CanTakeFocus(const Control* c) {
  return c->Focusable() && c->Shown();
}

// The item after (or before) `of` in a ring of items; nullptr when `of` is not in it.
Control* Neighbour(const std::vector<Control*>& ring, const Control* of, bool forward) {
  auto it = std::find(ring.begin(), ring.end(), of);
  if (it == ring.end()) return nullptr;
  int n = static_cast<int>(ring.size());
  int i = static_cast<int>(it - ring.begin());
  // Adding n before the second remainder keeps the index from being negative: in a ring of 3,
  // going back from 0 gives (-1 + 3) % 3 = 2.
  return ring[((i + (forward ? 1 : -1)) % n + n) % n];
}

}  // namespace

bool Window::FocusNext(bool backwards) {
  std::vector<Control*> order;
  for (auto& c : controls_)
    if (c.get() != menuBar_ && CanTakeFocus(c.get())) order.push_back(c.get());
  if (order.empty()) return false;
  int n = static_cast<int>(order.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == focused_) at = i;
  GroupFrame* group = GroupOf(focused_);
  for (int step = 1; step <= n; ++step) {
    // Without a focused control in the list, the search starts at the first stop, or at the last
    // when going backwards. Otherwise it wraps: with 4 stops, going back from 0 tries 3 first.
    int i = at < 0 ? (backwards ? n - step : step - 1)
                   : ((at + (backwards ? -step : step)) % n + n) % n;
    Control* c = order[i];
    // Back at the start: there is no other stop.
    if (c == focused_) return false;
    GroupFrame* g = GroupOf(c);
    if (group && g == group) continue;  // a group is one stop
    if (g) {
      // Enter a group on its chosen item, else on its first item.
      Control* target = nullptr;
      for (Control* k : g->Children())
        if (auto* r = dynamic_cast<RadioButton*>(k); r && r->Selected() && CanTakeFocus(r))
          target = r;
      if (!target)
        for (Control* k : g->Children())
          if (CanTakeFocus(k)) {
            target = k;
            break;
          }
      if (target) c = target;
    }
    // Only this one candidate is tried. If the old field refuses to let go, the focus stays and
    // false is returned.
    return Focus(c);
  }
  return false;
}

void Window::PressFocused() {
  if (focused_ && focused_->Enabled()) focused_->Press();
}

namespace {

// A label without its hot-key marks and the blanks around it, in upper case.
std::string PlainLabel(std::string_view text) {
  std::string out;
  // Only plain ASCII letters are raised, so " ~Cancel " becomes "CANCEL". A doubled "~~" is
  // dropped as well.
  for (char ch : text)
    if (ch != '~') out += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace

Control* Window::ButtonLabelled(std::initializer_list<std::string_view> labels) const {
  for (auto& c : controls_) {
    auto* b = dynamic_cast<Button*>(c.get());
    if (!b || !b->Shown() || !b->Enabled()) continue;
    const std::string plain = PlainLabel(b->Text());
    // Labels must match as a whole, and the order of the controls decides, not the order of the
    // labels.
    for (std::string_view l : labels)
      if (plain == l) return b;
  }
  return nullptr;
}

Control* Window::CancelButton() const {
  // Once a cancel button has been named, labels are not searched, even if the pointer is null
  // because that button was removed.
  if (cancelNamed_) return cancel_;
  if (Control* c = ButtonLabelled({"CANCEL", "CLOSE", "QUIT", "DONE", "EXIT"})) return c;
  // A notice (nothing to choose but its lone button, its "~Ok"): the button is its only
  // way out. A closable window closes instead, so a dialog's lone Ok is never pressed.
  if (UserClosable()) return nullptr;
  Control* lone = nullptr;
  for (auto& c : controls_) {
    if (c.get() == menuBar_ || !CanTakeFocus(c.get())) continue;
    // A second stop, or one that is not a button, means there is something to choose, so no button
    // is taken as the way out.
    if (lone || !dynamic_cast<Button*>(c.get())) return nullptr;
    lone = c.get();
  }
  return lone;
}

Control* Window::DefaultButton() const {
  if (defaultNamed_) return default_;
  return ButtonLabelled({"OK"});
}

bool Window::PressCancel() {
  // An action of its own comes first, then a cancel button, and closing comes last.
  if (cancelAction_) {
    auto action = cancelAction_;  // the action may close the window
    action();
    return true;
  }
  Control* c = CancelButton();
  if (c && c->Shown() && c->Enabled()) {
    c->Press();
    return true;
  }
  // A named cancel button that is hidden or disabled also blocks this way out, so Esc then does
  // nothing.
  if (!cancelNamed_ && UserClosable()) {
    Close();
    return true;
  }
  return false;
}

bool Window::ReachMenuBarBehind() {
  // A modal window must not hand the keyboard to another window's menu.
  if (!KitInstalled() || (flags_ & kModal)) return false;
  const auto& all = Windows().Windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Window* w = it->get();
    if (w == this || !w->menuBar_ || w->minimized_) continue;
    // The loop is left right after this call, as the list being walked may have been reordered.
    Windows().BringToFront(w);
    w->menuBar_->Activate(0, true);
    return true;
  }
  return false;
}

bool Window::HoldsTextInput() const {
  // A text field counts even when it lacks the focus; hidden or disabled ones do not. Key handling
  // relies on this to turn off plain hot keys.
  for (auto& c : controls_)
    if (c->IsTextInput() && CanTakeFocus(c.get())) return true;
  return false;
}

bool Window::IsLastTextInput(const Control* c) const {
  // Stays false when the control is not in this window. Later text fields that cannot take the
  // focus are passed over, so the field before them still counts as last.
  bool after = false;
  for (auto& k : controls_) {
    if (k.get() == c) {
      after = true;
    } else if (after && k->IsTextInput() && CanTakeFocus(k.get())) {
      return false;
    }
  }
  return after;
}

bool Window::Post(int code, QueueEnd end) {
  return KitInstalled() && Events().Post(code, this, end);
}

bool Window::PostAfter(int code, uint32_t ticks) {
  return KitInstalled() && Events().PostAfter(code, this, ticks);
}

bool Window::PostPoll(int code, uint32_t ticks, std::function<bool()> arrived) {
  return KitInstalled() && Events().PostPoll(code, this, ticks, std::move(arrived));
}

void Window::Close() {
  // Only queues the event, so the handler that called this can finish before the window goes.
  // Without an installed kit nothing is posted.
  Post(CloseEvent, QueueEnd::Head);
}

void Window::MoveTo(int col, int row) {
  Invalidate();
  bounds_.col = col;
  bounds_.row = row;
}

void Window::Resize(int width, int height) {
  Invalidate();
  bounds_.width = width;
  bounds_.height = height;
  // Only the menu bar follows the new size; anchored controls are not moved here.
  if (menuBar_) menuBar_->Resize(ClientRect().width, 1);
}

void Window::SetMinimized(bool m) {
  Invalidate();
  minimized_ = m;
}

void Window::SetMaximized(bool m) {
  // Maximizing twice would otherwise store the full-screen bounds as the ones to restore.
  if (m == maximized_) return;
  Invalidate();
  // Taken before the bounds change, because FollowClient moves the controls by the difference. A
  // client going from 58 to 78 columns gives 20, and restoring gives -20.
  const Rect client = ClientRect();
  if (m) {
    restoreBounds_ = bounds_;
    ScreenMetrics sm = KitInstalled() ? Metrics() : ScreenMetrics{};
    bounds_ = {0, 0, sm.columns, sm.rows};
  } else {
    bounds_ = restoreBounds_;
  }
  maximized_ = m;
  if (menuBar_) menuBar_->Resize(ClientRect().width, 1);
  FollowClient(client);
}

void Window::SetFlags(unsigned flags) {
  if (flags == flags_) return;
  Invalidate();
  flags_ = flags;
  // Switching the border on or off changes the client width by two, and the bar has to match.
  if (menuBar_) menuBar_->Resize(ClientRect().width, 1);
}

void Window::SetTitle(std::string title) {
  if (title == title_) return;
  Invalidate();
  title_ = std::move(title);
}

void Window::ShowCursorAt(int col, int row) {
  Invalidate();
  cursorShown_ = true;
  cursorCol_ = col;
  cursorRow_ = row;
}

void Window::HideCursor() {
  Invalidate();
  cursorShown_ = false;
}

bool Window::CursorWanted(int& col, int& row) const {
  if (minimized_) return false;
  int lc, lr;
  if (focused_ && focused_->Visible() && focused_->CursorAt(lc, lr)) {
    Rect r = focused_->ClientRect();
    Rect cr = ClientRect();
    // Adds up three origins: client area at 11, control at 5 and cursor at 3 give screen column
    // 19. The focused control's cursor wins over one set with ShowCursorAt.
    col = cr.col + r.col + lc;
    row = cr.row + r.row + lr;
    return true;
  }
  if (cursorShown_) {
    Rect cr = ClientRect();
    col = cr.col + cursorCol_;
    row = cr.row + cursorRow_;
    return true;
  }
  return false;
}

bool Window::IsFront() const {
  return KitInstalled() && Windows().Front() == this;
}

void Window::Invalidate() {
  damaged_ = true;
}

void Window::OnActivated(bool first) {
  // Later activations keep the focus the window had.
  if (!first) return;
  Control* c = defaultControl_;
  if (!c || !CanTakeFocus(c)) {
    c = nullptr;
    for (auto& k : controls_)
      if (k.get() != menuBar_ && CanTakeFocus(k.get())) {
        c = k.get();
        break;
      }
  }
  // Chosen by the window itself, so no field is asked for leave.
  if (c) Focus(c, false);
}

namespace {

// One axis of a window without a rule of its own (see OnScreenResized).
void FollowAxis(int& pos, int& size, int screenBefore, int screenAfter, int centreShift,
                bool nearEdge) {
  // A window spanning the screen keeps spanning it, and one touching the far edge keeps touching
  // it: position 50, size 30 on 80 columns moves to 70 on 100. Others shift with the centre, so 20
  // becomes 30 when the centre goes from 40 to 50, unless tied to the near edge.
  if (pos == 0 && size == screenBefore) {
    size = screenAfter;
  } else if (pos > 0 && pos + size == screenBefore) {
    pos = screenAfter - size;
  } else if (!nearEdge) {
    pos += centreShift;
  }
}

Rect KeepOnScreen(Rect r, const ScreenMetrics& m) {
  // The size is cut first because the limit for the position depends on it: 60 columns at column
  // 30 move to column 20 on an 80-column screen.
  r.width = std::max(1, std::min(r.width, m.columns));
  r.height = std::max(1, std::min(r.height, m.rows));
  r.col = std::max(0, std::min(r.col, m.columns - r.width));
  r.row = std::max(0, std::min(r.row, m.rows - r.height));
  return r;
}

}  // namespace

Rect PlaceFullScreen(const ScreenMetrics& m) {
  return {0, 0, m.columns, m.rows};
}

void Window::OnScreenResized(const ScreenMetrics& before, const ScreenMetrics& after) {
  const Rect client = ClientRect();
  auto follow = [&](Rect r) {
    // A placement rule replaces the per-axis rules and works from the new screen alone.
    if (placement_) return KeepOnScreen(placement_(after), after);
    FollowAxis(r.col, r.width, before.columns, after.columns,
               after.centreColumn - before.centreColumn, anchorLeft_);
    FollowAxis(r.row, r.height, before.rows, after.rows, after.centreRow - before.centreRow,
               anchorTop_);
    return KeepOnScreen(r, after);
  };
  Invalidate();
  if (maximized_) {
    // The bounds to return to follow the screen too, while the window itself fills it.
    restoreBounds_ = follow(restoreBounds_);
    bounds_ = PlaceFullScreen(after);
  } else {
    bounds_ = restoreBounds_ = follow(bounds_);
  }
  if (menuBar_) menuBar_->Resize(ClientRect().width, 1);
  FollowClient(client);
  // Comes after the anchored controls have moved, so it cuts against their final places.
  CutControlsToClient();
}

void Window::CutControlsToClient() {
  const Rect now = ClientRect();
  for (auto& c : controls_) {
    Control* k = c.get();
    // Nested controls are skipped, and one lying wholly outside keeps its size.
    if (k->parent_ || k == menuBar_ || k->col_ >= now.width || k->row_ >= now.height) continue;
    // A control at column 10, 60 wide, is cut to 48 in a client of 58. Sizes only shrink here, so
    // a larger screen later does not bring the lost cells back.
    const int width = std::min(k->width_, now.width - std::max(k->col_, 0));
    const int height = std::min(k->height_, now.height - std::max(k->row_, 0));
    if (width != k->width_ || height != k->height_) k->Resize(width, height);
  }
}

void Window::AnchorRowsFrom(int row, unsigned anchor) {
  // Affects only controls that exist now, and replaces the anchor they had.
  for (auto& c : controls_)
    if (!c->parent_ && c.get() != menuBar_ && c->row_ >= row) c->anchor_ = anchor;
}

void Window::FollowClient(const Rect& was) {
  const Rect now = ClientRect();
  const int dw = now.width - was.width, dh = now.height - was.height;
  if (dw == 0 && dh == 0) return;
  for (auto& c : controls_) {
    Control* k = c.get();
    const unsigned a = k->anchor_;
    if (!a || k->parent_ || k == menuBar_) continue;
    // Flags combine: with 20 more columns, kFollowRight moves the control by 20 and kGrowWidth
    // widens it by 20.
    int col = k->col_ + ((a & kFollowRight) ? dw : 0);
    int row = k->row_ + ((a & kFollowBottom) ? dh : 0);
    int width = k->width_ + ((a & kGrowWidth) ? dw : 0);
    int height = k->height_ + ((a & kGrowHeight) ? dh : 0);
    k->MoveTo(col, row);
    k->Resize(std::max(1, width), std::max(1, height));
  }
}

bool Window::HandleEvent(const Event& ev) {
  switch (ev.kind) {
    case EventKind::Key:
      return HandleKeyDefault(ev.code);
    case EventKind::Mouse:
      return HandleMouseDefault(ev);
    case EventKind::Paste:
      // A paste without text or without an enabled focused control is reported as unused.
      return ev.text && focused_ && focused_->Enabled() && focused_->HandlePaste(*ev.text);
    case EventKind::Command:
      switch (ev.code) {
        case CloseEvent:
          // The window is not touched after this call, as it may be gone by then.
          if (KitInstalled()) Windows().Close(this);
          return true;
        case SelectEvent:
          PressFocused();
          return true;
        case HelpEvent:
          if (KitInstalled()) Windows().ShowHelp(helpTopic_);
          return true;
        case NextFieldEvent:
          FocusNext();
          return true;
        case BringForwardEvent:
          if (KitInstalled()) Windows().BringToFront(this);
          return true;
        case CancelEvent:
          PressCancel();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

bool Window::PressHotKey(char letter, bool altHeld) {
  (void)altHeld;
  if (!letter) return false;
  for (auto& c : controls_) {
    Control* k = c.get();
    // The comparison is exact, so callers pass the letter in the case HotKey uses.
    if (k == menuBar_ || !k->Shown() || !k->Enabled() || k->HotKey() != letter) continue;
    if (auto* b = dynamic_cast<Button*>(k)) {
      // When the old field refuses to let go, the key still counts as used and the button is not
      // pressed. A button that skips the leave check is pressed without taking the focus.
      if (!b->SkipsLeaveCheck() && !Focus(b)) return true;
      b->Press();
      return true;
    }
    // A control that cannot take the focus is pressed directly.
    if (k->Focusable() && !Focus(k)) return true;
    k->Press();
    return true;
  }
  return false;
}

bool Window::MoveBetweenButtons(bool forward) {
  std::vector<Control*> buttons;
  for (auto& c : controls_)
    if (dynamic_cast<Button*>(c.get()) && CanTakeFocus(c.get())) buttons.push_back(c.get());
  // Neighbour gives nothing when the focus is not on a button, so arrows in other controls are
  // left unused.
  Control* next = buttons.size() < 2 ? nullptr : Neighbour(buttons, focused_, forward);
  if (!next) return false;
  Focus(next);
  return true;
}

bool Window::MoveInGroup(bool forward) {
  GroupFrame* g = GroupOf(focused_);
  if (!g) return false;
  std::vector<Control*> items;
  for (Control* k : g->Children())
    if (CanTakeFocus(k)) items.push_back(k);
  Control* next = Neighbour(items, focused_, forward);
  if (!next) return false;
  // In a group the arrow also chooses the radio button it reaches, but only once the focus has
  // moved; other items just get the focus.
  if (Focus(next))
    if (auto* r = dynamic_cast<RadioButton*>(next)) r->Press();
  return true;
}

bool Window::HandleKeyDefault(int key) {
  if (menuBar_ && menuBar_->Active() && menuBar_->HandleKey(key)) return true;
  if (key == key::kF10) {
    if (menuBar_) {
      menuBar_->Activate(0, true);
      return true;
    }
    return ReachMenuBarBehind();
  }
  if (key == key::kF1) {
    if (KitInstalled()) Windows().ShowHelp(helpTopic_);
    return true;
  }
  // Looked at before the focused control, so Alt letters work while a text field has the focus.
  if (char alt = KeyAltLetter(key)) {
    if (menuBar_ && menuBar_->HandleAlt(alt)) return true;
    return PressHotKey(alt, true);
  }
  // Nor does the space typed on between words press the button the focus went to.
  if (key == key::kSpace && dynamic_cast<Button*>(focused_) && HoldsTextInput()) return true;
  // The control comes before the navigation keys below: a text editor takes Enter as a line break,
  // while a field that leaves Enter unused gets the dialog's handling.
  if (focused_ && focused_->Enabled() && focused_->HandleKey(key)) return true;
  switch (key) {
    case key::kTab:
      FocusNext(false);
      return true;
    case key::kShiftTab:
      FocusNext(true);
      return true;
    case key::kEnter:
      if (focused_ && focused_->IsTextInput()) {
        // The last field confirms, as the dialog's default button; the others move on.
        Control* ok = DefaultButton();
        if (ok && ok->Shown() && ok->Enabled() && IsLastTextInput(focused_)) {
          if (Focus(ok)) ok->Press();
        } else {
          FocusNext(false);
        }
        return true;
      }
      // On a control that takes no text, Enter presses it just as the space bar does.
      [[fallthrough]];
    case key::kSpace:
      if (focused_ && !focused_->IsTextInput()) {
        PressFocused();
        return true;
      }
      break;
    case key::kUp:
    case key::kLeft:
      return MoveInGroup(false) || MoveBetweenButtons(false);
    case key::kDown:
    case key::kRight:
      return MoveInGroup(true) || MoveBetweenButtons(true);
    case key::kEsc:
      return PressCancel();
    default:
      break;
  }
  uint8_t ch = KeyChar(key);
  // Where text is typed, a plain letter is never a hot key: a word typed after the focus
  // left the field must not press a button.
  if (ch > ' ' && ch < 0x7F && !HoldsTextInput()) {
    // Raised to upper case, so "o" finds a button whose hot key is "O".
    char up = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return PressHotKey(up, false);
  }
  return false;
}

Control* Window::ControlAtScreen(int col, int row) const {
  if (minimized_) return nullptr;
  const Rect cr = ClientRect();
  return ControlAt(col - cr.col, row - cr.row);
}

Control* Window::ControlAt(int clientCol, int clientRow) const {
  Control* hit = nullptr;
  for (auto& c : controls_) {
    Control* k = c.get();
    // Disabled controls are still hit, so they shield whatever lies beneath them from the click.
    if (k == menuBar_ || !k->Visible()) continue;
    if (k->ClientRect().Contains(clientCol, clientRow)) hit = k;  // the last added is on top
  }
  return hit;
}

bool Window::HandleMouseDefault(const Event& ev) {
  // An open pull-down covers controls, so it has to be asked first.
  if (menuBar_ && menuBar_->IsOpen() && menuBar_->PullDownContains(ev.col, ev.row))
    return menuBar_->HandlePullDownMouse(ev);
  Rect cr = ClientRect();
  int lc = ev.col - cr.col, lr = ev.row - cr.row;
  // The bar sits at client row -1. Releases and drags there are used up without effect.
  if (menuBar_ && lr == -1 && lc >= 0 && lc < cr.width) {
    if (ev.action == MouseAction::Press || ev.action == MouseAction::DoubleClick)
      return menuBar_->HandleMouse({ev.action, ev.button, lc, 0});
    return true;
  }
  if (menuBar_ && menuBar_->Active() &&
      (ev.action == MouseAction::Press || ev.action == MouseAction::DoubleClick)) {
    // The click only leaves the menu here and goes on to whatever it hit.
    menuBar_->Deactivate();
  }
  if (HandleFrameMouse(ev)) return true;
  if (minimized_) return false;

  Control* target = nullptr;
  bool pressLike = ev.action == MouseAction::Press || ev.action == MouseAction::DoubleClick;
  // A drag or release goes to the control where the press began, even when the pointer has left
  // it.
  if ((ev.action == MouseAction::Drag || ev.action == MouseAction::Release) && mouseCapture_) {
    target = mouseCapture_;
  } else {
    target = ControlAt(lc, lr);
  }
  // Cleared only after the target has been taken from it, so the release still reaches that
  // control.
  if (ev.action == MouseAction::Release) mouseCapture_ = nullptr;
  bool wheel = ev.action == MouseAction::WheelUp || ev.action == MouseAction::WheelDown;
  if (!target && wheel) target = focused_;
  if (!target || !target->Enabled()) return false;
  if (pressLike) {
    if (ev.action == MouseAction::Press) mouseCapture_ = target;
    auto* b = dynamic_cast<Button*>(target);
    bool skip = b && b->SkipsLeaveCheck();
    // Buttons that skip the leave check work even while the focused field holds a bad value.
    if (target->Focusable() && !skip && !Focus(target)) {
      mouseCapture_ = nullptr;
      return true;  // the focused field refused to let go
    }
  }
  Rect r = target->ClientRect();
  // Positions are relative to the control: client column 20 over a control at 15 is its column 5.
  // During a captured drag they can be negative or past its size.
  bool used = target->HandleMouse({ev.action, ev.button, lc - r.col, lr - r.row});
  // An unused wheel goes to the containers around the pointer, then to the focus.
  for (Container* p = target->Parent(); !used && wheel && p; p = p->Parent()) {
    Rect pr = p->ClientRect();
    used = p->HandleMouse({ev.action, ev.button, lc - pr.col, lr - pr.row});
  }
  // Excluding the target keeps the focused control from getting the same wheel step twice.
  if (!used && wheel && target != focused_ && focused_) {
    Rect fr = focused_->ClientRect();
    used = focused_->HandleMouse({ev.action, ev.button, lc - fr.col, lr - fr.row});
  }
  return used;
}

}  // namespace ui
