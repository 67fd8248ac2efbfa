// The rows of a tile shared out among the worker pool: every row once, whatever the count, and a band's failure
// reported after the others have run.
#include "filterplugin/tile_row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace velourette {
namespace {

TEST(TileRowBands, EveryRowIsCoveredOnceAndAFailedBandIsReported) {
  for (const int32_t rows : {0, 1, 63, 64, 65, 1024, 1077}) {
    SCOPED_TRACE(rows);
    std::vector<std::atomic<int>> visits(static_cast<size_t>(rows));
    EXPECT_TRUE(ForEachTileRowBand(rows, [&](int32_t first, int32_t end) {
      for (int32_t y = first; y < end; ++y) ++visits[static_cast<size_t>(y)];
      return first < end;
    }));
    for (int32_t y = 0; y < rows; ++y) ASSERT_EQ(visits[static_cast<size_t>(y)], 1) << "row " << y;
  }
  std::atomic<int> covered{0};
  EXPECT_FALSE(ForEachTileRowBand(1024, [&](int32_t first, int32_t end) {
    covered += end - first;
    return first != 512;
  }));
  EXPECT_EQ(covered, 1024);
}

}  // namespace
}  // namespace velourette
