// Seeded damage to a byte stream, for relays between two ends of a transfer: bit flips,
// dropped, duplicated and delayed bytes, and a dropped carrier. Pure: it mangles chunks
// and says where to pause and when the line should go; the relay applies that.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct FaultCounts {
  long flips = 0;
  long drops = 0;
  long duplicates = 0;
  long delays = 0;
  long carrierDrops = 0;
  long Total() const { return flips + drops + duplicates + delays + carrierDrops; }
};

class FaultInjector {
 public:
  // rate: the chance for each byte to be damaged; carrierRate: the chance for each chunk
  // to end the call instead.
  FaultInjector(uint32_t seed, double rate, double carrierRate)
      : random_(seed), rate_(rate), carrierRate_(carrierRate) {}

  // What arrives of `chunk`: pieces to deliver in order with a short pause between
  // them (a delay). Empty with *carrierLost set when the call ends here.
  std::vector<std::string> Pass(const std::string& chunk, FaultCounts& counts, bool* carrierLost) {
    std::vector<std::string> pieces(1);
    *carrierLost = false;
    if (Chance(carrierRate_)) {
      ++counts.carrierDrops;
      *carrierLost = true;
      return {};
    }
    for (char c : chunk) {
      if (!Chance(rate_)) {
        pieces.back().push_back(c);
        continue;
      }
      switch (random_() % 4) {
        case 0:
          ++counts.flips;
          pieces.back().push_back(static_cast<char>(c ^ (1 << (random_() % 8))));
          break;
        case 1:
          ++counts.drops;
          break;
        case 2:
          ++counts.duplicates;
          pieces.back() += std::string(2, c);
          break;
        default:
          ++counts.delays;
          pieces.emplace_back(1, c);
          break;
      }
    }
    return pieces;
  }

  // A whole number below n from the same seeded sequence (sizes, choices).
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(random_() % n); }

 private:
  bool Chance(double p) {
    return p > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < p;
  }

  std::mt19937 random_;
  double rate_;
  double carrierRate_;
};
