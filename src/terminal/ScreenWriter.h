// The text screen writer: turns the host's byte stream into a grid of CP437 cells with PC
// attributes, obeying the control characters and the ANSI-BBS sequences today's hosts use
// (cursor, erase, insert and delete, scroll regions, colours, line drawing, reports). It
// draws nothing and does no I/O: it records what changed (DirtyMap, ScrollCount) so that
// the terminal window redraws only that, and hands the answers to the host's reports
// (cursor position, status, identity) to a hook.
//
// Cells are two bytes, character then attribute; row r starts at r * 160. Attribute bits:
// 0-2 foreground, 3 high intensity, 4-6 background, 7 blink.
//
// The screen does not depend on how the stream is cut into reads: an escape sequence that
// a read leaves unfinished is held until its end arrives, and one that runs past
// kSequenceMax bytes is given up at the same byte however it arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

constexpr int kScreenWriterColumns = 80;
constexpr int kScreenRowBytes = kScreenWriterColumns * 2;
constexpr int kScreenWriterMaxRows = 60;
constexpr int kTerminalRows = 25;
// The longest escape sequence interpreted, ESC and final character included. A sequence
// whose parameters reach this length shows them as text.
constexpr int kSequenceMax = 129;
constexpr uint8_t kDefaultAttribute = 0x07;
// What the writer answers to "ESC [ c": an ANSI terminal of the VT100 family.
constexpr char kScreenWriterIdentity[] = "\x1b[?1;0c";

using DirtyRow = uint8_t[kScreenWriterColumns];

// One writer: cursor, saved cursor, current attribute, the screen it writes to, the cells
// changed since the window's last redraw and the lines scrolled since, the door flag, and
// the sequence held back from the end of a read.
class ScreenWriter {
 public:
  // Binds the writer's own 25-row ScreenBuffer (fewer rows if asked).
  void Init(int rows);
  // Binds a borrowed buffer of `rows` rows (up to 60), for screens taller than the own one;
  // the own ScreenBuffer passed here binds that. Either way cursor and attribute stay as
  // they are and a held sequence is dropped. The own buffer losing the cursor's row moves
  // its rows up until that row is the last.
  void Init(uint8_t* buffer, int rows);
  void SetCursor(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  uint8_t Attribute() const { return attribute_; }
  int Rows() const { return lastRow_ + 1; }
  size_t PendingLength() const { return pendingLength_; }

  // The bound screen, Rows() x 80 cells.
  uint8_t* ScreenBuffer() { return Buffer(); }
  const uint8_t* ScreenBuffer() const { return buffer_ ? buffer_ : screenBuffer_; }
  // 25 rows x 80 flags: a stored character sets its cell's; the column-0 flag also asks for
  // the whole row. The window clears what it has drawn.
  DirtyRow* DirtyMap() { return dirtyMap_; }
  const DirtyRow* DirtyMap() const { return dirtyMap_; }
  // Lines scrolled since the window last moved its view; saturates at 255.
  uint8_t ScrollCount() const { return scrollCount_; }
  void ResetScrollCount() { scrollCount_ = 0; }
  // Set while a door runs in the terminal window; an "ESC [ ... t" from the host clears it.
  bool DoorwayActive() const { return doorwayActive_; }
  void SetDoorwayActive(bool active) { doorwayActive_ = active; }
  // Back to the modes a fresh terminal has (origin mode off, cursor shown, plain character
  // sets, no glyph font), for a new window; cursor and attribute stay.
  void ResetModes();
  // Zeroes the own ScreenBuffer and the DirtyMap.
  void ClearBuffers();
  // Blanks the screen from the cell on to its end and puts the cursor there.
  void EraseFrom(int row, int column);
  // Called with each row (80 cells) that leaves the screen: scrolled off the top, or
  // wiped by a clear screen (the rows up to the last one holding text). Empty for none.
  using LineLeavesHook = std::function<void(const uint8_t* row)>;
  void SetLineLeavesHook(LineLeavesHook hook) { lineLeaves_ = std::move(hook); }
  // Called with the bytes that answer a report request of the host; empty: not answered.
  using AnswerHook = std::function<void(const uint8_t* bytes, size_t n)>;
  void SetAnswerHook(AnswerHook hook) { answer_ = std::move(hook); }
  // The scroll region's first and last rows (the whole screen unless the host set one).
  // Whether the host wants its cursor shown ("ESC [ ? 25 l" hides it).
  bool CursorVisible() const { return cursorVisible_; }
  int RegionTop() const { return top_; }
  int RegionBottom() const { return bottom_; }

  // Interprets text up to its terminating zero, as a read of that many bytes.
  void WriteText(const char* text);
  // Interprets n bytes, holding back an unfinished escape sequence at their end until the
  // next call. A zero byte and the control bytes a terminal does not draw (ENQ, VT, FF,
  // CAN, DEL) are drawn as blanks; SGR 11 shows CAN and DEL as their glyphs instead.
  void WriteBlock(const uint8_t* bytes, size_t n);
  // One byte, exactly as a WriteBlock of it.
  void WriteChar(uint8_t c);
  // WriteBlock, except that while a door runs the writing stops after the sequence that ends
  // it: what follows is the host's dialogue again, not the door's screen. Returns the bytes
  // written.
  size_t WriteBlockUntilDoorEnds(const uint8_t* bytes, size_t n);

  // A control sequence's parameters, as its handlers read them.
  struct Params;

 private:
  uint8_t* Buffer() { return buffer_ ? buffer_ : screenBuffer_; }
  void Run(const uint8_t* p, const uint8_t* end);
  const uint8_t* Escape(const uint8_t* esc, const uint8_t* end);
  void ApplyEscape(uint8_t intermediate, uint8_t final);
  void Apply(uint8_t final, const uint8_t* params, const uint8_t* paramsEnd);
  bool ApplyCursor(uint8_t final, const Params& ps);
  bool ApplyEdit(uint8_t final, const Params& ps);
  void ApplyModes(uint8_t final, const Params& ps);
  void ApplyReport(const Params& ps, uint8_t final);
  void ApplySgr(const Params& ps);
  bool ApplySgrPlain(const uint8_t* p, const uint8_t* e);
  const uint8_t* StoreRun(const uint8_t* p, const uint8_t* end);
  void StoreOne(uint8_t c);
  void NextColumn(int n);
  void LineFeed();
  void ReverseLineFeed();
  void Scroll();
  void ScrollRegionUp(int top, int bottom, int n);
  void ScrollRegionDown(int top, int bottom, int n);
  void ClearScreen();
  void ReportClearedRows();
  void BlankCells(int row, int from, int to, uint8_t attribute);
  void EraseInDisplay(int mode);
  void EraseInLine(int mode);
  void InsertCells(int n);
  void DeleteCells(int n);
  void SetRegion(int top, int bottom);
  void MoveToRow(int row);
  void SaveCursor(bool whole);
  void RestoreCursor(bool whole);
  void Reset();
  void FillWithE();
  void SelectCharset();
  void Answer(const char* text);
  uint8_t CharBeforeCursor() const;
  void MarkRow(int row);
  void MarkRows(int from, int to);
  const uint8_t* TakePending(const uint8_t* p, const uint8_t* end);

  uint8_t screenBuffer_[kTerminalRows * kScreenRowBytes] = {};
  DirtyRow dirtyMap_[kTerminalRows] = {};
  uint8_t* buffer_ = nullptr;  // borrowed; null for the own ScreenBuffer
  int lastRow_ = kTerminalRows - 1;
  int row_ = 0;
  int column_ = 0;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  int top_ = 0;  // scroll region, rows inclusive
  int bottom_ = kTerminalRows - 1;
  bool originMode_ = false;
  bool cursorVisible_ = true;         // row numbers count from the region's top
  bool lineDrawing_[2] = {};          // G0 and G1: the line-drawing set or plain text
  int shift_ = 0;                     // 0 after SI, 1 after SO
  bool g1Chosen_ = false;             // an ESC ) made SO and SI shifts
  const uint8_t* charMap_ = nullptr;  // the active set's map; null for plain text
  bool glyphs_ = false;               // SGR 11: control bytes drawn as their glyphs
  uint8_t lastChar_ = ' ';            // what REP repeats
  struct Saved {
    uint8_t attribute = kDefaultAttribute;
    bool lineDrawing[2] = {};
    int shift = 0;
    bool originMode = false;
  } saved_;
  uint8_t attribute_ = kDefaultAttribute;
  uint8_t scrollCount_ = 0;
  bool doorwayActive_ = false;
  uint8_t pending_[kSequenceMax] = {};
  size_t pendingLength_ = 0;
  LineLeavesHook lineLeaves_;
  AnswerHook answer_;
};

// The program's one writer, as the terminal window uses it.
ScreenWriter& TheScreenWriter();
void ScreenWriterInit(int rows);
void ScreenWriterSetCursor(int row, int column);
int ScreenWriterCursorRow();
int ScreenWriterCursorColumn();
void WriteText(const char* text);
void WriteBlock(const uint8_t* bytes, size_t n);
void WriteChar(uint8_t c);
// WriteBlock, except that while a door runs the writing stops after the sequence that ends
// it: what follows is the host's dialogue again, not the door's screen. Returns the bytes
// written.
size_t WriteBlockUntilDoorEnds(const uint8_t* bytes, size_t n);
