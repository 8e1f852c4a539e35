/*
 * Appends screen rows to a file as UTF-8 text, one line each; Stop can add the rows still on
 * screen before closing.
 */
#include "terminal/TerminalCapture.h"

#include "platform/ui/Cell.h"
#include "terminal/ScreenWriter.h"

std::string CaptureRowText(const uint8_t* row) {
  std::string cp437(kScreenWriterColumns, ' ');
  for (int c = 0; c < kScreenWriterColumns; ++c) {
    const uint8_t ch = row[2 * c];
    if (ch != 0) cp437[c] = static_cast<char>(ch);
  }
  // On a blank row npos + 1 wraps to 0, so nothing is left.
  cp437.erase(cp437.find_last_not_of(' ') + 1);
  return ui::Cp437ToUtf8(cp437);
}

bool TerminalCapture::Start(const std::string& path) {
  // An open capture goes on in its first file, whatever the new path.
  if (file_) return true;
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  file_ = f;
  path_ = path;
  return true;
}

void TerminalCapture::AddLine(const uint8_t* row) {
  if (!file_) return;
  const std::string text = CaptureRowText(row);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
}

void TerminalCapture::Stop(const uint8_t* screen, int rows) {
  if (!file_) return;
  if (screen) {
    int last = -1;
    for (int r = 0; r < rows; ++r) {
      if (!CaptureRowText(screen + r * kScreenRowBytes).empty()) last = r;
    }
    // Text in rows 0 and 3 only gives four lines, two of them blank.
    for (int r = 0; r <= last; ++r) AddLine(screen + r * kScreenRowBytes);
  }
  std::fclose(file_);
  file_ = nullptr;
}
