// The parameters of one control sequence, read once for the final character's handler.
#pragma once

#include <cstdint>

#include "terminal/ScreenWriter.h"

struct ScreenWriter::Params {
  static constexpr int kMax = 16;
  int value[kMax] = {};        // modulo 256, 0 where missing
  bool given[kMax] = {};       // digits were there
  bool colonAfter[kMax] = {};  // a ":" (a sub-parameter) follows
  int count = 1;               // an empty list holds one missing parameter
  uint8_t marker = 0;          // a leading "<", "=", ">" or "?", else 0
  bool intermediate = false;   // bytes 0x20-0x2F before the final character

  Params(const uint8_t* p, const uint8_t* e) {
    if (p < e && *p >= '<' && *p <= '?') marker = *p++;
    int i = 0;
    for (; p < e; ++p) {
      const uint8_t c = *p;
      if (c >= '0' && c <= '9') {
        if (i < kMax) {
          value[i] = (value[i] * 10 + (c - '0')) & 0xFF;
          given[i] = true;
        }
      } else if (c == ';' || c == ':') {
        if (i < kMax) colonAfter[i] = c == ':';
        ++i;
      } else if (c >= 0x20 && c <= 0x2F) {
        intermediate = true;
      }
    }
    count = i + 1 < kMax ? i + 1 : kMax;
  }
  // Parameter i, or `missing` when it is absent.
  int Get(int i, int missing) const { return i < count && given[i] ? value[i] : missing; }
  // The same, 0 also counting as absent (counts of lines, cells, repeats).
  int Count(int i) const { return Get(i, 0) == 0 ? 1 : value[i]; }
};
