#include "processing/scale_up2_bicubic_processor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::MakeTiledImage;
using testing::Pixel;

template <class Info>
using MaskDoubling = CScaleUp2BicubicProcessor<1, 1, CPlainTile<Info>, CPlainTile<Info>, 0>;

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
  EXPECT_EQ(Double<M8_Info>({{10, 20}, {30, 41}}, 4, 4),
            (Rows{{10, 15, 20, 20}, {20, 25, 30, 30}, {30, 35, 41, 41}, {30, 35, 41, 41}}));
  EXPECT_EQ(Double<M8_Info>({{77}}, 2, 2), (Rows{{77, 77}, {77, 77}}));
  EXPECT_EQ(Double<M8_Info>({{0, 255, 128}}, 6, 2), (Rows{{0, 127, 255, 191, 128, 128}, {0, 127, 255, 191, 128, 128}}));
  EXPECT_EQ(Double<M16_Info>({{65535, 0}, {0, 65535}}, 4, 4),
            (Rows{{65535, 32767, 0, 0}, {32767, 32767, 32767, 32767}, {0, 32767, 65535, 65535},
                  {0, 32767, 65535, 65535}}));
  // One pixel narrower and lower than twice the source: the last column and row are the source's own.
  EXPECT_EQ(Double<M8_Info>({{10, 20}, {30, 41}}, 3, 3), (Rows{{10, 15, 20}, {20, 25, 30}, {30, 35, 41}}));
}

TEST(ScaleUp2, TilesRepeatTheirOwnLastPixelAtTheirBorders) {
  auto source = MakeTiledImage<M8_Info>(4, 2, 2, 2);
  Fill<M8_Info>(*source, [](int32_t x, int32_t, int) { return 40 * x; });
  auto destination = MakeTiledImage<M8_Info>(8, 4, 4, 4);
  ASSERT_EQ(destination->GetTileCount(), 2);
  MaskDoubling<M8_Info> processor;
  processor.RunSequential(source.get(), destination.get(), nullptr, false);
  std::vector<int32_t> row;
  for (int32_t x = 0; x < 8; ++x) row.push_back(Pixel<M8_Info>(*destination, x, 0, 0));
  EXPECT_EQ(row, (std::vector<int32_t>{0, 20, 40, 40, 80, 100, 120, 120}));
}

TEST(ScaleUp2, ContextAndStopFlag) {
  auto source = MakeTiledImage<M16_Info>(10, 10, 10, 10);
  Fill<M16_Info>(*source, [](int32_t x, int32_t y, int) { return x + y; });
  auto destination = MakeTiledImage<M16_Info>(20, 20, 20, 20);
  Fill<M16_Info>(*destination, [](int32_t, int32_t, int) { return 5; });
  MaskDoubling<M16_Info> processor;
  const uint8_t flag = 1;
  void* context = processor.Prepare(source.get(), destination.get(), &flag);
  EXPECT_EQ(static_cast<ScaleUp2Context*>(context)->flag, 1);
  CancelFlag stop{1};
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), destination->GetTile(0), context, &stop));
  EXPECT_EQ(Pixel<M16_Info>(*destination, 0, 0, 0), 5);
  // Found set between the passes: the even rows are written, the odd ones not.
  EXPECT_FALSE((ScaleUp2Kernel<1, 1, CPlainTile<M16_Info>, 0>::Run(
      source->GetTile(0), destination->GetTile(0), *static_cast<ScaleUp2Context*>(context), &stop)));
  EXPECT_EQ(Pixel<M16_Info>(*destination, 4, 2, 0), 3);
  EXPECT_EQ(Pixel<M16_Info>(*destination, 4, 3, 0), 5);
  processor.FreeContext(context);
  processor.FreeContext(nullptr);
  void* withoutParameters = processor.Prepare(source.get(), destination.get(), nullptr);
  EXPECT_EQ(static_cast<ScaleUp2Context*>(withoutParameters)->flag, 0);
  processor.FreeContext(withoutParameters);
}

}  // namespace
}  // namespace VLAPIEX
