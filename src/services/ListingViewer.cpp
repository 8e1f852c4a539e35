/*
 * Shows a listing in a window where the user can scroll, search and pick words. The view keeps its
 * cursor as a place in the text (line_, col_), while rows_ is derived from the lines and the width
 * by Layout, which has to run before rows_ is read. The window takes polls, F3 and Enter in the
 * find field itself and leaves other events to its base. A pick goes from the view's onPick
 * through Pick to the opener's hook, whose answer lands on the status line.
 */
#include "services/ListingViewer.h"

#include <algorithm>
#include <fstream>

#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Ticks.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"

namespace {

// The cursor cell and a found match, in the colours of a selection.
constexpr uint8_t kCursorAttr = 0x70;
constexpr uint8_t kMatchAttr = 0x30;

}  // namespace

ListingView::ListingView(int col, int row, int width, int height)
    : ui::Control(col, row, width, height) {
  // One empty line gives the cursor's place (0, 0) a line to stand on before any text is set.
  lines_.emplace_back();
}

void ListingView::SetLines(std::vector<ListingLine> lines) {
  lines_ = std::move(lines);
  if (lines_.empty()) lines_.emplace_back();
  line_ = col_ = matchLength_ = 0;
  top_ = 0;
  // rows_ still indexes the old lines; a width that no control has makes the next Layout rebuild
  // it.
  layoutWidth_ = -1;
  Invalidate();
}

// Rebuilds rows_ only when the width has changed. Each text line gives at least one row, an empty
// line too, so rows_ is never empty afterwards.
void ListingView::Layout() {
  const int w = std::max(Width(), 1);
  if (layoutWidth_ == w) return;
  layoutWidth_ = w;
  rows_.clear();
  for (size_t l = 0; l < lines_.size(); ++l) {
    const std::string& s = lines_[l].chars;
    size_t start = 0;
    // Long lines wrap at a blank where one is near enough, else at the width.
    while (s.size() - start > static_cast<size_t>(w)) {
      size_t cut = start + static_cast<size_t>(w);
      const size_t blank = s.rfind(' ', cut - 1);
      // The blank must lie in the row's right half, and it stays at the row's end. At width 10, a
      // line of 14 characters with a blank at 7 gives rows 0 to 7 and 8 to 13; with its only blank
      // at 4 it is cut at 10.
      if (blank != std::string::npos && blank > start + static_cast<size_t>(w) / 2) cut = blank + 1;
      rows_.push_back({l, start, cut - start});
      start = cut;
    }
    rows_.push_back({l, start, s.size() - start});
  }
}

// Needs rows_ to fit the present lines and width, so callers run Layout first. For rows starting
// at (0,0), (0,8) and (1,0), a cursor at (0,9) has (1,0) as the first row after it, which makes
// the answer 1.
int ListingView::RowOfCursor() const {
  // The rows are in text order: the last one that starts at or before the cursor.
  const auto after =
      std::upper_bound(rows_.begin(), rows_.end(), std::make_pair(line_, col_),
                       [](const std::pair<size_t, size_t>& at, const Row& r) {
                         return at.first < r.line || (at.first == r.line && at.second < r.start);
                       });
  return after == rows_.begin() ? 0 : static_cast<int>(after - rows_.begin()) - 1;
}

void ListingView::PlaceCursor(int row, int colInRow) {
  Layout();
  row = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
  const Row& r = rows_[static_cast<size_t>(row)];
  line_ = r.line;
  const size_t lineLength = lines_[r.line].chars.size();
  col_ = std::min(r.start + static_cast<size_t>(std::max(colInRow, 0)),
                  lineLength > 0 ? lineLength - 1 : 0);
  if (col_ < r.start) col_ = r.start;
  // The mark is measured from the cursor, so it cannot outlast a move.
  matchLength_ = 0;
}

void ListingView::KeepCursorShown() {
  Layout();
  ScrollToShow(RowOfCursor());
  Invalidate();
}

void ListingView::ScrollTo(int top) {
  Layout();
  top_ = ClampTop(top);
  // The cursor stays on a shown row, so Enter picks in what is visible.
  const int row = RowOfCursor();
  if (row < top_ || row >= top_ + Height()) {
    const int keep = static_cast<int>(col_ - rows_[static_cast<size_t>(row)].start);
    PlaceCursor(row < top_ ? top_ : top_ + Height() - 1, keep);
  }
  Invalidate();
}

void ListingView::Draw(ui::Painter& p) {
  Layout();
  const bool focused = HasFocus();
  const int cursorRow = RowOfCursor();
  for (int r = 0; r < Height(); ++r) {
    const size_t i = static_cast<size_t>(top_ + r);
    p.Fill(0, r, Width(), 1, ' ', kListingPlainAttr);
    if (i >= rows_.size()) continue;
    const Row& row = rows_[i];
    const ListingLine& l = lines_[row.line];
    for (size_t c = 0; c < row.length; ++c) {
      const size_t at = row.start + c;
      uint8_t attr = l.attrs[at];
      if (row.line == line_ && matchLength_ > 0 && at >= col_ && at < col_ + matchLength_) {
        attr = kMatchAttr;
      }
      p.Put(static_cast<int>(c), r, static_cast<uint8_t>(l.chars[at]), attr);
    }
    // A match starts at the cursor, so the cursor cell is left out while one is marked. The cell
    // is read back to keep its character; on an empty line that is the blank from Fill.
    if (focused && static_cast<int>(i) == cursorRow && matchLength_ == 0) {
      const int c = static_cast<int>(col_ - row.start);
      const ui::Cell under = p.At(c, r);
      p.Put(c, r, under.ch, kCursorAttr);
    }
  }
}

bool ListingView::HandleKey(int key) {
  Layout();
  const int row = RowOfCursor();
  const int colInRow = static_cast<int>(col_ - rows_[static_cast<size_t>(row)].start);
  switch (key) {
    case ui::key::kUp:
      PlaceCursor(row - 1, colInRow);
      break;
    case ui::key::kDown:
      PlaceCursor(row + 1, colInRow);
      break;
    case ui::key::kLeft:
      PlaceCursor(row, colInRow - 1);
      break;
    case ui::key::kRight:
      PlaceCursor(row, colInRow + 1);
      break;
    case ui::key::kHome:
      PlaceCursor(row, 0);
      break;
    case ui::key::kEnd:
      PlaceCursor(row, Width());
      break;
    case ui::key::kPageUp:
      ScrollTo(top_ - Height());
      // ScrollTo may have moved the cursor already, so the step counts from the row read before
      // it. With height 20, top 40 and the cursor on row 45, the top becomes 20 and the cursor row
      // 25, five rows down as before.
      PlaceCursor(std::max(row - Height(), 0), colInRow);
      break;
    case ui::key::kPageDown:
      ScrollTo(top_ + Height());
      PlaceCursor(row + Height(), colInRow);
      break;
    case ui::key::kCtrlHome:
      PlaceCursor(0, 0);
      break;
    case ui::key::kCtrlEnd:
      PlaceCursor(static_cast<int>(rows_.size()) - 1, 0);
      break;
    case ui::key::kEnter:
      Press();
      return true;
    default:
      return false;
  }
  KeepCursorShown();
  return true;
}

bool ListingView::HandleMouse(const ui::MouseInput& m) {
  if (m.action == ui::MouseAction::Press || m.action == ui::MouseAction::DoubleClick) {
    Layout();
    if (top_ + m.row >= static_cast<int>(rows_.size())) return true;
    PlaceCursor(top_ + m.row, m.col);
    Invalidate();
    if (m.action == ui::MouseAction::Press) Press();
    return true;
  }
  return ScrollByWheel(m.action, 3);
}

void ListingView::Press() {
  if (onPick) onPick();
}

bool ListingView::Find(const std::string& needle, bool fresh) {
  Layout();
  size_t line = fresh ? rows_[static_cast<size_t>(top_)].line : line_;
  // A marked match is stepped over by one character, or the search would find it again; without a
  // mark, the cell under the cursor may itself start the match.
  size_t col = fresh ? 0 : col_ + (matchLength_ > 0 ? 1 : 0);
  if (!ListingFind(lines_, needle, &line, &col)) {
    matchLength_ = 0;
    Invalidate();
    return false;
  }
  line_ = line;
  col_ = col;
  matchLength_ = needle.size();
  KeepCursorShown();
  return true;
}

std::string ListingView::WordAtCursor(ListingWordRule rule) const {
  return ListingWordAt(lines_[line_].chars, col_, rule);
}

ListingViewerWindow::ListingViewerWindow(ListingViewerSpec spec)
    : ui::Window(spec.place.Empty() ? 0 : spec.place.col, spec.place.Empty() ? 0 : spec.place.row,
                 spec.place.Empty() ? ScreenColumns : spec.place.width,
                 spec.place.Empty() ? ScreenRows : spec.place.height, spec.title,
                 ui::kBorder | ui::kSystemButton),
      spec_(std::move(spec)) {
  // The base has read place and title and the spec was then moved, so from here on it is read from
  // spec_. An 80 by 25 window has 78 by 23 cells inside its border: the view takes 77 by 22, the
  // bar the last column, the find row the bottom.
  const int w = Width() - 2, h = Height() - 2;
  view_ = Add<ListingView>(0, 0, w - 1, h - 1);
  auto* bar = Add<ui::ScrollBar>(w - 1, 0, h - 1, view_);
  Add<ui::Label>(0, h - 1, "~Find:")->SetAnchor(ui::kFollowBottom);
  find_ = Add<ui::InputLine>(7, h - 1, 24, 60);
  find_->onChange = [this] { freshSearch_ = true; };
  auto* next = Add<ui::Button>(32, h - 1, 8, "~Next", [this] { Search(false); });
  next->SetSkipsLeaveCheck(true);
  status_ = Add<ui::StaticText>(41, h - 1, std::max(w - 41, 1), "");
  // The listing takes what a resize gives; the find row stays at the bottom.
  view_->SetAnchor(ui::kGrowWidth | ui::kGrowHeight);
  bar->SetAnchor(ui::kFollowRight | ui::kGrowHeight);
  find_->SetAnchor(ui::kFollowBottom);
  next->SetAnchor(ui::kFollowBottom);
  status_->SetAnchor(ui::kFollowBottom | ui::kGrowWidth);
  if (spec_.placement) SetPlacement(spec_.placement);
  std::string text = std::move(spec_.text);
  if (spec_.cut) text += kListingCutNote;
  view_->SetLines(spec_.plain ? ListingParsePlain(text) : ListingParse(text));
  view_->onPick = [this] { Pick(); };
  SetDefaultControl(view_);
}

const std::string& ListingViewerWindow::Status() const {
  return status_->Text();
}

void ListingViewerWindow::Search(bool fresh) {
  if (find_->Text().empty()) {
    find_->Focus();
    return;
  }
  // Edited text is searched from the top row's line, even by F3 or ~Next; later calls go on from
  // the cursor.
  const bool found = view_->Find(find_->Text(), fresh || freshSearch_);
  freshSearch_ = false;
  status_->SetText(found ? "" : "\"" + find_->Text() + "\" not found.");
  if (found) Focus(view_, false);
}

void ListingViewerWindow::Pick() {
  // onFilePick wins over onPick and is called even when the cursor is on no word. status_ is
  // written after the hook returns, so a hook must leave this window alive.
  if (spec_.onFilePick) {
    status_->SetText(
        spec_.onFilePick(view_->Lines()[view_->CursorLine()].chars, view_->CursorColumn()));
    return;
  }
  if (!spec_.onPick) return;
  const std::string word = view_->WordAtCursor(spec_.rule);
  if (word.empty()) return;
  status_->SetText(spec_.onPick(word));
}

bool ListingViewerWindow::HandleEvent(const ui::Event& ev) {
  if (ev.IsCommand(kHostPollEvent)) {
    if (IsFront() && spec_.onPoll) spec_.onPoll();
    // The hook may have closed this viewer, so the window list is asked before any member is
    // touched again. Each poll posts the next one; behind another window the hook is skipped but
    // the chain goes on.
    if (ui::Windows().Contains(this)) {
      if (IsFront()) {
        HostPostPoll(this, kHostPollEvent);
      } else {
        PostAfter(kHostPollEvent, kHalfSecondTicks);
      }
    }
    return true;
  }
  if (ev.IsKey(ui::key::kF3)) {
    Search(false);
    return true;
  }
  if (ev.IsKey(ui::key::kEnter) && Focused() == find_) {
    Search(freshSearch_);
    return true;
  }
  return ui::Window::HandleEvent(ev);
}

void ListingViewerWindow::OnDestroyed() {
  if (spec_.onClosed) spec_.onClosed();
}

ListingViewerWindow* ListingViewerOpen(ListingViewerSpec spec) {
  const int slot = spec.slot;
  // Read before the spec is moved into the window, as a moved-from onPoll would tell nothing.
  const bool polls = static_cast<bool>(spec.onPoll);
  auto* w = WindowRegistryOpen<ListingViewerWindow>(slot, SlotTaken::Replace, std::move(spec));
  if (w && polls) w->PostAfter(kHostPollEvent, 1);
  return w;
}

std::string ListingReadFile(const std::string& path, size_t limit, bool* cut) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (cut) *cut = false;
  if (!in) return text;
  text.resize(limit);
  in.read(text.data(), static_cast<std::streamsize>(limit));
  text.resize(static_cast<size_t>(in.gcount()));
  // A file of exactly `limit` bytes is whole, as peek meets its end; one byte more sets *cut.
  if (cut && text.size() == limit && in.peek() != std::char_traits<char>::eof()) *cut = true;
  return text;
}

std::string MarkFileUnderCursor(const std::string& line, size_t col) {
  const std::string word = ListingWordAt(line, col, ListingWordRule::FileName);
  if (word.empty()) return "";
  // The list comes with the first pick on a name's characters, a valid name or not.
  if (Openers.downloadListOpen) Openers.downloadListOpen();
  const ListingFileLook look = ListingFileNameLook(line, col);
  if (look == ListingFileLook::None || !Openers.fileMark) return "";
  // The name is valid only during the call, and the result becomes a std::string, so fileMark must
  // not return nullptr.
  return Openers.fileMark(word.c_str(), look == ListingFileLook::Dotted);
}
