// What the three script questionnaire windows share: a read-only text area with its
// scroll bar, and the reading of the host's text into a buffer until one of the frames
// the window knows arrives. The reading is bounded: a minute without a byte (or a full
// buffer without a frame) stops it and offers to hang up, so a silent host cannot hold a
// window while the carrier stays up.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui/Window.h"
#include "users/ScriptText.h"

namespace ui {
class TextArea;
}

class ScriptReadingWindow : public ui::Window {
 public:
  ScriptReadingWindow(int col, int row, int width, int height, const char* title, int textHeight);
  bool HandleEvent(const ui::Event& ev) override;

 protected:
  // Looks for the window's own frames in the buffer (cleaned); reading goes on until
  // the window stops it.
  virtual void ActOnText(std::string& buffer) = 0;
  virtual void Ok() = 0;
  virtual void Cancel() = 0;
  virtual void Start() = 0;

  // Reading starts (or goes on) at the next event; the busy pointer is on meanwhile.
  void ReadOn();
  void StopReading();
  bool Reading() const { return reading_; }
  void ShowText(std::string text);
  ui::TextArea* Text() const { return text_; }
  std::string& Buffer() { return buffer_; }
  // Typed as it stands (the host's echo stays in the text read), then a CR; nothing
  // once the line is gone.
  static void SendLine(const std::string& text);
  // The first of `frames` in the buffer (see ScriptFindFrame).
  ScriptFrame Find(std::initializer_list<std::string_view> frames) const {
    return ScriptFindFrame(buffer_, frames);
  }

 private:
  void Read();

  ui::TextArea* text_;
  std::string buffer_;
  bool reading_ = false;
  bool full_ = false;
  uint64_t lastByte_ = 0;
};

// The frames of the script dialogue, as the host sends them.
constexpr std::string_view kScriptNumberFrame = "\x01TXT67\x02";
constexpr std::string_view kScriptRefusedFrame = "\x01TXT413\x03S\x02";
constexpr std::string_view kScriptMainFrame = "\x01TXT396\x02";
constexpr std::string_view kScriptConfirmFrame = "\x01TXT84\x02";
constexpr std::string_view kScriptQuestionFrame = "\x01TXT0\x02";
constexpr std::string_view kScriptRequiredFrame = "\x01TXT117\x02";
