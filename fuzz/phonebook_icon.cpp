// Icon files of any content: the converter never reads outside the bytes it is given
// and always writes colours 0-15.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "phonebook/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so the sanitizer sees any read past the end.
  std::vector<uint8_t> bytes(data, data + size);
  uint8_t picture[kIconBytes];
  if (IconConvertBytes(bytes.data(), bytes.size(), picture) == IconError::None) {
    for (uint8_t pixel : picture)
      if (pixel > 15) std::abort();
  }
  return 0;
}
