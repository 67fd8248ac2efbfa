#include "processing/scale_down2_average_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

template <class S, class D>
std::unique_ptr<CGenericImage<CPlainTile<D>>> Halve(CImage& source) {
  auto destination = MakeImageLike<D>(source, 512);
  CScaleDown2AverageProcessor<CPlainTile<S>, CPlainTile<D>> processor;
  processor.RunSequential(&source, destination.get(), nullptr, false);
  return destination;
}

// The averaging of a whole image held in one tile, written from the rules: column k sums columns 2k - 1, 2k and
// 2k + 1 (column 0 twice at the left edge, 2k twice where 2k + 1 is past the right edge); row j sums rows 2j - 1,
// 2j and 2j + 1 (row 0 twice at the top) or, where 2j + 1 is past the bottom, only the first two, over six.
int32_t ReferenceMean(const std::vector<int32_t>& plane, int32_t width, int32_t height, int32_t k, int32_t j) {
  const int32_t columns[3] = {k == 0 ? 0 : 2 * k - 1, 2 * k, 2 * k + 1 < width ? 2 * k + 1 : 2 * k};
  std::vector<int32_t> rowList = {j == 0 ? 0 : 2 * j - 1, 2 * j};
  if (2 * j + 1 < height) rowList.push_back(2 * j + 1);
  int32_t sum = 0;
  for (int32_t row : rowList) {
    for (int32_t column : columns) sum += plane[static_cast<size_t>(row * width + column)];
  }
  return static_cast<int32_t>(static_cast<float>(sum) / static_cast<float>(rowList.size() * 3) + 0.5f);
}

TEST(ScaleDown2Average, MatchesTheRulesOnOddSizedImages) {
  for (const auto& [width, height] : {std::pair{7, 5}, {8, 6}, {1, 1}, {2, 3}, {13, 1}}) {
    auto source = MakeTiledImage<YCC16Info>(width, height, width, height);
    FillRandom<YCC16Info>(*source, static_cast<uint32_t>(width * 100 + height));
    auto destination = Halve<YCC16Info, YCC16Info>(*source);
    ASSERT_EQ(destination->GetWidth(), (width + 1) / 2);
    ASSERT_EQ(destination->GetHeight(), (height + 1) / 2);
    for (int c = 0; c < 3; ++c) {
      std::vector<int32_t> plane;
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) plane.push_back(Pixel<YCC16Info>(*source, x, y, c));
      }
      for (int32_t j = 0; j < destination->GetHeight(); ++j) {
        for (int32_t k = 0; k < destination->GetWidth(); ++k) {
          ASSERT_EQ(Pixel<YCC16Info>(*destination, k, j, c), ReferenceMean(plane, width, height, k, j))
              << width << "x" << height << " at " << k << "," << j << " channel " << c;
        }
      }
    }
  }
}

TEST(ScaleDown2Average, EdgeWeightsOnASmallExample) {
  // One non-zero source pixel shows which destination pixels see it, and with which weight and divisor.
  struct Case {
    int32_t width, height, x, y;
    int32_t k, j, expected;
  };
  const Case cases[] = {
      {6, 6, 0, 0, 0, 0, 200},       // top-left: counted four times (twice per direction), over 9
      {6, 6, 1, 0, 0, 0, 100},       // column 1 once, row 0 twice
      {5, 6, 4, 2, 2, 1, 100},       // odd width: last column counted twice
      {5, 6, 3, 2, 2, 1, 50},        // ...and column w - 2 once
      {6, 5, 2, 3, 1, 2, 75},        // odd height: the last row is the mean of six pixels
      {6, 5, 2, 4, 1, 2, 75},
  };
  for (const Case& c : cases) {
    auto source = MakeTiledImage<M16_Info>(c.width, c.height, c.width, c.height);
    Fill<M16_Info>(*source, [&](int32_t x, int32_t y, int) { return x == c.x && y == c.y ? 450 : 0; });
    auto destination = Halve<M16_Info, M16_Info>(*source);
    EXPECT_EQ(Pixel<M16_Info>(*destination, c.k, c.j, kMask), c.expected)
        << c.width << "x" << c.height << " (" << c.x << "," << c.y << ")";
  }
}

TEST(ScaleDown2Average, UniformAreasAndTheRoundingOfNegativeChroma) {
  auto source = MakeTiledImage<YCC16Info>(16, 16, 16, 16);
  Fill<YCC16Info>(*source, [](int32_t, int32_t, int c) { return c == kY ? 43983 : c == kC1 ? -1 : -5; });
  auto level1 = Halve<YCC16Info, YCC16Info>(*source);
  auto level2 = Halve<YCC16Info, YCC16Info>(*level1);
  for (const auto* level : {level1.get(), level2.get()}) {
    for (int32_t y = 0; y < level->GetHeight(); ++y) {
      for (int32_t x = 0; x < level->GetWidth(); ++x) {
        EXPECT_EQ(Pixel<YCC16Info>(*level, x, y, kY), 43983);
      }
    }
  }
  EXPECT_EQ(Pixel<YCC16Info>(*level1, 3, 3, kC1), 0);
  EXPECT_EQ(Pixel<YCC16Info>(*level1, 3, 3, kC2), -4);
  EXPECT_EQ(Pixel<YCC16Info>(*level2, 1, 1, kC2), -3);  // -v + 1 again at the next level
}

TEST(ScaleDown2Average, RgbSourcesAreAveragedThenConverted) {
  auto uniform = MakeTiledImage<RRGGBB8Info>(3, 3, 3, 3);
  Fill<RRGGBB8Info>(*uniform, [](int32_t, int32_t, int c) { return c == kRed ? 200 : c == kGreen ? 100 : 50; });
  auto level = Halve<RRGGBB8Info, YCC16Info>(*uniform);
  EXPECT_EQ(Pixel<YCC16Info>(*level, 0, 0, kY), 21342);
  EXPECT_EQ(Pixel<YCC16Info>(*level, 0, 0, kC1), 9494);
  EXPECT_EQ(Pixel<YCC16Info>(*level, 0, 0, kC2), -7347);

  // Red sums of 2000 and 2004 over nine pixels give the means 222 and 223 before the conversion.
  for (const auto& sumAndMean : {std::pair{2000 - 9 * 222, 222}, {2004 - 9 * 222, 223}}) {
    // Named copies, not a structured binding: clang 14 does not let the lambda below capture one.
    const int extra = sumAndMean.first;
    const int mean = sumAndMean.second;
    auto source = MakeTiledImage<RRGGBBAA8Info>(4, 4, 4, 4);
    Fill<RRGGBBAA8Info>(*source, [&](int32_t x, int32_t y, int c) {
      if (c != kRed) return c == kAlpha ? 255 : 0;
      return 222 + (x == 2 && y == 2 ? extra : 0);
    });
    auto converted = Halve<RRGGBBAA8Info, YCCT16Info>(*source);
    const YccValue expected = RgbToYcc16Unclamped(Widen8To16(mean), 0, 0);
    EXPECT_EQ(Pixel<YCCT16Info>(*converted, 1, 1, kY), expected.y);
    EXPECT_EQ(Pixel<YCCT16Info>(*converted, 1, 1, kC1), expected.c1);
    EXPECT_EQ(Pixel<YCCT16Info>(*converted, 1, 1, kT), 65280);
  }

  auto single = MakeTiledImage<RRGGBB16Info>(1, 1, 1, 1);
  Fill<RRGGBB16Info>(*single, [](int32_t, int32_t, int c) { return c == kRed ? 65535 : 0; });
  auto one = Halve<RRGGBB16Info, YCC16Info>(*single);
  EXPECT_EQ(Pixel<YCC16Info>(*one, 0, 0, kY), 13160);  // six copies of the one pixel over six
  EXPECT_EQ(Pixel<YCC16Info>(*one, 0, 0, kC1), 22480);
}

TEST(ScaleDown2Average, EvenTilesGiveTheSameLevelAsOneTile) {
  auto whole = MakeTiledImage<YCCT16Info>(100, 70, 100, 70);
  FillRandom<YCCT16Info>(*whole, 7);
  auto tiled = MakeTiledImage<YCCT16Info>(100, 70, 32, 16);
  testing::Fill<YCCT16Info>(*tiled, [&](int32_t x, int32_t y, int c) { return Pixel<YCCT16Info>(*whole, x, y, c); });
  auto fromWhole = Halve<YCCT16Info, YCCT16Info>(*whole);
  auto fromTiles = Halve<YCCT16Info, YCCT16Info>(*tiled);
  ASSERT_GT(tiled->GetTileCount(), 8);
  for (int32_t y = 0; y < 35; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(Pixel<YCCT16Info>(*fromTiles, x, y, c), Pixel<YCCT16Info>(*fromWhole, x, y, c)) << x << "," << y;
      }
    }
  }
}

TEST(ScaleDown2Average, TinyNeighboursAreReadWithinTheirOwnPixels) {
  // Tiles of one and two pixels (the last levels of a deep pyramid) still give every destination pixel a value.
  auto source = MakeTiledImage<M8_Info>(5, 3, 2, 2);
  Fill<M8_Info>(*source, [](int32_t x, int32_t y, int) { return 10 * x + y; });
  auto destination = Halve<M8_Info, M8_Info>(*source);
  EXPECT_EQ(destination->GetTileCount(), source->GetTileCount());
  EXPECT_TRUE(destination->AreAllTilesValid());
  // The one-pixel-wide last column: column 3 from its neighbour, column 4 twice; rows 0 twice and 1 once.
  EXPECT_EQ(Pixel<M8_Info>(*destination, 2, 0, kMask), (2 * (30 + 2 * 40) + (31 + 2 * 41)) / 9);
}

TEST(ScaleDown2Average, StopFlagSetBeforehandLeavesTheTileUntouched) {
  auto source = MakeTiledImage<YCC16Info>(8, 8, 8, 8);
  FillRandom<YCC16Info>(*source, 9);
  auto destination = MakeImageLike<YCC16Info>(*source, 512);
  Fill<YCC16Info>(*destination, [](int32_t, int32_t, int) { return 123; });
  CScaleDown2AverageProcessor<CPlainTile<YCC16Info>, CPlainTile<YCC16Info>> processor;
  void* context = processor.Prepare(source.get(), destination.get(), nullptr);
  CancelFlag stop{1};
  EXPECT_FALSE(processor.ProcessTile(source->GetTile(0), destination->GetTile(0), context, &stop));
  processor.FreeContext(context);
  processor.FreeContext(nullptr);
  EXPECT_EQ(Pixel<YCC16Info>(*destination, 0, 0, kY), 123);
  EXPECT_EQ(Pixel<YCC16Info>(*destination, 3, 3, kC2), 123);
}

}  // namespace
}  // namespace VLAPIEX
