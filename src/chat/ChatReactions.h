// The pure parts of node chat, who's online and the statistics: what the windows do on
// each of the host's prompts, the chat's panes of lines, and the reader that turns the
// host's statistics screen into labelled lines. The "more?" question and the bare-CR
// prompt are answered by the dialogue engine and never come to the reactions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The chat menu's first "WHO": does the host offer internode functions at all?
enum class WhoCheckAction {
  Denied,      // no network (or refused): "Not available!"
  Header,      // a header line of the node list: not kept
  Done,        // the host is at its main prompt
  Unexpected,  // the unexpected-prompt notice
};
WhoCheckAction WhoCheckReact(uint16_t prompt);

// The chat window before the chat runs.
struct ChatFlags {
  bool denied = false;  // the other user (or nobody) cannot chat
};
enum class ChatAction {
  Denied,      // remembered for the main prompt
  OweCr,       // a CR goes at the next poll
  Drop,        // the line is dropped
  Begins,      // the other user answered: the chat runs
  End,         // the host is back at its main prompt
  EndDenied,   // the same, with "Request Failed"
  Sorry,       // "Sorry!"
  Unexpected,  // the unexpected-prompt notice
};
struct ChatReaction {
  ChatAction action;
  bool done;  // the window stops reading prompts
};
ChatReaction ChatReact(uint16_t prompt, ChatFlags& flags);

// One pane of the chat window: 13 rows of lines (fewer on a short screen). The outgoing pane shows
// the line being typed in its current row; the incoming one shows a line once it is complete. A
// line longer than the pane's text width goes on in the next row.
class ChatPane {
 public:
  static constexpr int kRows = 13;
  static constexpr size_t kLineLimit = 79;

  ChatPane(size_t textWidth, bool showsTyping, int rows = kRows);
  // A typed or received byte: BS removes the last character, CR completes the line, LF
  // and FF are not kept, other bytes are appended.
  void Take(uint8_t b);
  // The rows as shown, top first (at most the pane's rows).
  std::vector<std::string> Rows() const;
  // The caret's cell within the pane: the row and the column after the current line.
  int CaretRow() const;
  size_t CaretColumn() const { return current_.size(); }
  const std::string& Current() const { return current_; }
  // The pane shows this many rows now (the screen was resized); older lines go first.
  void SetRows(int rows);

 private:
  void Complete();

  size_t width_;
  bool showsTyping_;
  size_t rows_;
  std::vector<std::string> done_;
  std::string current_;
};

// The statistics screen: lines of text, and lines whose prompt frame stands for a field
// label, up to the main prompt.
class StatisticsReader {
 public:
  enum class Result { Pending, Line, End };
  static constexpr size_t kLineLimit = 79;

  Result Feed(uint8_t b);
  // The line completed by the last Feed that returned Line (no line end).
  const std::string& Line() const { return line_; }
  bool Ended() const { return ended_; }

 private:
  Result EndOfLine();

  std::string building_;
  std::string line_;
  size_t keep_ = 0;   // characters of a placed label that BS does not remove
  size_t cover_ = 0;  // host characters still hidden under a long label
  bool labelled_ = false;
  bool dropping_ = false;  // the rest of a line whose frame has no label
  bool anyLine_ = false;
  bool ended_ = false;
};

// The label a statistics field's frame stands for; nullptr for other numbers.
const char* StatisticsLabel(uint16_t prompt);
