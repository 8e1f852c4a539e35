// The same pseudo-random bytes for a seed in every transfer test.
#pragma once

#include <string>

inline std::string RandomData(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}
