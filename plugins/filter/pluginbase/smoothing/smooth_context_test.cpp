/*
 * Checks the contexts that the three- and four-channel smoothing processors prepare. There is one
 * entry per pyramid level, starting at the source's own level. The tests cover which buffers and
 * maps each entry gets at full size and at scale shift 1, the buffer sides that follow from the
 * level borders, and that giving back the arena's tail clears only the deep levels' scratch. They
 * also check that a context deletes its block's filters only when the block owns them. Every test
 * prepares and frees through the processor.
 */
#include "smoothing/smooth_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "processing/ycc_image_pyramid.h"
#include "smoothing/image_smooth_processor.h"
#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

// A 300 by 200 sixteen-bit image of one flat grey, every channel 1000, with three channels or, for
// the four-channel processor, four.
std::unique_ptr<CImage> Grey(int32_t channels = 3) {
  return testing::MakeRgbImage(
      kImageTypeRgb16, 300, 200, 128, [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 1000; },
      channels);
}

TEST(SmoothContext, WithoutPyramidOneEntry) {
  auto image = Grey();
  CSmoothProcessorRgb16 processor;
  // No parameter block and no pyramid: the context holds only the source's own entry, with level
  // 0's zero margin.
  auto* context = static_cast<SmoothContext<YCC16Info>*>(processor.Prepare(image.get(), nullptr, nullptr));
  ASSERT_EQ(context->levels.size(), 1u);
  EXPECT_EQ(context->levels[0].extraMargin, 0);
  processor.FreeContext(context);
  // Freeing null is checked to do nothing.
  processor.FreeContext(nullptr);
}

TEST(SmoothContext, EntriesPerPyramidLevel) {
  // Shift 0 is full size, where levels 0 and 1 are held one band high; shift 1 is the reduced
  // scale, where level 0 also gets a doubled source.
  for (int32_t shift : {0, 1}) {
    auto image = Grey();
    CYCCImagePyramid holder;
    holder.Build(image.get(), 4, true, false);
    auto& pyramid = *holder.GetPyramid();
    SmoothFilterParams params;
    params.recursionScaleShift = shift;
    CSmoothProcessorRgb16 processor;
    auto* context = static_cast<SmoothContext<YCC16Info>*>(processor.Prepare(image.get(), nullptr, &params));
    ASSERT_EQ(context->levels.size(), 4u);
    const auto& first = context->levels[0];
    EXPECT_FALSE(first.levelResult);
    EXPECT_EQ(first.upsampledSource != nullptr, shift > 0);
    EXPECT_TRUE(first.upsampledResult && first.doubling.buffer);
    // Level 0 is only recombined at these scales: it has no edge or direction maps.
    EXPECT_FALSE(first.edgeLevelMap || first.directionMap);
    // At full size levels 0 and 1 double one band at a time.
    EXPECT_EQ(first.doubling.height, shift == 0 ? std::min(first.height, kDoubledBandRows) : first.height);
    EXPECT_EQ(context->levels[1].doubling.height,
              shift == 0 ? std::min(context->levels[1].height, kDoubledBandRows) : context->levels[1].height);
    // Level 1 runs its own leaf only when 1 > 1 - shift, so its maps exist at shift 1 and not at
    // shift 0.
    EXPECT_EQ(context->levels[1].edgeLevelMap != nullptr, shift > 0);
    // Largest tile at level 0 plus border 12, plus 7.
    EXPECT_EQ(first.width, image->GetMaxTileWidth() + 12 + 7);
    EXPECT_EQ(first.height, image->GetMaxTileHeight() + 12 + 7);
    for (size_t i = 1; i < 4; ++i) {
      const auto& entry = context->levels[i];
      EXPECT_EQ(entry.extraMargin, 2);
      EXPECT_TRUE(entry.levelResult && entry.upsampledResult && entry.upsampledSource && entry.doubling.buffer);
      if (i >= 2) {
        // From level 2 down the leaf always runs and the doubling covers the whole buffer height,
        // whatever the shift.
        EXPECT_TRUE(entry.edgeLevelMap && entry.directionMap && entry.doubling.height == entry.height);
      }
      EXPECT_TRUE(entry.levelResultView && entry.upsampledSourceView);
      const CImage* level = pyramid.GetLevel(static_cast<int>(i));
      // The three-channel border of entry i is 16 + 6i: level 3 adds 34, then 7.
      EXPECT_EQ(entry.width, level->GetMaxTileWidth() + 16 + 6 * static_cast<int32_t>(i) + 7) << i;
      EXPECT_EQ(entry.height, level->GetMaxTileHeight() + 16 + 6 * static_cast<int32_t>(i) + 7) << i;
    }
    // A context of a source that is itself a pyramid level starts there.
    auto* deeper = static_cast<SmoothContext<YCC16Info>*>(processor.Prepare(pyramid.GetLevel(2), nullptr, &params));
    // Prepared on level 2 of a four-level pyramid, the walk meets only levels 2 and 3.
    EXPECT_EQ(deeper->levels.size(), 2u);
    processor.FreeContext(deeper);
    processor.FreeContext(context);
  }
}

// At full size the buffers that only the smoothing of levels 2 and below reads lie in the arena's tail, which can
// be given back alone: levels 0 and 1 and level 2's result, which the bands read, keep their values. At reduced
// scale there is no tail.
TEST(SmoothContext, OnlyTheDeepLevelsScratchIsInTheTail) {
  for (const int32_t shift : {0, 1}) {
    auto image = Grey();
    CYCCImagePyramid holder;
    holder.Build(image.get(), 4, true, false);
    SmoothFilterParams params;
    params.recursionScaleShift = shift;
    CSmoothProcessorRgb16 processor;
    auto* context = static_cast<SmoothContext<YCC16Info>*>(processor.Prepare(image.get(), nullptr, &params));
    ASSERT_EQ(context->levels.size(), 4u);
    // The first byte of every buffer, and the last of each map.
    std::vector<std::pair<uint8_t*, bool>> marks;
    for (size_t i = 0; i < context->levels.size(); ++i) {
      auto& entry = context->levels[i];
      const size_t pixels = size_t(entry.width) * entry.height;
      // At shift 1 no tail is begun and DiscardTail does nothing, so every mark stays; at shift 0
      // only levels 0 and 1 stay, plus level 2's result.
      const bool kept = shift > 0 || i < 2;
      for (int32_t* buffer : {entry.upsampledResult, entry.upsampledSource, entry.doubling.buffer}) {
        if (buffer != nullptr) marks.emplace_back(reinterpret_cast<uint8_t*>(buffer), kept);
      }
      for (uint8_t* map : {entry.edgeLevelMap, entry.directionMap}) {
        if (map == nullptr) continue;
        marks.emplace_back(map, kept);
        // Checking the map's last byte too (maps are pixels times three bytes) means a map
        // straddling the tail's start fails at one end.
        marks.emplace_back(map + pixels * 3 - 1, kept);
      }
      if (entry.levelResult != nullptr)
        marks.emplace_back(reinterpret_cast<uint8_t*>(entry.levelResult), kept || i == 2);
    }
    // A non-zero byte in every mark tells a given-back page, which reads zero again, from one that
    // kept its contents.
    for (auto& [byte, kept] : marks) *byte = 7;
    context->arena.DiscardTail();
    for (size_t k = 0; k < marks.size(); ++k) {
      EXPECT_EQ(*marks[k].first, marks[k].second ? 7 : 0) << "shift " << shift << " mark " << k;
    }
    processor.FreeContext(context);
  }
}

TEST(SmoothContext, FourChannelLevelsHaveWiderBorders) {
  auto image = Grey(4);
  CYCCImagePyramid holder;
  holder.Build(image.get(), 3, true, false);
  auto& pyramid = *holder.GetPyramid();
  CSmoothProcessorRgba16 processor;
  auto* context = static_cast<SmoothContext<YCCT16Info>*>(processor.Prepare(image.get(), nullptr, nullptr));
  ASSERT_EQ(context->levels.size(), 3u);
  EXPECT_EQ(context->levels[0].width, image->GetMaxTileWidth() + 16 + 7);
  // Four-channel borders: 16 at level 0 and 20 + 8 × 2 = 36 at level 2.
  EXPECT_EQ(context->levels[2].width, pyramid.GetLevel(2)->GetMaxTileWidth() + 36 + 7);
  processor.FreeContext(context);
}

// Counts its own destruction, so the test sees whether freeing the context deleted it.
struct Counted : CSmoothFilterObject {
  explicit Counted(int& deletions) : deletions_(deletions) {}
  ~Counted() override { ++deletions_; }
  int& deletions_;
};

TEST(SmoothContext, OwnedFiltersAreDeletedWithTheContext) {
  auto image = Grey();
  CSmoothProcessorRgb16 processor;
  int deletions = 0;
  SmoothFilterParams params;
  params.colorToneFilter = new Counted(deletions);
  params.reservedObject = new Counted(deletions);
  params.ownsFilters = 1;
  // The context's copy of the block has ownsFilters set, so freeing it deletes both objects
  // through the virtual destructor.
  processor.FreeContext(processor.Prepare(image.get(), nullptr, &params));
  EXPECT_EQ(deletions, 2);
  // Not owned: freeing the context must leave this one alone; the unique_ptr deletes it when the
  // test ends.
  auto kept = std::make_unique<Counted>(deletions);
  params.colorToneFilter = kept.get();
  params.reservedObject = nullptr;
  params.ownsFilters = 0;
  processor.FreeContext(processor.Prepare(image.get(), nullptr, &params));
  EXPECT_EQ(deletions, 2);
}

}  // namespace
}  // namespace VLAPIEX
