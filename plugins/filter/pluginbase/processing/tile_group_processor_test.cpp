#include "processing/tile_group_processor.h"

#include <gtest/gtest.h>

#include <string>

#include "processing/image_processor_thread_controller.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "processing/testing/image_fixtures.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {
namespace {

using GroupedMaskDoubling = CScaleUp2BicubicProcessor<1, 1, CPlainTile<M8_Info>, CPlainTile<M8_Info>, 0>;

// Only the group leaders are queued, as the engine queues them; every pair must come out exactly as a sequential
// run of the inner processor makes it, valid flags included, for group sizes that do and do not divide the count.
TEST(TileGroupProcessor, LeadersOnlyGiveTheSequentialImage) {
  auto source = testing::MakeTiledImage<M8_Info>(230, 170, 32, 32);  // 8 x 6 tiles, ragged at the right and bottom
  testing::FillRandom<M8_Info>(*source, 11);
  source->GetTile(5)->SetValid(false);  // inside a group for every size below
  GroupedMaskDoubling inner;
  auto sequential = testing::MakeImageLike<M8_Info>(*source, 2048);
  inner.RunSequential(source.get(), sequential.get(), nullptr, false);
  CTileGroupProcessor groups(&inner);
  const struct {
    int32_t groupSize;
    int workers;
  } cases[] = {{1, 3}, {2, 8}, {4, 2}, {5, 8}, {7, 3}, {48, 1}, {100, 4}};
  for (const auto& c : cases) {
    const std::string what = "group " + std::to_string(c.groupSize) + ", " + std::to_string(c.workers) + " workers";
    auto threaded = testing::MakeImageLike<M8_Info>(*source, 2048);
    CImageProcessorThreadController controller;
    controller.SetMaxThreads(c.workers);
    const int64_t job = controller.RegisterProcessor(&groups);
    for (int k = 0; k < c.workers; ++k) {
      controller.FindJobContexts(job)->freeContexts.push_back(
          groups.PrepareGroups(source.get(), threaded.get(), nullptr, c.groupSize));
    }
    for (int32_t i = 0; i < source->GetTileCount(); i += c.groupSize) {
      controller.EnqueueTile(job, source->GetTile(i), threaded->GetTile(i), false, true);
    }
    controller.Run(true, CThreadController::kNoKey);
    EXPECT_EQ(controller.GetRefusedTileCount(), 0) << what;
    for (int32_t i = 0; i < source->GetTileCount(); ++i) {
      ASSERT_EQ(threaded->GetTile(i)->IsValid(), sequential->GetTile(i)->IsValid()) << what << " tile " << i;
    }
    for (int32_t y = 0; y < sequential->GetHeight(); ++y) {
      for (int32_t x = 0; x < sequential->GetWidth(); ++x) {
        ASSERT_EQ(testing::Pixel<M8_Info>(*threaded, x, y, 0), testing::Pixel<M8_Info>(*sequential, x, y, 0))
            << what << " at " << x << "," << y;
      }
    }
  }
}

// Refuses one pair (by source tile index) and marks the others it processes.
class GroupRefusingProcessor : public CImageProcessor {
 public:
  explicit GroupRefusingProcessor(int32_t refused) : refused_(refused) {}
  void* Prepare(CImage*, CImage*, const void*) override { return PrepareEmptyContext(); }
  void FreeContext(void* context) override { FreeEmptyContext(context); }
  bool ProcessTile(CImageTile* source, CImageTile* destination, void*, const CancelFlag* stop) override {
    if (IsStopRequested(stop) || source->GetIndex() == refused_) return false;
    static_cast<CPlainTile<M8_Info>*>(destination)->ChannelRow(0, 0)[0] = 1;
    return true;
  }

 private:
  int32_t refused_;
};

// A refusal or a stop anywhere in a group fails the item: the pairs that did not finish, and the first pair (its
// flag follows the item's result), are left not valid, the rest finished ones valid; a refused inner preparation
// is a refused one here too.
TEST(TileGroupProcessor, FailuresMarkTheUnfinishedPairs) {
  auto source = testing::MakeTiledImage<M8_Info>(64, 8, 8, 8);  // 8 tiles in a row
  auto destination = testing::MakeImageLike<M8_Info>(*source);
  const struct {
    int32_t refused;
    bool stop;
    bool finished;
    const char* valid;  // of the group's four destination tiles, 2..5
  } cases[] = {{-1, false, true, "1111"}, {3, false, false, "0011"}, {2, false, false, "0111"},
               {-1, true, false, "0000"}};
  for (const auto& c : cases) {
    GroupRefusingProcessor inner(c.refused);
    CTileGroupProcessor groups(&inner);
    for (int32_t i = 0; i < destination->GetTileCount(); ++i) destination->GetTile(i)->SetValid(true);
    for (int32_t i = 2; i < 6; ++i) destination->GetTile(i)->SetValid(false);
    void* context = groups.PrepareGroups(source.get(), destination.get(), nullptr, 4);
    const CancelFlag stop{static_cast<uint8_t>(c.stop ? 1 : 0)};
    const bool finished =
        CImageProcessor::ProcessPair(&groups, source->GetTile(2), destination->GetTile(2), context, &stop);
    groups.FreeContext(context);
    const std::string what = "refused " + std::to_string(c.refused) + (c.stop ? ", stopped" : "");
    EXPECT_EQ(finished, c.finished) << what;
    for (int32_t i = 2; i < 6; ++i) {
      EXPECT_EQ(destination->GetTile(i)->IsValid(), c.valid[i - 2] == '1') << what << " tile " << i;
    }
    EXPECT_TRUE(destination->GetTile(1)->IsValid() && destination->GetTile(6)->IsValid()) << what << ": outside";
  }
  CTileGroupProcessor noInner(nullptr);
  EXPECT_EQ(noInner.PrepareGroups(source.get(), destination.get(), nullptr, 4), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
