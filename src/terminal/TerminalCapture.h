// A capture of the terminal session to a text file: every line as it leaves the screen
// (scrolled off or cleared) and, when the capture stops, the screen's own lines, written
// as UTF-8 with the blanks at their ends cut. Colours are not kept.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr const char kCaptureFileName[] = "CAPTURE.TXT";

class TerminalCapture {
 public:
  ~TerminalCapture() { Stop(nullptr, 0); }

  // Appends to `path`; false (and nothing changes) when it cannot be opened.
  bool Start(const std::string& path);
  // Writes the `rows` rows of `screen` up to the last one holding text, then closes.
  // A null screen writes nothing more.
  void Stop(const uint8_t* screen, int rows);
  bool Active() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  void AddLine(const uint8_t* row);

 private:
  FILE* file_ = nullptr;
  std::string path_;
};

// One row of 80 cells as UTF-8 text without its trailing blanks; character 0 is a blank.
std::string CaptureRowText(const uint8_t* row);
