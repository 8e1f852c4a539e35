// The frame encoder: what it sends, read back by a small model of an ANSI terminal,
// must leave the terminal showing exactly the frame, with as few moves as it needs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/ui/TerminalOutput.h"

namespace ui {
namespace {

// An ANSI terminal with delayed wrap: cursor moves, the colours of the caps, UTF-8 text.
// Anything else it is sent counts as a fault.
struct ModelTerminal {
  struct Shown {
    uint8_t ch = ' ';
    int fg = -1, bg = -1;  // -1: the terminal's own colours, which no cell asks for
  };
  // Cells start as blanks in colours -1, which no frame asks for, so a cell that was never sent
  // shows up in Differences even where the frame has a blank.
  ModelTerminal(int columns, int rows) : cols(columns), rows(rows), cells(columns * rows) {}
  int cols, rows;
  std::vector<Shown> cells;
  int row = 0, col = 0;
  // wrapPending is set by a write in the last column; the next Put carries out the wrap, and a
  // cursor move cancels it.
  bool wrapPending = false, cursorOn = true, bold = false;
  int fg = -1, bg = -1;
  int moves = 0, scrolls = 0;
  std::string faults;

  Shown& At(int c, int r) { return cells[static_cast<size_t>(r) * cols + c]; }

  void Sgr(int n) {
    // The two orders swap the red and blue bits: SGR 31 gives kPc[1] = 4, and 91 gives 4 + 8 = 12.
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour -> PC colour
    if (n == 0) {
      fg = bg = -1;
      bold = false;
    } else if (n == 1) {
      bold = true;
    } else if (n >= 30 && n <= 37) {
      fg = kPc[n - 30];
    } else if (n >= 90 && n <= 97) {
      fg = kPc[n - 90] + 8;
    } else if (n >= 40 && n <= 47) {
      bg = kPc[n - 40];
    } else if (n >= 100 && n <= 107) {
      bg = kPc[n - 100] + 8;
    } else {
      faults += "sgr " + std::to_string(n) + ";";
    }
  }

  // The wrap is done before the write, not after it, so filling the bottom right cell scrolls
  // nothing until another character follows without a move between.
  void Put(uint8_t ch) {
    if (wrapPending) {
      col = 0;
      wrapPending = false;
      // A scroll is counted but the cells are not shifted; the tests that could cause one check
      // the counter or the picture.
      if (++row == rows) {
        ++scrolls;
        row = rows - 1;
      }
    }
    // Bold is worked out at the write, so it may come before or after the colour: bold with 3
    // shows 11, while 11 from SGR 93 is not raised again.
    At(col, row) = {ch, fg < 0 ? -1 : fg + (bold && fg < 8 ? 8 : 0), bg};
    if (col == cols - 1)
      wrapPending = true;
    else
      ++col;
  }

  // Colours, position and a pending wrap carry over from one call to the next, but a sequence must
  // be whole within one string: a cut one ends in '\0' and counts as a fault.
  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        size_t j = i + 2;
        bool priv = j < s.size() && s[j] == '?';
        if (priv) ++j;
        // Starting with one 0 makes a bare "m" a reset, and "12;40" becomes {12, 40}. A bare "H"
        // has one parameter and is a fault here.
        std::vector<int> params{0};
        for (; j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';');
             ++j) {
          if (s[j] == ';')
            params.push_back(0);
          else
            params.back() = params.back() * 10 + (s[j] - '0');
        }
        char final = j < s.size() ? s[j] : '\0';
        if (priv && params[0] == 25 && (final == 'h' || final == 'l')) {
          cursorOn = final == 'h';
        } else if (!priv && final == 'H' && params.size() == 2) {
          // The sequence counts from 1, the model from 0.
          row = params[0] - 1;
          col = params[1] - 1;
          wrapPending = false;
          ++moves;
        } else if (!priv && final == 'm') {
          for (int p : params) Sgr(p);
        } else {
          faults += "sequence " + s.substr(i, j + 1 - i) + ";";
        }
        i = j + 1;
        continue;
      }
      // One UTF-8 character.
      char32_t u = b;
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (b < 0x20 || b == 0x7F) faults += "control " + std::to_string(b) + ";";
      // The shift leaves the data bits of the lead byte. For E2 96 88, extra is 2 and the mask
      // 0x0F: 2, then 0x96, then 0x2588.
      if (extra) u = b & (0x3F >> extra);
      for (int k = 1; k <= extra && i + k < s.size(); ++k)
        u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      i += 1 + extra;
      int ch = UnicodeToCp437(u);
      if (u == U' ') ch = ' ';
      if (ch < 0) faults += "glyph;";
      // An unknown glyph still takes up a cell, so the characters after it stay in their columns
      // and the failure text points at the right place.
      Put(static_cast<uint8_t>(ch < 0 ? '?' : ch));
    }
  }

  // Differences from the frame (the glyph 0 shows as a blank), as text for a failure.
  std::string Differences(const CellBuffer& frame, bool colours16, int skipCol = -1,
                          int skipRow = -1) {
    std::string diff;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (c == skipCol && r == skipRow) continue;
        Cell want = frame.At(c, r);
        Shown got = At(c, r);
        int wantFg = AttrFg(want.attr), wantBg = AttrBg(want.attr);
        // With 8 colours a bright background falls back to its dark one, 12 to 4. The foreground
        // is still compared in full, since bold can make it bright.
        if (!colours16) wantBg &= 7;
        uint8_t wantCh = want.ch ? want.ch : ' ';
        if (got.ch != wantCh || got.fg != wantFg || got.bg != wantBg)
          diff += "(" + std::to_string(c) + "," + std::to_string(r) + ")";
      }
    // Faults are never cleared, so one bad sequence fails this and each later comparison of the
    // same model.
    return diff + faults;
  }
};

TerminalCaps EightColourCaps() {
  TerminalCaps caps = AnsiTerminalCaps();
  caps.colours16 = false;
  // With the bright entries empty, the model can reach foregrounds 8 to 15 through bold.
  for (int i = 8; i < 16; ++i) caps.foreground[i] = caps.background[i] = "";
  return caps;
}

// Glyph and attribute take any byte value, so 0 and the codes below 0x20 occur too, and the
// encoder has to send them as printable characters.
CellBuffer RandomFrame(std::mt19937& rng, int cols, int rows) {
  CellBuffer f(cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      f.Set(c, r, {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())});
  return f;
}

// Frames that change a little or a lot, on 16 and 8 colours, with the cursor shown or not:
// after each one the model shows the frame, and an unchanged frame sends nothing.
TEST(TerminalOutput, TheTerminalShowsEveryFrameExactly) {
  for (bool colours16 : {true, false}) {
    SCOPED_TRACE(colours16 ? "16 colours" : "8 colours");
    std::mt19937 rng(15);
    // Encoder and model live through all 200 steps, so a wrong idea of the screen, colours or
    // position left by one frame shows in a later one.
    TerminalOutput out(colours16 ? AnsiTerminalCaps() : EightColourCaps(), 40, 12);
    ModelTerminal term(40, 12);
    CellBuffer frame = RandomFrame(rng, 40, 12);
    for (int step = 0; step < 200; ++step) {
      // Every tenth step, the first included, makes 400 random writes to the 480 cells, some
      // hitting the same cell twice; the others make 0 to 11.
      int changes = step % 10 == 0 ? 400 : static_cast<int>(rng() % 12);
      for (int k = 0; k < changes; ++k) {
        // About two cells in three share 0x1F, so runs of one colour occur as well as colour
        // changes.
        Cell cell{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() % 3 ? 0x1F : rng())};
        frame.Set(static_cast<int>(rng() % 40), static_cast<int>(rng() % 12), cell);
      }
      CursorState cursor{rng() % 2 == 0, static_cast<int>(rng() % 40),
                         static_cast<int>(rng() % 12)};
      term.Feed(out.Render(frame, cursor));
      ASSERT_EQ(term.Differences(frame, colours16), "") << "step " << step;
      ASSERT_EQ(term.scrolls, 0);
      ASSERT_EQ(term.cursorOn, cursor.visible);
      // A hidden cursor may rest anywhere, so its position is checked just when it shows.
      if (cursor.visible) {
        ASSERT_EQ(term.row, cursor.row);
        ASSERT_EQ(term.col, cursor.col);
      }
      EXPECT_EQ(out.Render(frame, cursor), "");
      EXPECT_EQ(out.LastChangedCells(), 0);
    }
  }
}

TEST(TerminalOutput, MovesOnlyWhereTheChangesAreApart) {
  TerminalOutput out(AnsiTerminalCaps(), 80, 25);
  ModelTerminal term(80, 25);
  CellBuffer frame(80, 25, {' ', 0x07});
  // The full first paint brings encoder and model to the same state, so the cases below measure
  // their own changes alone.
  term.Feed(out.Render(frame, {}));
  EXPECT_EQ(out.LastChangedCells(), 80 * 25);
  struct Case {
    const char* what;
    std::vector<int> columns;  // changed on row 3
    int moves;
  } cases[] = {
      {"a run of cells", {10, 11, 12, 13}, 1},
      {"a short gap is written over", {10, 13}, 1},
      {"a long gap is moved over", {10, 30}, 2},
      {"a run to the end of the row", {78, 79}, 1},
  };
  for (auto& c : cases) {
    for (int col : c.columns) frame.Set(col, 3, {'x', 0x07});
    int before = term.moves;
    std::string sent = out.Render(frame, {});
    term.Feed(sent);
    EXPECT_EQ(term.moves - before, c.moves) << c.what;
    // Cells rewritten to bridge a gap are not counted as changed: {10, 13} sends 11 and 12 again
    // but reports 2.
    EXPECT_EQ(out.LastChangedCells(), static_cast<int>(c.columns.size())) << c.what;
    EXPECT_EQ(term.Differences(frame, true), "") << c.what;
    // Blanking the cells again keeps one case's marks out of the next; the moves this costs fall
    // before the next "before" is read.
    for (int col : c.columns) frame.Set(col, 3, {' ', 0x07});
    term.Feed(out.Render(frame, {}));
  }
  // A gap in other colours is not written over: that would cost colour changes.
  frame.Set(11, 5, {'-', 0x4E});
  // The coloured cell is put on the screen first, so in the next frame it is an unchanged gap
  // between 10 and 12. One cell wide, it still costs a second move, where the two-cell gap above
  // did not.
  term.Feed(out.Render(frame, {}));
  frame.Set(10, 5, {'a', 0x07});
  frame.Set(12, 5, {'b', 0x07});
  int before = term.moves;
  term.Feed(out.Render(frame, {}));
  EXPECT_EQ(term.moves - before, 2);
  EXPECT_EQ(term.Differences(frame, true), "");
}

TEST(TerminalOutput, ResizeDrawsEverythingAgain) {
  TerminalOutput out(AnsiTerminalCaps(), 80, 25);
  CellBuffer frame(80, 25, {'a', 0x1E});
  out.Render(frame, {});
  out.Resize(100, 30);
  // Same glyph and colours as before the resize, so an encoder still comparing with the old
  // picture would leave cells out and miss the count of 3000.
  CellBuffer bigger(100, 30, {'a', 0x1E});
  ModelTerminal term(100, 30);
  std::string sent = out.Render(bigger, {});
  EXPECT_EQ(sent.rfind("\x1b[0m", 0), 0u);  // starts from known colours
  EXPECT_EQ(out.LastChangedCells(), 100 * 30);
  term.Feed(sent);
  EXPECT_EQ(term.Differences(bigger, true), "");
  // The frame is the same as the last one, which would otherwise send nothing.
  out.Invalidate();
  EXPECT_EQ(out.Render(bigger, {}).empty(), false);
  EXPECT_EQ(out.LastChangedCells(), 100 * 30);
}

// Without the delayed wrap, writing the bottom right cell would scroll the screen.
TEST(TerminalOutput, LeavesTheCellThatWouldScroll) {
  TerminalCaps caps = AnsiTerminalCaps();
  caps.lastCellScrolls = true;
  TerminalOutput out(caps, 20, 5);
  ModelTerminal term(20, 5);
  CellBuffer frame(20, 5, {'q', 0x07});
  std::string sent = out.Render(frame, {});
  term.Feed(sent);
  // 99 of the 100 cells: the one held back is not counted as changed.
  EXPECT_EQ(out.LastChangedCells(), 20 * 5 - 1);
  EXPECT_EQ(term.Differences(frame, true, 19, 4), "");
  EXPECT_EQ(term.At(19, 4).ch, ' ');
  // A change to the held-back cell alone must send nothing, not even a move or a colour.
  frame.Set(19, 4, {'z', 0x07});
  EXPECT_EQ(out.Render(frame, {}), "");
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Without colours the focus shows in reverse and a field's extent underlined, an empty
// one included; the window's own cells are plain.
TEST(TerminalOutput, WithoutColoursFocusAndFieldsStillShow) {
  TerminalCaps caps = AnsiTerminalCaps();
  caps.colours16 = false;
  caps.monochrome = true;
  caps.bold.clear();
  for (auto& s : caps.foreground) s.clear();
  for (auto& s : caps.background) s.clear();
  caps.reverse = "<rev>";
  caps.underline = "<ul>";
  TerminalOutput out(caps, 6, 1);
  CellBuffer frame(6, 1, {' ', palette::kWindow});
  frame.Set(1, 0, {' ', palette::kField});
  frame.Set(2, 0, {' ', palette::kField});
  frame.Set(4, 0, {'O', palette::kButtonFocused});
  const std::string sent = out.Render(frame, {});
  EXPECT_NE(sent.find("<ul>  "), std::string::npos) << sent;
  EXPECT_NE(sent.find("<rev>O"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("<rev><ul>"), std::string::npos) << sent;
  EXPECT_EQ(sent.rfind("<ul>"), sent.find("<ul>")) << sent;  // the field once, then plain
}

}  // namespace
}  // namespace ui
