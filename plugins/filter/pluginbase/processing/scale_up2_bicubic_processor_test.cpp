/*
 * Tests the two-times mask upscaler through one processor configuration with plain single-channel
 * tiles. Double builds a one-tile source from rows, runs the processor sequentially into a
 * destination of the requested size and reads channel 0 back. The tests check that output against
 * hand-worked examples, against a per-pixel reference on random 8- and 16-bit data, and against
 * the per-tile borders. They also check the context, stop-flag and free calls one by one.
 */
#include "processing/scale_up2_bicubic_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::MakeTiledImage;
using testing::Pixel;

// The one processor configuration every test here uses, with the same plain tile type for source
// and destination.
template <class Info>
using MaskDoubling = CScaleUp2BicubicProcessor<1, 1, CPlainTile<Info>, CPlainTile<Info>, 0>;

// Needs rows to be non-empty, with every row as long as rows[0]. Source and destination are each a
// single tile, so the result shows the doubling without tile borders.
template <class Info>
std::vector<std::vector<int32_t>> Double(const std::vector<std::vector<int32_t>>& rows, int32_t width,
                                         int32_t height) {
  const auto sourceWidth = static_cast<int32_t>(rows[0].size()), sourceHeight = static_cast<int32_t>(rows.size());
  auto source = MakeTiledImage<Info>(sourceWidth, sourceHeight, sourceWidth, sourceHeight);
  Fill<Info>(*source, [&](int32_t x, int32_t y, int) { return rows[static_cast<size_t>(y)][static_cast<size_t>(x)]; });
  auto destination = MakeTiledImage<Info>(width, height, width, height);
  MaskDoubling<Info> processor;
  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  std::vector<std::vector<int32_t>> out(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) out[static_cast<size_t>(y)].push_back(Pixel<Info>(*destination, x, y, 0));
  }
  return out;
}

TEST(ScaleUp2, MaskExamples) {
  using Rows = std::vector<std::vector<int32_t>>;
  // Worked: (10+20)/2 = 15, (10+30)/2 = 20, and the centre is (10+20+30+41)/4 = 101/4 = 25,
  // floored. The fourth column averages source column 1 with itself, so it repeats 20, 30 and 41.
  EXPECT_EQ(Double<M8_Info>({{10, 20}, {30, 41}}, 4, 4),
            (Rows{{10, 15, 20, 20}, {20, 25, 30, 30}, {30, 35, 41, 41}, {30, 35, 41, 41}}));
  EXPECT_EQ(Double<M8_Info>({{77}}, 2, 2), (Rows{{77, 77}, {77, 77}}));
  // The means are floored: (0+255)/2 = 127 and (255+128)/2 = 191.
  EXPECT_EQ(Double<M8_Info>({{0, 255, 128}}, 6, 2), (Rows{{0, 127, 255, 191, 128, 128}, {0, 127, 255, 191, 128, 128}}));
  // The centre sum 65535+0+0+65535 = 131070 does not fit in 16 bits, yet the result is 131070/4 =
  // 32767.
  EXPECT_EQ(Double<M16_Info>({{65535, 0}, {0, 65535}}, 4, 4),
            (Rows{{65535, 32767, 0, 0}, {32767, 32767, 32767, 32767}, {0, 32767, 65535, 65535},
                  {0, 32767, 65535, 65535}}));
  // One pixel narrower and lower than twice the source: the last column and row are the source's own.
  EXPECT_EQ(Double<M8_Info>({{10, 20}, {30, 41}}, 3, 3), (Rows{{10, 15, 20}, {20, 25, 30}, {30, 35, 41}}));
}

// Every pixel against its definition: the floor of the mean of the one, two or four source pixels it lies
// between, the last column and row repeated, on odd and even sizes and with samples up to the format's maximum.
template <class Info>
void ExpectDoublingMatchesDefinition(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height) {
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(sourceHeight));
  // A fixed linear congruential sequence seeded from the source width and target height, so each
  // case gets its own repeatable data.
  uint32_t seed = 12345u + static_cast<uint32_t>(sourceWidth * 31 + height);
  const int32_t maximum = ChannelMax<Info>(0);
  for (auto& row : rows) {
    for (int32_t x = 0; x < sourceWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const auto value = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(maximum + 1));
      // A quarter at the maximum, where a sum of four would overflow a narrower element.
      row.push_back((seed >> 4) % 4 == 0 ? maximum : value);
    }
  }
  const auto doubled = Double<Info>(rows, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Worked for a 7-wide source: x = 5 gives x0 = 2, x1 = 3 and two taps. x = 13 gives x0 = 6
      // and x1 = min(7, 6) = 6, so the last column averages with itself.
      const int32_t x0 = x / 2, y0 = y / 2;
      const int32_t x1 = x % 2 != 0 ? std::min(x0 + 1, sourceWidth - 1) : x0;
      const int32_t y1 = y % 2 != 0 ? std::min(y0 + 1, sourceHeight - 1) : y0;
      const int32_t taps = (x % 2 != 0 ? 2 : 1) * (y % 2 != 0 ? 2 : 1);
      const auto at = [&](int32_t sx, int32_t sy) { return rows[static_cast<size_t>(sy)][static_cast<size_t>(sx)]; };
      int32_t sum = at(x0, y0);
      if (x % 2 != 0) sum += at(x1, y0);
      if (y % 2 != 0) sum += at(x0, y1);
      if (taps == 4) sum += at(x1, y1);
      // Integer division gives the floor the definition asks for. ASSERT ends this size's check at
      // the first mismatch and reports its position.
      ASSERT_EQ(doubled[static_cast<size_t>(y)][static_cast<size_t>(x)], sum / taps)
          << sourceWidth << "x" << sourceHeight << " to " << width << "x" << height << " at " << x << "," << y;
    }
  }
}

TEST(ScaleUp2, MaskPixelsMatchTheirDefinition) {
  struct Case {
    int32_t sourceWidth, sourceHeight, width, height;
  };
  // Each target is either exactly twice the source or one less in a dimension, e.g. 33x17 to
  // 65x34. A 1x1 source goes to both 2x2 and 1x1.
  for (const Case& c : {Case{1, 1, 2, 2}, Case{1, 1, 1, 1}, Case{7, 5, 14, 10}, Case{7, 5, 13, 9},
                        Case{33, 17, 65, 34}, Case{64, 3, 128, 5}}) {
    ExpectDoublingMatchesDefinition<M8_Info>(c.sourceWidth, c.sourceHeight, c.width, c.height);
    ExpectDoublingMatchesDefinition<M16_Info>(c.sourceWidth, c.sourceHeight, c.width, c.height);
  }
}

TEST(ScaleUp2, TilesRepeatTheirOwnLastPixelAtTheirBorders) {
  // A 4x2 source in two 2x2 tiles and an 8x4 destination in two 4x4 tiles, so source tile i pairs
  // with destination tile i.
  auto source = MakeTiledImage<M8_Info>(4, 2, 2, 2);
  Fill<M8_Info>(*source, [](int32_t x, int32_t, int) { return 40 * x; });
  auto destination = MakeTiledImage<M8_Info>(8, 4, 4, 4);
  ASSERT_EQ(destination->GetTileCount(), 2);
  MaskDoubling<M8_Info> processor;
  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  std::vector<int32_t> row;
  for (int32_t x = 0; x < 8; ++x) row.push_back(Pixel<M8_Info>(*destination, x, 0, 0));
  // Pixel x = 3 stays 40, the mean of 40 with itself, not (40+80)/2 = 60. Each tile doubles on its
  // own and repeats its own last column.
  EXPECT_EQ(row, (std::vector<int32_t>{0, 20, 40, 40, 80, 100, 120, 120}));
}

TEST(ScaleUp2, ContextAndStopFlag) {
  auto source = MakeTiledImage<M16_Info>(10, 10, 10, 10);
  Fill<M16_Info>(*source, [](int32_t x, int32_t y, int) { return x + y; });
  auto destination = MakeTiledImage<M16_Info>(20, 20, 20, 20);
  // Prefilled with 5 so that pixels the processor did not write are visible.
  Fill<M16_Info>(*destination, [](int32_t, int32_t, int) { return 5; });
  MaskDoubling<M16_Info> processor;
  const uint8_t flag = 1;
  void* context = processor.Prepare(source.get(), destination.get(), &flag);
  EXPECT_EQ(static_cast<ScaleUp2Context*>(context)->flag, 1);
  CancelFlag stop{1};
  // With the stop flag already set, ProcessTile returns false and pixel (0,0) keeps the fill.
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), destination->GetTile(0), context, &stop));
  EXPECT_EQ(Pixel<M16_Info>(*destination, 0, 0, 0), 5);
  // Found set after the first eight source rows: their doubled rows are written, the rest not.
  EXPECT_FALSE((ScaleUp2Kernel<1, 1, CPlainTile<M16_Info>, 0>::Run(
      source->GetTile(0), destination->GetTile(0), *static_cast<ScaleUp2Context*>(context), &stop)));
  // Source values are x+y. So (4,2) is source (2,1) = 3, (4,13) averages rows 6 and 7 at column 2
  // as (8+9)/2 = 8, (4,14) is source (2,7) = 9, and (4,15) still holds the fill.
  EXPECT_EQ(Pixel<M16_Info>(*destination, 4, 2, 0), 3);
  EXPECT_EQ(Pixel<M16_Info>(*destination, 4, 13, 0), 8);
  EXPECT_EQ(Pixel<M16_Info>(*destination, 4, 14, 0), 9);
  EXPECT_EQ(Pixel<M16_Info>(*destination, 4, 15, 0), 5);
  processor.FreeContext(context);
  processor.FreeContext(nullptr);
  // Without parameters the context flag is 0.
  void* withoutParameters = processor.Prepare(source.get(), destination.get(), nullptr);
  EXPECT_EQ(static_cast<ScaleUp2Context*>(withoutParameters)->flag, 0);
  processor.FreeContext(withoutParameters);
}

}  // namespace
}  // namespace VLAPIEX
