#include "processing/tile_discarding_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "processing/image_processor_thread_controller.h"
#include "processing/testing/image_fixtures.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {
namespace {

// An image that only records which tiles were given back (by any worker).
class DiscardRecordingImage : public CImage {
 public:
  void DiscardTilePixels(int32_t index) override {
    const std::lock_guard lock(mutex_);
    given.push_back(index);
  }
  std::vector<int32_t> given;

 private:
  std::mutex mutex_;
};

// Refuses one pair (by source tile index), counts its contexts and the pairs it processes.
class CountingProcessor : public CImageProcessor {
 public:
  explicit CountingProcessor(int32_t refused) : refused_(refused) {}
  void* Prepare(CImage*, CImage*, const void*) override {
    ++contexts;
    return PrepareEmptyContext();
  }
  void FreeContext(void* context) override {
    --contexts;
    FreeEmptyContext(context);
  }
  void ReleaseContextMemory(void*) override { ++released; }
  bool ProcessTile(CImageTile* source, CImageTile*, void*, const CancelFlag* stop) override {
    if (IsStopRequested(stop) || source->GetIndex() == refused_) return false;
    ++processed;
    return true;
  }
  int contexts = 0, released = 0, processed = 0;

 private:
  int32_t refused_;
};

// Only finished pairs give their tiles back, in every image named (a null one is skipped), and only at their own
// index; contexts and their memory are the inner processor's.
TEST(TileDiscardingProcessor, FinishedPairsGiveBackTheirTilesInEveryImage) {
  auto source = testing::MakeTiledImage<M8_Info>(64, 8, 8, 8);  // 8 tiles in a row
  auto destination = testing::MakeImageLike<M8_Info>(*source);
  const struct {
    int32_t refused;
    bool stop;
    std::vector<int32_t> given;
  } cases[] = {{-1, false, {0, 1, 2, 3, 4, 5, 6, 7}}, {3, false, {0, 1, 2, 4, 5, 6, 7}}, {-1, true, {}}};
  for (const auto& c : cases) {
    const std::string what = "refused " + std::to_string(c.refused) + (c.stop ? ", stopped" : "");
    CountingProcessor inner(c.refused);
    DiscardRecordingImage working, plane;
    CTileDiscardingProcessor spending(&inner, {&working, nullptr, &plane});
    void* context = spending.Prepare(source.get(), destination.get(), nullptr);
    EXPECT_EQ(inner.contexts, 1) << what;
    const CancelFlag stop{static_cast<uint8_t>(c.stop ? 1 : 0)};
    for (int32_t i = 0; i < source->GetTileCount(); ++i) {
      spending.ProcessTile(source->GetTile(i), destination->GetTile(i), context, &stop);
    }
    spending.ReleaseContextMemory(context);
    spending.FreeContext(context);
    EXPECT_EQ(working.given, c.given) << what;
    EXPECT_EQ(plane.given, c.given) << what;
    EXPECT_EQ(inner.processed, static_cast<int>(c.given.size())) << what;
    EXPECT_EQ(inner.released, 1) << what;
    EXPECT_EQ(inner.contexts, 0) << what;
  }
}

// Run on the thread controller as the engine runs its last stage: every tile is given back once.
TEST(TileDiscardingProcessor, ControllerRunGivesEveryTileBackOnce) {
  auto source = testing::MakeTiledImage<M8_Info>(96, 64, 16, 16);  // 6 x 4 tiles
  auto destination = testing::MakeImageLike<M8_Info>(*source);
  CountingProcessor inner(-1);
  DiscardRecordingImage working;
  CTileDiscardingProcessor spending(&inner, {&working});
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(3);
  const int64_t job = controller.RegisterProcessor(&spending);
  for (int k = 0; k < 3; ++k) {
    controller.FindJobContexts(job)->freeContexts.push_back(spending.Prepare(source.get(), destination.get(), nullptr));
  }
  for (int32_t i = 0; i < source->GetTileCount(); ++i) {
    controller.EnqueueTile(job, source->GetTile(i), destination->GetTile(i), false, true);
  }
  controller.Run(true, CThreadController::kNoKey);
  controller.EndJob(job);
  std::sort(working.given.begin(), working.given.end());
  std::vector<int32_t> every(static_cast<size_t>(source->GetTileCount()));
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int32_t>(i);
  EXPECT_EQ(working.given, every);
  EXPECT_EQ(inner.contexts, 0);
}

}  // namespace
}  // namespace VLAPIEX
