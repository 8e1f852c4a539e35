/*
 * Speaks the client side of rlogin between the socket and the line. Start sends the opening,
 * FromNetwork strips the host's accepting NUL once, and urgent bytes arrive apart from the data
 * through Urgent. The size in options_ is kept current from the start but sent only after the host
 * has asked for it.
 */
#include "platform/line/RloginLink.h"

namespace vt {

void RloginLink::Start() {
  std::string hello;
  // Appended as single characters, because a "\0" literal would add nothing. User "bob" at 38400
  // gives 20 bytes.
  hello += '\0';
  hello += options_.user;
  hello += '\0';
  hello += options_.user;
  hello += '\0';
  hello += "ANSI/" + std::to_string(options_.speed);
  hello += '\0';
  sinks_.toNetwork(reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
}

void RloginLink::FromNetwork(const uint8_t* src, size_t n) {
  if (!accepted_ && n > 0) {
    accepted_ = true;
    // Only the very first byte can be the accepting NUL; later zeros are data.
    if (src[0] == 0) {
      ++src;
      --n;
    }
  }
  if (n > 0) sinks_.toLine(src, n);
}

void RloginLink::SendSize() {
  // High byte first: 25 rows and 80 columns go as 00 19 00 50.
  const uint8_t size[12] = {0xFF,
                            0xFF,
                            's',
                            's',
                            static_cast<uint8_t>(options_.rows >> 8),
                            static_cast<uint8_t>(options_.rows),
                            static_cast<uint8_t>(options_.columns >> 8),
                            static_cast<uint8_t>(options_.columns),
                            0,
                            0,
                            0,
                            0};
  sinks_.toNetwork(size, sizeof size);
}

void RloginLink::SetWindowSize(int columns, int rows) {
  if (columns == options_.columns && rows == options_.rows) return;
  options_.columns = columns;
  options_.rows = rows;
  if (sizeWanted_) SendSize();
}

void RloginLink::Urgent(uint8_t byte) {
  // The bits are tested separately, so 0x82 discards first and then sends the size.
  if ((byte & 0x02) && options_.discardOutput) options_.discardOutput();
  if (byte & 0x80) {
    sizeWanted_ = true;
    SendSize();
  }
}

}  // namespace vt
