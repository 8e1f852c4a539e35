// A short seeded series of transfers through the fault relay (the long one is the soak
// program under bench/): every transfer ends whole or aborted with no partial file.
#include <gtest/gtest.h>

#include "FaultSeries.h"
#include "support/TempDir.h"

TEST(FaultSeriesTest, EveryDamagedTransferEndsWholeOrCleanlyAborted) {
  TempDir dir;
  FaultSeries series(dir.Path(), 0.0005, 0.002);
  int completed = 0;
  const int runs = 40;
  for (uint32_t seed = 1; seed <= runs; ++seed) {
    const FaultOutcome out = series.Run(seed);
    EXPECT_TRUE(out.sound) << "seed " << seed << ":" << out.detail;
    completed += out.completed;
  }
  // The damage is enough to abort some and light enough to let others through.
  EXPECT_GT(completed, 0);
  EXPECT_LT(completed, runs);
  EXPECT_GT(series.counts.flips + series.counts.drops, 0);
}
