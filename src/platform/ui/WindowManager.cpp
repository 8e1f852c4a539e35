#include "platform/ui/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/ui/Help.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/TextWrap.h"

namespace ui {

WindowManager::WindowManager(Display& display, EventManager& events)
    : display_(display),
      events_(events),
      metrics_(ScreenMetrics::For(std::max(display.Columns(), kMinColumns),
                                  std::max(display.Rows(), kMinRows))),
      screenColumns_(display.Columns()),
      screenRows_(display.Rows()) {}

WindowManager::~WindowManager() {
  shuttingDown_ = true;
  CloseAll();
  closed_.clear();
}

Window* WindowManager::Add(std::unique_ptr<Window> w) {
  dirty_ = true;
  Window* raw = w.get();
  // A window placed for a taller or wider screen is moved in so that it fits.
  Rect& b = raw->bounds_;
  b.col = std::max(0, std::min(b.col, metrics_.columns - b.width));
  b.row = std::max(0, std::min(b.row, metrics_.rows - b.height));
  windows_.push_back(std::move(w));
  Activate(Front());
  return raw;
}

void WindowManager::Activate(Window* w) {
  if (!w || w == active_) return;
  dirty_ = true;
  Window* old = active_;
  active_ = w;
  if (old && Contains(old)) {
    if (old->menuBar_) old->menuBar_->Deactivate();
    old->OnDeactivated();
  }
  bool first = !w->everActivated_;
  w->everActivated_ = true;
  w->OnActivated(first);
}

void WindowManager::Close(Window* w) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [w](const std::unique_ptr<Window>& p) { return p.get() == w; });
  if (it == windows_.end()) return;
  dirty_ = true;
  closed_.push_back(std::move(*it));
  windows_.erase(it);
  events_.DropFor(w);
  if (active_ == w) active_ = nullptr;
  if (mouseOwner_ == w) mouseOwner_ = nullptr;
  if (pressWindow_ == w) pressWindow_ = nullptr;
  // The hook may repaint, go busy or close more windows; none of that deletes w (or an
  // outer window whose hook is still running) until the hooks are over.
  ++hookDepth_;
  w->RunDestroyedHooks();
  w->OnDestroyed();
  --hookDepth_;
  Activate(Front());
  if (dispatchDepth_ == 0 && shuttingDown_) DeleteClosed();
}

void WindowManager::CloseAll() {
  // A closing window may open another; the guard stops a chain that never ends.
  for (int guard = 0; !windows_.empty() && guard < 10000; ++guard) Close(windows_.back().get());
}

void WindowManager::BringToFront(Window* w) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [w](const std::unique_ptr<Window>& p) { return p.get() == w; });
  if (it == windows_.end() || w == Front()) return;  // a poll may ask again and again
  dirty_ = true;
  auto owned = std::move(*it);
  windows_.erase(it);
  // A modal window keeps the front: the other one goes right below it.
  auto pos = windows_.end();
  if (!(owned->Flags() & kModal))
    while (pos != windows_.begin() && ((*(pos - 1))->Flags() & kModal)) --pos;
  windows_.insert(pos, std::move(owned));
  Activate(Front());
}

void WindowManager::SendToBack(Window* w) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [w](const std::unique_ptr<Window>& p) { return p.get() == w; });
  if (it == windows_.end() || (w->Flags() & kModal)) return;
  dirty_ = true;
  auto owned = std::move(*it);
  windows_.erase(it);
  windows_.insert(windows_.begin(), std::move(owned));
  Activate(Front());
}

bool WindowManager::CycleWindows(bool backwards) {
  Window* front = Front();
  if (windows_.size() < 2 || (front->Flags() & kModal)) return false;
  std::vector<Window*> order;  // back to front, without the front window
  for (auto& w : windows_)
    if (w.get() != front) order.push_back(w.get());
  if (order.empty()) return false;
  if (!backwards) {
    BringToFront(order.front());
    return true;
  }
  // The windows in front of the next one go to the back, keeping their order.
  auto next =
      std::find_if(windows_.begin(), windows_.end(),
                   [w = order.back()](const std::unique_ptr<Window>& p) { return p.get() == w; });
  std::rotate(windows_.begin(), next + 1, windows_.end());
  dirty_ = true;
  Activate(Front());
  return true;
}

Window* WindowManager::Front() const {
  return windows_.empty() ? nullptr : windows_.back().get();
}

bool WindowManager::Contains(const Window* w) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [w](const std::unique_ptr<Window>& p) { return p.get() == w; });
}

Window* WindowManager::WindowAt(int col, int row) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    Rect b = (*it)->Bounds();
    if ((*it)->Minimized()) b.height = 1;
    if (b.Contains(col, row)) return it->get();
  }
  return nullptr;
}

bool WindowManager::TooSmall() const {
  return screenColumns_ < kMinColumns || screenRows_ < kMinRows;
}

int WindowManager::ResultCode() {
  if (exitRequested_) {
    exitRequested_ = false;
    return kExitRequest;
  }
  return windows_.empty() ? kNoWindows : 0;
}

int WindowManager::Dispatch(const Event& ev) {
  ++dispatchDepth_;
  switch (ev.kind) {
    case EventKind::Resize:
      HandleResize(ev.col, ev.row);
      break;
    case EventKind::Key:
      if (busy_ || TooSmall()) break;
      if ((ev.code == key::kF6 || ev.code == KeyShiftF(6)) && CycleWindows(ev.code != key::kF6))
        break;
      if (Window* f = Front(); f && f->Minimized()) {
        // Its controls are hidden: Enter or Space restores it, other keys do nothing.
        if (ev.code == key::kEnter || ev.code == key::kSpace) f->SetMinimized(false);
      } else if (f) {
        f->HandleEvent(ev);
      }
      break;
    case EventKind::Paste:
      if (busy_ || TooSmall()) break;
      if (Window* f = Front()) f->HandleEvent(ev);
      break;
    case EventKind::Mouse:
      if (!busy_ && !TooSmall()) DispatchMouse(ev);
      break;
    case EventKind::Command:
      if (ev.code == PresentEvent && !ev.target) {
        presentQueued_ = false;  // painted below
      } else if (ev.code == ExitEvent) {
        exitRequested_ = true;
      } else if (ev.target) {
        if (Contains(ev.target)) ev.target->HandleEvent(ev);
      } else if (Window* f = Front()) {
        f->HandleEvent(ev);
      }
      break;
    case EventKind::None:
      break;
  }
  --dispatchDepth_;
  if (dispatchDepth_ == 0) {
    DeleteClosed();
    // Input is answered with a frame at once; the program's own events (a transfer's
    // steps, polls) only draw what changed, at the display's pace.
    if (ev.kind == EventKind::Command || ev.kind == EventKind::None)
      RefreshIfChanged(ev);
    else
      Refresh();
  }
  return ResultCode();
}

int WindowManager::DispatchMouse(const Event& ev) {
  Window* front = Front();
  if (!front) return 0;
  bool press = ev.action == MouseAction::Press || ev.action == MouseAction::DoubleClick;
  if (!press && mouseOwner_ && Contains(mouseOwner_) &&
      (ev.action == MouseAction::Drag || ev.action == MouseAction::Release)) {
    Window* owner = mouseOwner_;
    if (ev.action == MouseAction::Release) mouseOwner_ = nullptr;
    owner->HandleEvent(ev);
    return 0;
  }
  // An open pull-down lies outside its window's rectangle.
  MenuBar* bar = front->GetMenuBar();
  if (bar && bar->IsOpen() && bar->PullDownContains(ev.col, ev.row)) {
    front->HandleEvent(ev);
    return 0;
  }
  Window* hit = nullptr;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->ShownBounds().Contains(ev.col, ev.row)) {
      hit = it->get();
      break;
    }
  }
  if (!press) {
    if (hit == front) front->HandleEvent(ev);
    return 0;
  }
  if (ev.action == MouseAction::Press) pressWindow_ = nullptr;
  if (!hit) {
    if (bar && bar->Active()) bar->Deactivate();
    return 0;
  }
  // The second half of a double click belongs to the window that had the first click;
  // when that one has closed in between (a notice's "Ok"), it must not act on the window
  // that is now under the pointer.
  if (ev.action == MouseAction::DoubleClick && hit != pressWindow_) return 0;
  if (hit != front) {
    if (front->Flags() & kModal) return 0;
    BringToFront(hit);
    if (Front() != hit) return 0;
  }
  if (ev.action == MouseAction::Press) mouseOwner_ = pressWindow_ = hit;
  hit->HandleEvent(ev);
  return 0;
}

void WindowManager::HandleResize(int columns, int rows) {
  (void)columns;
  (void)rows;
  dirty_ = true;
  screenColumns_ = display_.Columns();
  screenRows_ = display_.Rows();
  // Too small: nothing is drawn, and the windows keep the last layout that fitted, so
  // that they come back exactly where they were (no clamping against the tiny screen).
  if (TooSmall()) return;
  ScreenMetrics before = metrics_;
  metrics_ = ScreenMetrics::For(screenColumns_, screenRows_);
  if (before.columns == metrics_.columns && before.rows == metrics_.rows) return;
  // The program's own copies of the metrics first: windows lay themselves out by them.
  if (resizeHook_) resizeHook_(metrics_);
  for (auto& w : windows_) w->OnScreenResized(before, metrics_);
}

void WindowManager::DeleteClosed() {
  if (hookDepth_ > 0) return;
  // Deleting may close or open further windows from destructors; loop until calm.
  while (!closed_.empty()) {
    auto batch = std::move(closed_);
    closed_.clear();
    batch.clear();
  }
}

void WindowManager::SetBusy(bool busy) {
  if (busy != busy_) dirty_ = true;
  busy_ = busy;
  events_.SetInputEnabled(!busy);
  Refresh();
}

void WindowManager::ShowHelp(int topic) {
  if (!help_) return;
  Window* f = Front();
  if (f && f->HelpTopic() == -1) return;  // already the help window
  // A window without a number of its own finds its topic by its title.
  if (topic == 0 && f)
    if (const HelpTopic* t = help_->FindTitled(f->Title())) topic = t->number;
  if (topic <= 0) return;
  HelpShow(*this, *help_, topic);
}

void WindowManager::Compose() {
  int cols = display_.Columns(), rows = display_.Rows();
  if (frame_.Columns() != cols || frame_.Rows() != rows) frame_.Resize(cols, rows);
  if (screenColumns_ != cols || screenRows_ != rows) HandleResize(cols, rows);
  if (TooSmall()) {
    DrawTooSmall();
    return;
  }
  frame_.Fill({0, 0, cols, rows}, {0xB0, palette::kDesktop});
  Window* front = Front();
  for (auto& w : windows_) w->Paint(frame_, w.get() == front);
  if (front) front->PaintOverlay(frame_);
  if (!screenText_.empty()) {
    Painter p(frame_, {0, 0, cols, rows}, 0, 0);
    p.Text(screenTextCol_, screenTextRow_, screenText_, screenTextAttr_);
  }
  if (busy_) DrawBusy();
}

void WindowManager::SetScreenText(int col, int row, std::string text, uint8_t attr) {
  dirty_ = true;
  screenTextCol_ = col;
  screenTextRow_ = row;
  screenText_ = std::move(text);
  screenTextAttr_ = attr;
}

void WindowManager::DrawTooSmall() {
  const int cols = frame_.Columns(), rows = frame_.Rows();
  frame_.Fill({0, 0, cols, rows}, {' ', 0x07});
  // On a narrow screen the request wraps, so that it is read whole.
  const std::string text = "Please make the terminal at least " + std::to_string(kMinColumns) +
                           " x " + std::to_string(kMinRows) + ".\nIt is now " +
                           std::to_string(cols) + " x " + std::to_string(rows) + ".";
  std::vector<TextLine> lines = WrapText(text, std::max(cols, 1));
  const int count = static_cast<int>(lines.size());
  Painter p(frame_, {0, 0, cols, rows}, 0, 0);
  for (int i = 0; i < count; ++i) {
    std::string line = text.substr(lines[i].start, lines[i].length);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const int col = std::max(0, (cols - static_cast<int>(line.size())) / 2);
    p.Text(col, std::max(0, (rows - count) / 2) + i, line, 0x0F);
  }
}

void WindowManager::DrawBusy() {
  Painter p(frame_, {0, 0, frame_.Columns(), frame_.Rows()}, 0, 0);
  p.Text(frame_.Columns() - 7, 0, " Busy ", palette::kBusy);
}

CursorState WindowManager::WantedCursor() const {
  CursorState cursor;
  if (Window* f = Front(); f && !TooSmall() && !busy_) {
    int c, r;
    if (f->CursorWanted(c, r)) cursor = {true, c, r};
  }
  return cursor;
}

bool WindowManager::NeedsPaint() const {
  if (dirty_ || display_.Columns() != frame_.Columns() || display_.Rows() != frame_.Rows())
    return true;
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const std::unique_ptr<Window>& w) { return w->Damaged(); });
}

void WindowManager::Refresh() {
  if (dispatchDepth_ == 0) DeleteClosed();
  Compose();
  dirty_ = false;
  for (auto& w : windows_) w->damaged_ = false;
  cursor_ = WantedCursor();
  ++paints_;
  lastPresentTick_ = vt::ClockMonoTicks();
  display_.Present(frame_, cursor_);
}

void WindowManager::PresentChanges() {
  if (dispatchDepth_ == 0) DeleteClosed();
  RefreshIfChanged(Event{});
}

void WindowManager::RefreshIfChanged(const Event& ev) {
  if (!NeedsPaint()) {
    if (display_.ChecksSkippedFrames()) CheckUnchanged(ev);
    return;
  }
  if (display_.PacedPresents() && lastPresentTick_ == vt::ClockMonoTicks()) {
    // A frame went out in this tick: this one waits for the next (a flood of host bytes
    // is drawn once a tick, not once a poll).
    if (presentQueued_) return;
    presentQueued_ = events_.PostAt(Event::MakeCommand(PresentEvent), lastPresentTick_ + 1);
    if (presentQueued_) return;
  }
  Refresh();
}

// A window changed what it shows without invalidating: the skipped frame would have
// left the screen wrong.
void WindowManager::CheckUnchanged(const Event& ev) {
  const CellBuffer shown = frame_;
  Compose();
  if (frame_ == shown && WantedCursor() == cursor_) return;
  Window* target = ev.target ? ev.target : Front();
  std::fprintf(stderr,
               "window manager: the screen changed after event %d for window \"%s\" although "
               "no window was invalidated\n",
               ev.code, target && Contains(target) ? target->Title().c_str() : "");
  std::abort();
}

}  // namespace ui
