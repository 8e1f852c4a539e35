/*
 * Builds the output for a frame by comparing it with shown_, the copy of what earlier frames left
 * on the terminal. Render walks the cells row by row and passes each one it sends through MoveTo,
 * SetAttr and PutGlyph, which append to out_ and keep row_, col_ and attr_ in step with the
 * terminal. That tracking holds only while the returned bytes reach the terminal complete and in
 * order. When it is lost, full_ makes the next Render start from a reset with position and colours
 * unknown.
 */
#include "platform/ui/TerminalOutput.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace ui {
namespace {

// Padding inside Cell could make equal rows look different to the memcmp in Render.
static_assert(sizeof(Cell) == 2, "rows are compared as bytes");

// A move costs about six bytes; a few unchanged cells of the current colours cost less.
constexpr int kMaxGap = 4;

// Twelve characters hold any 32-bit int, sign included; to_chars writes no terminator, so the end
// pointer sets the length.
void AppendNumber(std::string& out, int n) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

}  // namespace

TerminalCaps AnsiTerminalCaps() {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour -> ANSI colour
  TerminalCaps caps;
  caps.resetAttributes = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  caps.colours16 = true;
  for (int i = 0; i < 16; ++i) {
    std::string n = std::to_string(kAnsi[i & 7]);
    // Colour 12 takes kAnsi[4] = 1 and gives ESC[91m and ESC[101m; colour 1 takes 4 and gives
    // ESC[34m and ESC[44m.
    caps.foreground[i] = (i < 8 ? "\x1b[3" : "\x1b[9") + n + "m";
    caps.background[i] = (i < 8 ? "\x1b[4" : "\x1b[10") + n + "m";
  }
  caps.moveTo = [](std::string& out, int row, int col) {
    out += "\x1b[";
    // The terminal counts from 1: row 4, column 6 becomes ESC[5;7H.
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, col + 1);
    out += 'H';
  };
  return caps;
}

TerminalOutput::TerminalOutput(TerminalCaps caps, int columns, int rows)
    : caps_(std::move(caps)), shown_(columns, rows) {
  for (int ch = 0; ch < 256; ++ch)
    AppendUtf8(glyphs_[ch], Cp437ToUnicode(static_cast<uint8_t>(ch)));
}

void TerminalOutput::Resize(int columns, int rows) {
  shown_.Resize(columns, rows);
  full_ = true;
}

const std::string& TerminalOutput::Render(const CellBuffer& frame, const CursorState& cursor) {
  out_.clear();
  changed_ = 0;
  // After a resize the frame and shown_ may differ in size; only the common part is drawn, and
  // each row pointer below uses its own buffer's width.
  const int cols = std::min(frame.Columns(), shown_.Columns());
  const int rows = std::min(frame.Rows(), shown_.Rows());
  if (full_) {
    out_ += caps_.resetAttributes;
    attr_ = -1;
    bold_ = false;
    row_ = col_ = -1;
  }
  for (int r = 0; r < rows; ++r) {
    const Cell* next = frame.Cells().data() + static_cast<size_t>(r) * frame.Columns();
    const Cell* seen = shown_.Cells().data() + static_cast<size_t>(r) * shown_.Columns();
    if (!full_ && std::memcmp(next, seen, cols * sizeof(Cell)) == 0) continue;
    for (int c = 0; c < cols; ++c) {
      if (!full_ && next[c] == seen[c]) continue;
      // Recorded before the skip below, so a corner cell that is held back does not count as
      // changed again in the next frame.
      shown_.Set(c, r, next[c]);
      if (caps_.lastCellScrolls && r == shown_.Rows() - 1 && c == shown_.Columns() - 1) continue;
      ++changed_;
      MoveTo(frame, r, c);
      SetAttr(next[c].attr);
      PutGlyph(next[c].ch);
    }
  }
  full_ = false;
  const bool show = cursor.visible && cursor.col >= 0 && cursor.row >= 0 && cursor.col < cols &&
                    cursor.row < rows;
  // Placed after the cells, because drawing them moves the terminal's cursor.
  if (show && (row_ != cursor.row || col_ != cursor.col)) {
    caps_.moveTo(out_, cursor.row, cursor.col);
    row_ = cursor.row;
    col_ = cursor.col;
  }
  if (show != cursorShown_) {
    out_ += show ? caps_.showCursor : caps_.hideCursor;
    cursorShown_ = show;
  }
  return out_;
}

void TerminalOutput::MoveTo(const CellBuffer& frame, int row, int col) {
  if (row_ == row && col_ == col) return;
  if (row_ == row && col_ >= 0 && col > col_ && col - col_ <= kMaxGap) {
    // The cells in between are unchanged: writing them again moves the cursor too.
    const Cell* cells = frame.Cells().data() + static_cast<size_t>(row) * frame.Columns();
    // Only cells in the attribute in effect qualify, as others would need colour strings. From
    // column 10 to 13 this sends three glyphs; column 15 is beyond kMaxGap and takes a move.
    if (std::all_of(cells + col_, cells + col, [this](Cell x) { return x.attr == attr_; })) {
      for (int c = col_; c < col; ++c) out_ += glyphs_[cells[c].ch];
      col_ = col;
      return;
    }
  }
  caps_.moveTo(out_, row, col);
  row_ = row;
  col_ = col;
}

void TerminalOutput::SetAttr(uint8_t attr) {
  if (attr_ == attr) return;
  const int fg = AttrFg(attr), bg = AttrBg(attr);
  if (caps_.monochrome) {
    const auto look = [](int a) {
      if (a < 0) return -1;
      const auto c = static_cast<uint8_t>(a);
      return (palette::MonoReverse(c) ? 1 : 0) | (palette::MonoUnderline(c) ? 2 : 0);
    };
    // Attributes that look the same without colours send nothing. An unknown attribute gives -1,
    // which differs from every look and forces the strings out.
    const int want = look(attr);
    if (look(attr_) != want) {
      out_ += caps_.resetAttributes;
      if (want & 1) out_ += caps_.reverse;
      if (want & 2) out_ += caps_.underline;
    }
  } else if (caps_.colours16) {
    if (attr_ < 0 || AttrFg(static_cast<uint8_t>(attr_)) != fg) out_ += caps_.foreground[fg];
    if (attr_ < 0 || AttrBg(static_cast<uint8_t>(attr_)) != bg) out_ += caps_.background[bg];
  } else {
    // Bright foregrounds are made with bold. From 0x17 to 0x1F only bold is sent, as the low
    // colour bits agree; back to 0x17 needs a reset, which also loses the colours, so attr_
    // becomes -1 and both are sent again.
    const bool wantBold = (fg & 8) && !caps_.bold.empty();
    if (bold_ && !wantBold) {
      out_ += caps_.resetAttributes;  // the only way back from bold
      bold_ = false;
      attr_ = -1;
    }
    if (wantBold && !bold_) {
      out_ += caps_.bold;
      bold_ = true;
    }
    if (attr_ < 0 || (attr_ & 7) != (fg & 7)) out_ += caps_.foreground[fg & 7];
    if (attr_ < 0 || ((attr_ >> 4) & 7) != (bg & 7)) out_ += caps_.background[bg & 7];
  }
  attr_ = attr;
}

void TerminalOutput::PutGlyph(uint8_t ch) {
  out_ += glyphs_[ch];
  if (++col_ >= shown_.Columns()) row_ = col_ = -1;  // wrapped or waiting to: not relied on
}

}  // namespace ui
