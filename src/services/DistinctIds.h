// A compile-time check that a table of numbers (slots, events) holds each only once.
#pragma once

#include <cstddef>

template <size_t N>
constexpr bool IdsDistinct(const int (&ids)[N]) {
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = i + 1; j < N; ++j) {
      if (ids[i] == ids[j]) return false;
    }
  }
  return true;
}
