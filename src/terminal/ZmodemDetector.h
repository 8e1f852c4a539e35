// Finds a Zmodem sender's or receiver's start in the host's output: "**", ZDLE, "B00"
// (ZRQINIT: a file is coming) or "B01" (ZRINIT: the host waits for a file). Bytes that may
// begin the sequence are held back until it is clear, so the screen never shows a start
// that was taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ZmodemAutoStart { None, Download, Upload };

class ZmodemDetector {
 public:
  // Splits `bytes`: `show` gets what goes to the screen; on a start, `rest` gets the start
  // sequence and everything after it (the engine reads them first).
  ZmodemAutoStart Scan(const uint8_t* bytes, size_t length, std::string* show, std::string* rest);
  // The bytes held back, for when the caller stops scanning.
  std::string TakeHeld();

 private:
  std::string held_;
};
