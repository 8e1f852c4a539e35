// Capturing what the host prints for one message (or a quick scan) into "MSG.$$$": the
// lines as they arrived, without the host's prompt frames, which are acted on instead.
//
// Bounds: a host silent for 5 s is asked to repeat its prompt; after a minute of silence
// in a row (the carrier still up) the capture ends with what it has, so the windows
// around it stay usable. Carrier loss and a called-off wait end it at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/File.h"

constexpr const char kMessageFile[] = "MSG.$$$";
constexpr uint16_t kMessageLineLength = 79;

// The line assembly of these captures, fed one byte at a time: a line ends with its
// carriage return (kept), at 79 bytes or at an STX; STX and form feed are dropped, a
// backspace takes back the line's last byte, every other byte is kept as it is.
class MessageLineReader {
 public:
  enum class Kind { None, Prompt, Text };
  Kind Feed(uint8_t b);
  // The line just completed (or being assembled); may be replaced.
  std::string& Line() { return line_; }
  // The number of the prompt line just completed: the (up to three) digits after the
  // marker; 0 when none follow.
  int Prompt() const { return prompt_; }
  void Clear() { line_.clear(); }

 private:
  std::string line_;
  int prompt_ = 0;
};

// The capture's file, created afresh (an old one deleted): each line appended with the
// host's output held meanwhile, and the bytes counted (16 bits, held at the top).
class MessageCaptureFile {
 public:
  explicit MessageCaptureFile(std::string path);
  ~MessageCaptureFile();
  MessageCaptureFile(const MessageCaptureFile&) = delete;
  MessageCaptureFile& operator=(const MessageCaptureFile&) = delete;
  // Starts the file again, empty, with the count at 0.
  void Open();
  void Close();
  void Append(const std::string& line);
  uint16_t count = 0;

 private:
  std::string path_;
  BufferedFile file_;
  bool open_ = false;
};

enum class CaptureEnd { Done, CarrierLost, Silent };

// Reads the host's bytes into `lines` until `onPrompt` (given each prompt line's number,
// the line emptied) returns true; text lines go to `onText`. Prompts 78 (a line that is
// dropped), 196 and 418 (answered with a CR) are dealt with here. Repeats the prompt
// request after 5 s of silence. Uses timer 5.
CaptureEnd MessageCaptureBytes(MessageLineReader& lines, const std::function<bool(int)>& onPrompt,
                               const std::function<void(const std::string&)>& onText);

// What one message's capture gave.
struct MessageCaptureResult {
  bool got = false;        // a message came (not 425/584, not the carrier gone)
  bool silent = false;     // the host fell silent before the message was complete
  uint16_t count = 0;      // bytes of the message in the file
  std::string conference;  // the last conference name the host announced
};

// Get message: the file replaced, a CR to the host (completing a command typed before),
// then the message's lines until its closing prompt.
MessageCaptureResult MessageCaptureRun(const std::string& path);
