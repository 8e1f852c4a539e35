// The texts of message entry that need no line and no window, so they are tested and
// fuzzed directly: the bytes a message text goes to the host's line editor as, the tag
// line, the quote of the message being answered, host texts made fit for a field, and
// the reader of the entry dialogue's host lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The editor's limit: the whole text of a message, line breaks counted.
constexpr size_t kMessageTextLimit = 7000;
// The host's editor takes lines of this many characters.
constexpr size_t kHostLineWidth = 72;

// The text as the host's editor upload takes it: every line break of the text ("\r\n",
// or a lone CR or LF) goes as a blank and a CR, so that no line the host receives is
// empty (an empty one would end the upload); a line longer than kHostLineWidth is
// broken with a CR after its last blank within the width (or at the width when it has
// none), as often as it takes, so that no line the host receives holds more of the
// text than that.
std::string MessageEncodeUpload(std::string_view text);

// What follows the text: two lines holding a blank, "---", the tag line and the empty
// line that ends the upload.
std::string MessageMakeTrailer();

// The first line of a quoted message: "[ In message ", the reader's Number, ", ",
// its From, " says: ]" and a line break.
std::string MessageMakeQuoteHeader(std::string_view number, std::string_view from);
// The last line of a quote.
constexpr const char kMessageQuoteEnd[] = "[ End of Quote] \r\n";

// What a reply quotes, taken from the reader's capture ("MSG.$$$"): the header block
// begins at SOH "MSG"; its second line is the number ("5 of 12": Number is the text up
// to the "o" of "of"), the status line is its eighth, and the message text follows it.
struct CapturedMessage {
  bool found = false;  // the capture holds a header block
  std::string number;
  std::string text;  // line breaks as "\r\n", only printable characters besides
};
CapturedMessage MessageReadCapture(std::string_view capture);

// A text for the editor: "\r\n", lone CRs and lone LFs become "\r\n", a tab a blank,
// other control characters (and DEL) are left out.
std::string MessageCleanText(std::string_view bytes);

// A host text for a field that holds `length` characters: up to its first line break,
// without control characters, cut to the length.
std::string MessageFitField(std::string_view hostText, size_t length);

// Whether a recipient is everyone: "ALL" in any case, blanks around it aside.
bool MessageIsToAll(std::string_view name);

// The entry dialogue's reader of the host's bytes: a backspace takes back the last
// byte of the line, form feeds are not kept; a line ends at 79 bytes, at a line feed or
// at an STX. A line holding SOH is a prompt frame (its number the digits after SOH and
// "TXT"). "Enter your text." is looked for after every byte kept.
class EntryLineReader {
 public:
  enum class Result { None, Prompt, TextAnnounced };
  static constexpr size_t kLineLimit = 79;

  Result Feed(uint8_t b);
  int Prompt() const { return prompt_; }
  void Clear();

 private:
  Result EndLine();
  std::string line_;
  int prompt_ = 0;
  bool announced_ = false;  // "Enter your text." already reported for this line
};
