/*
 * Runs the Use Mask step over uniform 8-bit and 16-bit masks and checks each output against worked
 * values, including amounts outside 0..128. It then checks that a stop request or a missing
 * context leaves a tile unchanged, and that Prepare gives no context without an image or an
 * amount.
 */
#include "retouch/mask/use_mask_processor.h"

#include <gtest/gtest.h>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::MakeTiledImage;
using testing::Pixel;

// Runs the step in place over a multi-tile mask whose every pixel holds `in`; returns pixel (x, y).
template <class Info>
int32_t Weighted(int32_t amount, int32_t in) {
  // Neither side is a multiple of the 64-pixel tile size, so tiles of more than one size are
  // processed.
  auto mask = MakeTiledImage<Info>(130, 90, 64, 64);
  Fill<Info>(*mask, [&](int32_t, int32_t, int) { return in; });
  CUseMaskProcessor<CPlainTile<Info>> processor;
  // Source and destination are the same image, so the step runs in place; the amount goes in by
  // pointer and Prepare limits it.
  processor.RunThreaded(mask.get(), mask.get(), &amount, false);
  const int32_t value = Pixel<Info>(*mask, 0, 0, 0);
  // Every pixel must equal pixel (0, 0), so a tile that was skipped or treated differently shows
  // up.
  for (int32_t y = 0; y < 90; ++y) {
    for (int32_t x = 0; x < 130; ++x) EXPECT_EQ(Pixel<Info>(*mask, x, y, 0), value) << x << "," << y;
  }
  return value;
}

TEST(UseMaskProcessor, WeightsTheMaskTowardsFullScale) {
  struct Case {
    bool sixteenBit;
    int32_t amount, in, out;
  };
  // For example, 16-bit amount 96 on 40000: (40000 - 65535) x 96 + 8388480 = 5937120, and shifting
  // right by 7 gives 46383.
  const Case cases[] = {
      {true, 64, 0, 32767},       {true, 64, 65535, 65535}, {false, 64, 0, 128},     {false, 64, 255, 255},
      {true, 32, 0, 49151},       {true, 0, 1000, 65535},   {false, 0, 3, 255},      {true, 128, 12345, 12345},
      {false, 128, 77, 77},       {false, 128, 0, 0},       {true, 96, 40000, 46383},
      // Amounts outside 0..128 are limited to that range.
      {true, 200, 12345, 12345},  {false, -5, 3, 255},
  };
  for (const Case& c : cases) {
    const int32_t out = c.sixteenBit ? Weighted<M16_Info>(c.amount, c.in) : Weighted<M8_Info>(c.amount, c.in);
    EXPECT_EQ(out, c.out) << (c.sixteenBit ? "16-bit" : "8-bit") << " amount " << c.amount << " in " << c.in;
  }
}

TEST(UseMaskProcessor, LeavesTheTileAloneWhenStoppedOrWithoutContext) {
  auto mask = MakeTiledImage<M16_Info>(64, 64, 64, 64);
  Fill<M16_Info>(*mask, [](int32_t, int32_t, int) { return 100; });
  CUseMaskProcessor<CPlainTile<M16_Info>> processor;
  const int32_t amount = 0;
  void* context = processor.Prepare(mask.get(), mask.get(), &amount);
  // With the stop flag already set, ProcessTile returns false before it writes anything.
  CancelFlag stop{1};
  EXPECT_FALSE(processor.ProcessTile(mask->GetTile(0), mask->GetTile(0), context, &stop));
  EXPECT_FALSE(processor.ProcessTile(mask->GetTile(0), mask->GetTile(0), nullptr, nullptr));
  EXPECT_EQ(Pixel<M16_Info>(*mask, 10, 10, 0), 100);
  // Amount 0 turns 100 into ((100 - 65535) x 0 + 8388480) >> 7 = 65535.
  EXPECT_TRUE(processor.ProcessTile(mask->GetTile(0), mask->GetTile(0), context, nullptr));
  EXPECT_EQ(Pixel<M16_Info>(*mask, 10, 10, 0), 65535);
  processor.FreeContext(context);
  EXPECT_EQ(processor.Prepare(nullptr, mask.get(), &amount), nullptr);
  EXPECT_EQ(processor.Prepare(mask.get(), mask.get(), nullptr), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
