// The text screen writer: turns the host's byte stream into a grid of CP437 cells with PC
// attributes, obeying the control characters and a fixed subset of ANSI sequences. It draws
// nothing and does no I/O; it records what changed (DirtyMap, ScrollCount) so that the
// terminal window redraws only that.
//
// Cells are two bytes, character then attribute; row r starts at r * 160. Attribute bits:
// 0-2 foreground, 3 high intensity, 4-6 background, 7 blink.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kScreenWriterColumns = 80;
constexpr int kScreenRowBytes = kScreenWriterColumns * 2;
constexpr int kScreenWriterMaxRows = 60;
constexpr int kTerminalRows = 25;
constexpr int kPendingSequenceMax = 129;
constexpr uint8_t kDefaultAttribute = 0x07;

// Shared with the terminal window: its 25-row screen, the cells changed since its last
// redraw (the column-0 byte also asks for the whole row), and the lines scrolled since.
extern uint8_t ScreenBuffer[kTerminalRows * kScreenRowBytes];
extern uint8_t DirtyMap[kTerminalRows][kScreenWriterColumns];
extern uint8_t ScrollCount;
// Set while a door runs in the terminal window; an "ESC [ ... t" from the host clears it.
extern bool DoorwayActive;

// One writer's state: cursor, saved cursor, current attribute, the bound buffer and the
// sequence held back from the end of a read. It marks the program-wide DirtyMap and
// ScrollCount and clears DoorwayActive. The buffer is borrowed, never owned.
class ScreenWriter {
 public:
  // Binds the buffer; cursor and attribute stay as they are, a held sequence is dropped.
  void Init(uint8_t* buffer, int rows);
  void SetCursor(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  uint8_t Attribute() const { return attribute_; }
  int Rows() const { return lastRow_ + 1; }
  size_t PendingLength() const { return pendingLength_; }

  // Interprets text up to its terminating zero.
  void WriteText(const char* text);
  // Interprets n bytes (a zero byte ends them early), holding back an unfinished escape
  // sequence at their end until the next call.
  void WriteBlock(const uint8_t* bytes, size_t n);
  // One byte, holding back an unfinished escape sequence.
  void WriteChar(uint8_t c);

 private:
  void Run(const uint8_t* p, const uint8_t* end);
  const uint8_t* Escape(const uint8_t* p, const uint8_t* end);
  const uint8_t* Sequence(const uint8_t* params, const uint8_t* end);
  enum class Outcome { kDone, kRejected, kAbandoned };
  Outcome Apply(uint8_t final, const uint8_t* params, const uint8_t* paramsEnd);
  const uint8_t* StoreRun(const uint8_t* p, const uint8_t* end);
  void LineFeed();
  void Scroll();
  void ClearScreen();
  void ClearToEndOfLine();
  void MarkRow(int row);
  void FlushPending();

  uint8_t* buffer_ = nullptr;
  int lastRow_ = -1;
  int row_ = 0;
  int column_ = 0;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  uint8_t attribute_ = kDefaultAttribute;
  uint8_t pending_[kPendingSequenceMax] = {};
  size_t pendingLength_ = 0;
};

// The program's one writer, as the terminal window uses it.
ScreenWriter& TheScreenWriter();
void ScreenWriterInit(uint8_t* buffer, int rows);
void ScreenWriterSetCursor(int row, int column);
int ScreenWriterCursorRow();
int ScreenWriterCursorColumn();
void WriteText(const char* text);
void WriteBlock(const uint8_t* bytes, size_t n);
void WriteChar(uint8_t c);
