// The long fault series: seeded transfers (downloads and uploads, Ymodem and Ymodem-G)
// between the engine and the Ymodem peer through the fault relay, on the memory line
// pair with the test clock. Prints a tally; exits 1 when any transfer was unsound.
//
//   run_transfer_soak [transfers=1000] [first seed=1] [damage per byte=0.0005]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "transfer/FaultSeries.h"

int main(int argc, char** argv) {
  const int transfers = argc > 1 ? std::atoi(argv[1]) : 1000;
  const uint32_t first = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 1;
  const double rate = argc > 3 ? std::atof(argv[3]) : 0.0005;
  TempDir dir;
  FaultSeries series(dir.Path(), rate, 0.002);
  int completed = 0, aborted = 0, unsound = 0;
  for (int i = 0; i < transfers; ++i) {
    const uint32_t seed = first + static_cast<uint32_t>(i);
    const FaultOutcome out = series.Run(seed);
    if (!out.sound) {
      ++unsound;
      std::printf("seed %u unsound:%s\n", seed, out.detail.c_str());
    } else if (out.completed) {
      ++completed;
    } else {
      ++aborted;
    }
  }
  const FaultCounts& c = series.counts;
  std::printf("transfers %d: whole %d, aborted cleanly %d, unsound %d\n", transfers, completed,
              aborted, unsound);
  std::printf(
      "damage: %ld bit flips, %ld dropped, %ld duplicated, %ld delayed, %ld carrier drops\n",
      c.flips, c.drops, c.duplicates, c.delays, c.carrierDrops);
  return unsound == 0 ? 0 : 1;
}
