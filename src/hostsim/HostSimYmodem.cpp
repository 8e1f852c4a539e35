// What the host's sender and receiver share: the block check, frames, the received-name
// rule, the cancel.
#include "hostsim/HostSimYmodem.h"

#include <cstring>

namespace hostsim {

// Bits are taken from the top: the single byte 0x01 shifts up to 0x8000 and then gives 0x1021.
// Running it over data followed by its own CRC, high byte first, gives 0, which is how the
// receiver tests a block.
uint16_t YmodemCrc(const uint8_t* data, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc = uint16_t(crc ^ (uint16_t(data[i]) << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

std::string YmodemFrame(uint8_t number, const std::string& data, size_t size) {
  std::string frame;
  frame.reserve(size + 5);
  frame += char(size == 1024 ? kYmStx : kYmSoh);
  frame += char(number);
  frame += char(255 - number);
  frame += data.substr(0, size);
  frame.resize(size + 3, char(kYmPad));
  // The CRC covers the data and its padding but not the three bytes before them, so the padding
  // must be in place first.
  uint16_t crc = YmodemCrc(reinterpret_cast<const uint8_t*>(frame.data()) + 3, size);
  frame += char(crc >> 8);
  frame += char(crc & 0xFF);
  return frame;
}

std::string YmodemSafeName(const std::string& headerName) {
  size_t cut = headerName.find_last_of("/\\:");
  std::string name = cut == std::string::npos ? headerName : headerName.substr(cut + 1);
  if (name.empty() || name.size() > 64 || name[0] == '.') return "";
  for (unsigned char c : name) {
    if (c < 0x21 || c > 0x7E) return "";
    if (std::strchr("*?\"<>|;&$`'", c)) return "";
  }
  return name;
}

void HostTransfer::Out(const std::string& bytes) {
  if (io_.output && !bytes.empty()) io_.output(bytes);
}

void HostTransfer::Abort(const std::string& why) {
  if (outcome_ != YmodemOutcome::Running) return;
  Out(std::string(8, char(kYmCan)) + std::string(8, char(kYmBs)));
  outcome_ = YmodemOutcome::Aborted;
  reason_ = why;
}

// The flag outlives a call to Feed, so a pair split between two reads still counts. A first CAN
// returns false and the caller goes on to handle it as an ordinary byte.
bool HostTransfer::TakeCan(uint8_t c) {
  if (c != kYmCan) {
    sawCan_ = false;
    return false;
  }
  if (sawCan_) return true;
  sawCan_ = true;
  return false;
}

}  // namespace hostsim
