/*
 * Keeps the shown screen in a cell buffer and feeds injected events to whoever polls its eventfd.
 * Inject() queues an event under the lock and then signals the fd; ReadInput() clears the signal
 * and empties the queue. Only the input queue is locked, not the screen or the counters.
 */
#include "platform/ui/HeadlessDisplay.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace ui {

HeadlessDisplay::HeadlessDisplay(int columns, int rows, bool mouse)
    : shown_(columns, rows), fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), mouse_(mouse) {}

HeadlessDisplay::~HeadlessDisplay() {
  if (fd_ >= 0) close(fd_);
}

void HeadlessDisplay::Present(const CellBuffer& frame, const CursorState& cursor) {
  ++presents_;
  lastChanged_ = 0;
  // A frame of another size is counted but not shown: cells and cursor stay as they were.
  if (frame.Columns() != shown_.Columns() || frame.Rows() != shown_.Rows()) return;
  for (int r = 0; r < frame.Rows(); ++r)
    for (int c = 0; c < frame.Columns(); ++c)
      if (!(frame.At(c, r) == shown_.At(c, r))) {
        shown_.Set(c, r, frame.At(c, r));
        ++lastChanged_;
      }
  cursor_ = cursor;
}

void HeadlessDisplay::ReadInput(std::vector<Event>& out) {
  uint64_t v;
  // Resets the eventfd before the queue is emptied. An event injected in between leaves the fd
  // readable, which costs one empty read; the other order could clear the signal of an event still
  // queued.
  [[maybe_unused]] auto n = read(fd_, &v, sizeof v);
  std::lock_guard lock(inputLock_);
  while (!input_.empty()) {
    out.push_back(input_.front());
    input_.pop_front();
  }
}

void HeadlessDisplay::Inject(const Event& ev) {
  {
    std::lock_guard lock(inputLock_);
    input_.push_back(ev);
  }
  uint64_t one = 1;
  [[maybe_unused]] auto n = write(fd_, &one, sizeof one);
}

void HeadlessDisplay::Resize(int columns, int rows) {
  // The new size is in place before the event can be read.
  shown_.Resize(columns, rows);
  Event e;
  e.kind = EventKind::Resize;
  e.col = columns;
  e.row = rows;
  Inject(e);
}

std::string HeadlessDisplay::Line(int row) const {
  std::string out;
  for (int c = 0; c < shown_.Columns(); ++c) AppendUtf8(out, Cp437ToUnicode(shown_.At(c, row).ch));
  return out;
}

std::string HeadlessDisplay::Text() const {
  return Text({0, 0, shown_.Columns(), shown_.Rows()});
}

std::string HeadlessDisplay::Text(const Rect& r) const {
  std::string out;
  for (int y = r.row; y < r.row + r.height; ++y) {
    for (int x = r.col; x < r.col + r.width; ++x)
      AppendUtf8(out, Cp437ToUnicode(shown_.At(x, y).ch));
    out += '\n';
  }
  return out;
}

}  // namespace ui
