// The rows of a tile shared out among the worker pool: every row once, whatever the count, and a band's failure
// reported after the others have run; under a thread limit, on no more threads than it allows.
#include "filterplugin/tile_row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/thread.h"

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

TEST(TileRowBands, ALimitKeepsTheBandsOnAsManyThreadsAndOneOnThisThread) {
  const auto threadsOfBands = [] {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    EXPECT_TRUE(ForEachTileRowBand(1077, [&](int32_t, int32_t) {
      // Long enough that idle pool threads come for the other bands.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      return true;
    }));
    return threads;
  };
  {
    const CTileRowThreadLimit alone(1);
    EXPECT_EQ(threadsOfBands(), std::set<std::thread::id>{std::this_thread::get_id()});
    {
      const CTileRowThreadLimit idle(3);
      EXPECT_LE(threadsOfBands().size(), 3u);
    }
    EXPECT_EQ(threadsOfBands().size(), 1u) << "the limit before is back";
  }
  EXPECT_EQ(threadsOfBands().size() > 1, vl::os::ProcessorsToRunOn() > 1) << "without a limit the pool shares them";
}

}  // namespace
}  // namespace velourette
