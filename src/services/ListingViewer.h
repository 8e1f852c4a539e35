// The one viewer of host listings (news, bulletins, file listings, menus): the text in
// its colours with a scroll bar, the keys, the wheel, a find field ("~Find:", F3 finds
// again) and a pick on a word by click or Enter whose action the opener chooses
// (flag a file for download, hand a menu word back to a dialog). No host talk of its
// own: the opener's poll hook runs while the viewer is in front.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Window.h"
#include "services/ListingText.h"

namespace ui {
class InputLine;
class StaticText;
}  // namespace ui

// The listing's lines in their colours, wrapped at the width, with a cursor cell that
// the keys move and that Enter picks at.
class ListingView : public ui::Control, public ui::Scrollable {
 public:
  ListingView(int col, int row, int width, int height);
  void SetLines(std::vector<ListingLine> lines);
  void Draw(ui::Painter& p) override;
  bool HandleKey(int key) override;
  bool HandleMouse(const ui::MouseInput& m) override;
  void Press() override;
  bool Focusable() const override { return Enabled(); }

  int ScrollTotal() const override { return static_cast<int>(rows_.size()); }
  int ScrollVisible() const override { return Height(); }
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override;

  // Finds `needle` after the cursor (from the top line when `fresh`), puts the cursor
  // there and marks the match; false when it is nowhere.
  bool Find(const std::string& needle, bool fresh);
  // The word under the cursor by `rule`.
  std::string WordAtCursor(ListingWordRule rule) const;
  const std::vector<ListingLine>& Lines() const { return lines_; }
  size_t CursorLine() const { return line_; }
  size_t CursorColumn() const { return col_; }

  // Enter, or a click on the text.
  std::function<void()> onPick;

 private:
  struct Row {
    size_t line, start, length;
  };
  void Layout();
  int RowOfCursor() const;
  void PlaceCursor(int row, int colInRow);
  void KeepCursorShown();

  std::vector<ListingLine> lines_;
  std::vector<Row> rows_;
  int layoutWidth_ = -1;
  int top_ = 0;
  size_t line_ = 0, col_ = 0;  // the cursor
  size_t matchLength_ = 0;     // the marked match starts at the cursor
};

struct ListingViewerSpec {
  int slot = -1;
  std::string title;
  ui::Rect place;  // empty: the whole screen
  // A place that follows from the screen's size: where a resize puts the viewer.
  std::function<ui::Rect(const ui::ScreenMetrics&)> placement;
  std::string text;
  // The text was cut to what the viewer holds: a note says so at its end.
  bool cut = false;
  // Every byte shown as a character (ListingParsePlain): no colour codes.
  bool plain = false;
  ListingWordRule rule = ListingWordRule::FileName;
  // A picked word (by the rule, not empty); a message for the status line back, or "".
  std::function<std::string(const std::string& word)> onPick;
  // In place of onPick: the pick's line and column (MarkFileUnderCursor).
  std::function<std::string(const std::string& line, size_t col)> onFilePick;
  // Runs about every tick while the viewer is in front (the host's notices).
  std::function<void()> onPoll;
  // Runs when the viewer is gone.
  std::function<void()> onClosed;
};

// The most a viewer holds; a longer text is cut with a note.
constexpr size_t kListingViewerMaxBytes = 4u << 20;
constexpr const char kListingCutNote[] =
    "\r\n\x1b[0;1;33m--- The listing is cut here: it is longer than the viewer holds. ---";

class ListingViewerWindow : public ui::Window {
 public:
  explicit ListingViewerWindow(ListingViewerSpec spec);
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;
  ListingView* View() const { return view_; }
  const std::string& Status() const;

 private:
  void Search(bool fresh);
  void Pick();

  ListingViewerSpec spec_;
  ListingView* view_;
  ui::InputLine* find_;
  ui::StaticText* status_;
  bool freshSearch_ = true;
};

// Opens the viewer in spec.slot (an open one is replaced) and starts its poll.
ListingViewerWindow* ListingViewerOpen(ListingViewerSpec spec);

// The pick of every viewer of host texts, at column `col` of `line`. The first pick on a
// name's characters makes the download list; a word that looks like a file name is then
// offered for it (Openers.fileMark), Yes first only for a name with an extension.
// Returns what the status line says.
std::string MarkFileUnderCursor(const std::string& line, size_t col);

// The bytes of a work file for a viewer: at most `limit`, *cut set when there was more.
std::string ListingReadFile(const std::string& path, size_t limit, bool* cut);
