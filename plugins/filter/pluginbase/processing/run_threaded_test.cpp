/*
 * Checks that CImageProcessor::RunThreaded leaves the same destination pixels and valid flags as
 * RunSequential. RowMixProcessor counts contexts, tiles and threads, and uses its context in a way
 * that would show if two workers shared one at the same time. MaskPair builds a seeded random
 * source and a zeroed destination with random valid flags, so two pairs with one seed start alike.
 * Further tests set the processor count or binding, and check one worker on the calling thread,
 * runs with nothing to do, and kernels that refuse some tiles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "image/image_tile_info.h"
#include "platform/os/testing/one_processor.h"
#include "platform/os/thread.h"
#include "processing/image_processor.h"

namespace VLAPIEX {
namespace {

using MaskTile = CImageTileInfo<M8_Info, CImageTileBuffer<M8_Info>>;

// A kernel that leans on everything a threaded run must get right: it stages each row in its context (two workers
// sharing a context would garble each other), mixes in the right-hand neighbour tile's pixels, and writes only its
// destination tile.
class RowMixProcessor : public CImageProcessor {
 public:
  // One per worker. row stages a source row. busy is raised while a tile is in progress, so a
  // second tile on the same context at once can be counted.
  struct Context {
    std::vector<uint8_t> row;
    std::atomic<bool> busy{false};
  };

  // Counted so each test can compare it with freed. The row is sized to the widest tile so that
  // any tile's row fits.
  void* Prepare(CImage* source, CImage*, const void*) override {
    prepared.fetch_add(1);
    auto* context = new Context;
    context->row.resize(static_cast<size_t>(source->GetMaxTileWidth()));
    return context;
  }
  void FreeContext(void* context) override {
    freed.fetch_add(1);
    delete static_cast<Context*>(context);
  }
  // Records the running thread under the mutex, because workers insert into the set concurrently.
  bool ProcessTile(CImageTile* sourceTile, CImageTile* destinationTile, void* opaque,
                   const CancelFlag* cancel) override {
    auto& context = *static_cast<Context*>(opaque);
    // exchange gives true only if another call is still inside this context, which counts as
    // sharing.
    if (context.busy.exchange(true)) sharedContexts.fetch_add(1);
    {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    processed.fetch_add(1);
    const auto& source = static_cast<const MaskTile&>(*sourceTile);
    const auto& destination = static_cast<const MaskTile&>(*destinationTile);
    // The right-hand neighbour tile is null in the last tile column, and its edge sample is then
    // 0.
    const auto* right = static_cast<const MaskTile*>(source.GetNeighbour(1, 0));
    const int32_t width = source.GetWidth();
    for (int32_t y = 0; y < source.GetHeight(); ++y) {
      // The cancel flag is checked every eighth row, and only when one is given.
      if (cancel && y % 8 == 0 && cancel->load()) break;
      std::memcpy(context.row.data(), source.RowAddress(y), static_cast<size_t>(width));
      const uint8_t edge = right ? right->RowAddress(y)[0] : 0;
      uint8_t* out = destination.RowAddress(y);
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t next = x + 1 < width ? context.row[x + 1] : edge;
        // Mixes 3 * pixel + right sample + the product of absolute x and y, truncated to 8 bits.
        // With row 10, 20, origin (64, 0), x = 0 and y = 2, the result is 30 + 20 + 128 = 178. The
        // position term shows a tile written with another tile's origin.
        out[x] =
            static_cast<uint8_t>(context.row[x] * 3 + next + (sourceTile->GetX0() + x) * (sourceTile->GetY0() + y));
      }
    }
    context.busy.store(false);
    return true;
  }

  std::atomic<int> prepared{0}, freed{0}, processed{0}, sharedContexts{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
};

// Two pairs made with one seed get identical pixels and flags, so a sequential run and a threaded
// run start from the same state.
struct MaskPair {
  CImage source;
  CImage destination;
  MaskPair(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, uint32_t seed)
      : source(kImageTypeMask8, width, height, 1, false), destination(kImageTypeMask8, width, height, 1, false) {
    EXPECT_TRUE(source.BuildTileLayout(tileWidth, tileHeight, true));
    // The destination takes its tile layout from the source, so tile i pairs with tile i.
    EXPECT_TRUE(CImage::RescaleTileLayout(&destination, &source, 1024, 1024, true));
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        source.GetBuffer()[int64_t{y} * source.GetRowStride() + x] = static_cast<uint8_t>(random());
      }
    }
    // Zeroing makes unprocessed tiles compare equal between the two runs.
    for (int32_t y = 0; y < height; ++y)
      std::memset(destination.GetBuffer() + int64_t{y} * destination.GetRowStride(), 0, width);
    // About three in four source tiles and one in three destination tiles start valid, so
    // onlyDirty runs select a mix of pairs. The draws continue the seeded sequence after the
    // pixels.
    for (int32_t i = 0; i < source.GetTileCount(); ++i) {
      source.GetTile(i)->SetValid(random() % 4 != 0);
      destination.GetTile(i)->SetValid(random() % 3 == 0);
    }
  }
  std::vector<uint8_t> Pixels() const {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < destination.GetHeight(); ++y) {
      const uint8_t* row = destination.GetBuffer() + int64_t{y} * destination.GetRowStride();
      pixels.insert(pixels.end(), row, row + destination.GetWidth());
    }
    return pixels;
  }
  std::vector<bool> Flags() const {
    std::vector<bool> flags;
    for (int32_t i = 0; i < destination.GetTileCount(); ++i) flags.push_back(destination.GetTile(i)->IsValid());
    return flags;
  }
};

TEST(RunThreaded, EqualsTheSequentialRunBitForBit) {
  struct Layout {
    int32_t tileWidth, tileHeight;
  };
  // Tile sizes that don't divide 517 x 389 give partial tiles. 517 x 389 is a single tile.
  const Layout layouts[] = {{64, 64}, {128, 96}, {200, 333}, {517, 389}};
  for (const Layout& layout : layouts) {
    for (int processors : {1, 2, 3, 8}) {
      for (bool onlyDirty : {false, true}) {
        SCOPED_TRACE(testing::Message() << layout.tileWidth << "x" << layout.tileHeight << " on " << processors
                                        << (onlyDirty ? " only dirty" : ""));
        MaskPair sequential(517, 389, layout.tileWidth, layout.tileHeight, 7);
        MaskPair threaded(517, 389, layout.tileWidth, layout.tileHeight, 7);
        RowMixProcessor reference, processor;
        reference.RunSequential(&sequential.source, &sequential.destination, nullptr, onlyDirty);
        vl::os::ScopedLogicalProcessorCount count(processors);
        processor.RunThreaded(&threaded.source, &threaded.destination, nullptr, onlyDirty);
        // When several workers are possible and work was done, the tiles must have run on pool
        // threads and not on the caller.
        if (processors > 1 && threaded.source.GetTileCount() > 1 && processor.processed.load() > 0) {
          EXPECT_EQ(processor.threads.count(std::this_thread::get_id()), 0u) << "worker threads did the work";
        }
        EXPECT_EQ(threaded.Pixels(), sequential.Pixels());
        EXPECT_EQ(threaded.Flags(), sequential.Flags());
        // No context was ever busy in two calls at once.
        EXPECT_EQ(processor.sharedContexts.load(), 0);
        EXPECT_EQ(processor.prepared.load(), processor.freed.load());
      }
    }
  }
}

// Both cases give one worker: min(1 tile, 8) and min(16 tiles, 1). There is then one context, and
// every pair runs on the calling thread.
TEST(RunThreaded, OneWorkerRunsEveryPairOnTheCallingThread) {
  struct Case {
    int32_t tileSize;
    int processors;
  };
  const Case cases[] = {{256, 8}, {64, 1}};  // one tile on eight processors; many tiles on one processor
  for (const Case& c : cases) {
    MaskPair images(256, 256, c.tileSize, c.tileSize, 3);
    RowMixProcessor processor;
    vl::os::ScopedLogicalProcessorCount count(c.processors);
    processor.RunThreaded(&images.source, &images.destination, nullptr, false);
    EXPECT_EQ(processor.processed.load(), images.source.GetTileCount());
    EXPECT_EQ(processor.prepared.load(), 1);
    EXPECT_EQ(processor.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
}

// A process bound to fewer processors than the machine has (taskset) runs no more workers than it may run at
// once: more would only take turns, each with its own context.
TEST(RunThreaded, WorkersFollowTheProcessorsTheProcessMayRunOn) {
  // Binding to one processor shows nothing on a single-processor machine.
  if (vl::os::LogicalProcessorCount() < 2) GTEST_SKIP() << "one processor: nothing to bind to fewer";
  // Bound to one processor, the run gets one worker and one context despite 16 tiles.
  vl::os::testing::RunOnOneProcessor([] {
    MaskPair images(256, 256, 64, 64, 3);
    RowMixProcessor processor;
    processor.RunThreaded(&images.source, &images.destination, nullptr, false);
    EXPECT_EQ(processor.processed.load(), images.source.GetTileCount());
    EXPECT_EQ(processor.prepared.load(), 1);
    EXPECT_EQ(processor.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  });
}

TEST(RunThreaded, WithoutDirtyPairsOrTiles) {
  MaskPair clean(256, 256, 64, 64, 5);
  clean.source.SetTilesValid(true);
  clean.destination.SetTilesValid(true);
  RowMixProcessor processor;
  vl::os::ScopedLogicalProcessorCount count(4);
  // With every flag valid, onlyDirty selects no pair. The four workers, min(16, 4), still each
  // prepare and free a context.
  processor.RunThreaded(&clean.source, &clean.destination, nullptr, true);
  EXPECT_EQ(processor.processed.load(), 0);
  EXPECT_EQ(processor.prepared.load(), 4) << "one context per worker, prepared and freed";
  EXPECT_EQ(processor.freed.load(), 4);

  CImage empty(kImageTypeMask8, 256, 256, 1, false), emptyDestination(kImageTypeMask8, 256, 256, 1, false);
  RowMixProcessor untouched;
  // Images without a tile layout have no tiles, so the run returns before preparing anything.
  untouched.RunThreaded(&empty, &emptyDestination, nullptr, false);
  EXPECT_EQ(untouched.prepared.load(), 0);
  EXPECT_EQ(untouched.freed.load(), 0);
}

// A kernel that refuses the pairs of the listed tiles, as one whose context could not be allocated does.
class RefusingProcessor : public CImageProcessor {
 public:
  // Tile indices whose ProcessTile returns false.
  std::set<int32_t> refusedTiles;
  std::atomic<int> processed{0};

  void* Prepare(CImage*, CImage*, const void*) override { return PrepareEmptyContext(); }
  void FreeContext(void* context) override { FreeEmptyContext(context); }
  bool ProcessTile(CImageTile* source, CImageTile*, void*, const CancelFlag*) override {
    processed.fetch_add(1);
    return refusedTiles.count(source->GetIndex()) == 0;
  }
};

// The 256 x 64 layout gives 4 x 4 = 16 tiles. Tiles 1 and 6 are refused in each of the three run
// modes.
TEST(RunThreaded, RefusedPairsStayInvalidAndTheRunFails) {
  struct Case {
    const char* what;
    bool threaded;
    int processors;
  };
  const Case cases[] = {{"sequential", false, 1}, {"threaded inline", true, 1}, {"threaded on workers", true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaskPair images(256, 256, 64, 64, 11);
    images.source.SetTilesValid(true);
    // Valid before the run: a refused pair must not keep or gain the flag.
    images.destination.SetTilesValid(true);
    RefusingProcessor processor;
    processor.refusedTiles = {1, 6};
    vl::os::ScopedLogicalProcessorCount count(c.processors);
    const auto run = [&](bool onlyDirty) {
      return c.threaded ? processor.RunThreaded(&images.source, &images.destination, nullptr, onlyDirty)
                        : processor.RunSequential(&images.source, &images.destination, nullptr, onlyDirty);
    };
    EXPECT_FALSE(run(false));
    std::vector<bool> expected(16, true);
    expected[1] = expected[6] = false;
    // Refused destinations are marked invalid, and the rest copy the valid source flag.
    EXPECT_EQ(images.Flags(), expected);
    EXPECT_EQ(processor.processed.load(), 16) << "the other pairs are still processed";

    // A later dirty run takes the refused pairs up again, and only them.
    processor.refusedTiles.clear();
    // Reset so the dirty run's count stands alone.
    processor.processed = 0;
    EXPECT_TRUE(run(true));
    // Only the two invalid destinations are selected this time. Both succeed, so the run returns
    // true and every flag is valid.
    EXPECT_EQ(processor.processed.load(), 2);
    EXPECT_EQ(images.Flags(), std::vector<bool>(16, true));
  }
}

}  // namespace
}  // namespace VLAPIEX
