// The data set's text format: any text parses or fails cleanly.
#include <cstdint>
#include <string>

#include "hostsim/BbsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hostsim::BbsData board;
  std::string why;
  hostsim::BbsDataParse(std::string(reinterpret_cast<const char*>(data), size), &board, &why);
  return 0;
}
