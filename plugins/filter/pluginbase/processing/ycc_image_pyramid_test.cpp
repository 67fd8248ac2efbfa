/*
 * Checks the pyramid holder on real tiled images: level sizes, formats and tile grids, equality
 * with sequential averaging runs, alpha, the 16-bit first step, sources that build nothing,
 * invalid tiles, the copy made without the source, the order in which source and holder go,
 * rebuilding, and levels whose tiles share one block.
 */
#include "processing/ycc_image_pyramid.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

TEST(YccImagePyramid, EightLevelsOverAnRgbSource) {
  // Each level halves its size rounding up, so 375 gives 188 and 47 gives 24; the seven levels
  // above the 2000 × 1500 source are those of the table below.
  CImage source(kImageTypeRgb8, 2000, 1500, 3, false);
  ASSERT_TRUE(source.BuildTileLayout(512, 512, true));
  FillRandom<RRGGBB8Info>(source, 1);
  CYCCImagePyramid holder;
  holder.Build(&source, 8, true, false);
  auto* pyramid = holder.GetPyramid();
  ASSERT_EQ(pyramid->GetLevelCount(), 8);
  EXPECT_EQ(pyramid->GetLevel(0), &source);
  // Eight levels are 0 .. 7, so index 8 lies past the last.
  EXPECT_EQ(pyramid->GetLevel(8), nullptr);
  EXPECT_EQ(source.GetPyramid(), pyramid);
  const std::pair<int32_t, int32_t> sizes[] = {{1000, 750}, {500, 375}, {250, 188}, {125, 94},
                                               {63, 47},    {32, 24},   {16, 12}};
  for (int level = 1; level < 8; ++level) {
    CImage* image = pyramid->GetLevel(level);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), sizes[level - 1].first) << level;
    EXPECT_EQ(image->GetHeight(), sizes[level - 1].second) << level;
    EXPECT_EQ(image->GetTypeCode(), kImageTypeYcc);
    EXPECT_EQ(image->GetChannelCount(), 3);
    // Three 16-bit channels: LevelInfo::kChannels × 16 = 48.
    EXPECT_EQ(image->GetPixelSize(), 48);
    // Every level keeps the source's count of tile columns and rows, however small it gets.
    EXPECT_EQ(image->GetTileColumns(), source.GetTileColumns());
    EXPECT_EQ(image->GetTileRows(), source.GetTileRows());
    EXPECT_EQ(image->GetPyramid(), pyramid);
    EXPECT_EQ(image->GetLevelInPyramid(), level);
    EXPECT_TRUE(image->AreAllTilesValid());
  }
  // Each level is the averaging of the one below it, the first converted from the source.
  auto level1 = MakeImageLike<YCC16Info>(source, 512);
  CScaleDown2AverageProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<YCC16Info>> first;
  first.RunSequential(&source, level1.get(), nullptr, false);
  auto level2 = MakeImageLike<YCC16Info>(*level1, 512);
  CScaleDown2AverageProcessor<CPlainTile<YCC16Info>, CPlainTile<YCC16Info>> next;
  next.RunSequential(level1.get(), level2.get(), nullptr, false);
  // (255, 255) and (256, 256) come from source pixels on either side of its 512-pixel tile edge;
  // (999, 749) is the last pixel of level 1 and (499, 374) the last of level 2, to which the x/y
  // test limits level 2.
  for (const auto& [x, y] : {std::pair{0, 0}, {255, 255}, {256, 256}, {999, 749}, {499, 374}}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(Pixel<YCC16Info>(*pyramid->GetLevel(1), x, y, c), Pixel<YCC16Info>(*level1, x, y, c));
      if (x < 500 && y < 375) {
        EXPECT_EQ(Pixel<YCC16Info>(*pyramid->GetLevel(2), x, y, c), Pixel<YCC16Info>(*level2, x, y, c));
      }
    }
  }
  // Clear drops the averaged levels and keeps the source as the only level.
  pyramid->Clear();
  EXPECT_EQ(pyramid->GetLevelCount(), 1);
  EXPECT_EQ(pyramid->GetLevel(0), &source);
}

TEST(YccImagePyramid, SourcesWithAlphaGetFourChannelLevels) {
  struct Case {
    int32_t type;
    std::function<void(CImage&)> fill;
    int32_t expectedT;
  };
  // A uniform image averages to itself, so every level carries the alpha widened to 16 bits, 255 ×
  // 256 = 65280 or 65535, and the Y of white from the conversion tests, 43812 or 43983.
  const Case cases[] = {
      {kImageTypeRgb8, [](CImage& image) { testing::Fill<RRGGBBAA8Info>(image, [](int32_t, int32_t, int) { return 255; }); },
       65280},
      {kImageTypeRgb16,
       [](CImage& image) { testing::Fill<RRGGBBAA16Info>(image, [](int32_t, int32_t, int) { return 65535; }); }, 65535},
  };
  for (const Case& c : cases) {
    CImage source(c.type, 300, 200, 4, false);
    ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
    c.fill(source);
    CYCCImagePyramid holder;
    holder.Build(&source, 4, true, false);
    auto* pyramid = holder.GetPyramid();
    ASSERT_EQ(pyramid->GetLevelCount(), 4);
    for (int level = 1; level < 4; ++level) {
      CImage* image = pyramid->GetLevel(level);
      EXPECT_EQ(image->GetChannelCount(), 4);
      EXPECT_EQ(image->GetPixelSize(), 64);
      EXPECT_EQ(Pixel<YCCT16Info>(*image, 3, 3, kT), c.expectedT) << c.type << " level " << level;
      EXPECT_EQ(Pixel<YCCT16Info>(*image, 3, 3, kY), c.type == kImageTypeRgb8 ? 43812 : 43983);
    }
  }
}

TEST(YccImagePyramid, SixteenBitSourcesTakeTheSixteenBitFirstStep) {
  CImage source(kImageTypeRgb16, 200, 100, 3, false);
  ASSERT_TRUE(source.BuildTileLayout(100, 100, true));
  // Pure 16-bit red is uniform, so the levels keep the values of RgbToYcc16(65535, 0, 0): Y 13160
  // and C1 22480.
  testing::Fill<RRGGBB16Info>(source, [](int32_t, int32_t, int c) { return c == kRed ? 65535 : 0; });
  CYCCImagePyramid holder;
  holder.Build(&source, 3, true, false);
  EXPECT_EQ(Pixel<YCC16Info>(*holder.GetPyramid()->GetLevel(2), 10, 10, kC1), 22480);
  EXPECT_EQ(Pixel<YCC16Info>(*holder.GetPyramid()->GetLevel(1), 0, 0, kY), 13160);
}

TEST(YccImagePyramid, OtherSourcesBuildNothing) {
  auto mask = MakeTiledImage<M8_Info>(300, 300, 128, 128);
  auto hsl = MakeTiledImage<HSL16Info>(300, 300, 128, 128);
  auto ycc = MakeTiledImage<YCC16Info>(300, 300, 128, 128);
  // With useSource only RGB8 and RGB16 sources are taken, so a mask, an HSL image and even a
  // luminance/chroma image leave zero levels; a null source returns at once.
  for (CImage* source : {static_cast<CImage*>(mask.get()), static_cast<CImage*>(hsl.get()),
                         static_cast<CImage*>(ycc.get()), static_cast<CImage*>(nullptr)}) {
    CYCCImagePyramid holder;
    holder.Build(source, 6, true, false);
    EXPECT_EQ(holder.GetPyramid()->GetLevelCount(), 0);
    if (source != nullptr) {
      // A source that was not taken is not linked to the pyramid.
      EXPECT_EQ(source->GetPyramid(), nullptr);
    }
  }
}

TEST(YccImagePyramid, InvalidSourceTilesGiveInvalidLevelTiles) {
  CImage source(kImageTypeRgb8, 256, 256, 3, false);
  ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
  FillRandom<RRGGBB8Info>(source, 4);
  // 256 × 256 in 128-pixel tiles is a 2 × 2 grid, which every level keeps: tile 3 of each level
  // must carry the invalid flag and tile 2 stay valid.
  source.GetTile(3)->SetValid(false);
  CYCCImagePyramid holder;
  holder.Build(&source, 4, true, false);
  for (int level = 1; level < 4; ++level) {
    CImage* image = holder.GetPyramid()->GetLevel(level);
    EXPECT_FALSE(image->GetTile(3)->IsValid()) << level;
    EXPECT_TRUE(image->GetTile(2)->IsValid()) << level;
  }
}

TEST(YccImagePyramid, WithoutTheSourceLevelZeroIsAWorkingCopy) {
  struct Case {
    int32_t type, channels;
    int32_t levelChannels;
  };
  // Without useSource even a luminance/chroma source is copied; the four-channel RGB16 case gets
  // four-channel levels.
  for (const Case& c : {Case{kImageTypeRgb8, 3, 3}, Case{kImageTypeRgb16, 4, 4}, Case{kImageTypeYcc, 3, 3}}) {
    CImage source(c.type, 200, 150, c.channels, false);
    if (c.type == kImageTypeYcc) {
      // Y = 100 × x gives 700 at x = 7; chroma is -3 everywhere.
      ASSERT_TRUE(source.BuildTileLayout(128, 128, false));
      testing::Fill<YCC16Info>(source, [](int32_t x, int32_t, int ch) { return ch == kY ? 100 * x : -3; });
    } else {
      ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
      // All bytes 0xFF make white with full alpha: Y 43812 from 8 bits, 43983 from 16, alpha
      // 65535.
      std::fill_n(source.GetBuffer(), source.GetRowStride() * 150, uint8_t{0xFF});
    }
    CYCCImagePyramid holder;
    holder.Build(&source, 3, false, false);
    auto* pyramid = holder.GetPyramid();
    ASSERT_EQ(pyramid->GetLevelCount(), 3);
    // The copy, not the source, is level 0, so the source stays unlinked.
    EXPECT_EQ(source.GetPyramid(), nullptr);
    CImage* level0 = pyramid->GetLevel(0);
    EXPECT_EQ(level0->GetWidth(), 200);
    EXPECT_EQ(level0->GetChannelCount(), c.levelChannels);
    // 200 halves to 100 and then to 50.
    EXPECT_EQ(pyramid->GetLevel(2)->GetWidth(), 50);
    const int32_t y = c.levelChannels == 4 ? Pixel<YCCT16Info>(*level0, 7, 7, kY) : Pixel<YCC16Info>(*level0, 7, 7, kY);
    EXPECT_EQ(y, c.type == kImageTypeRgb8 ? 43812 : c.type == kImageTypeRgb16 ? 43983 : 700) << c.type;
    if (c.levelChannels == 4) {
      EXPECT_EQ(Pixel<YCCT16Info>(*level0, 7, 7, kT), 65535);
    }
  }
}

TEST(YccImagePyramid, TheSourceMayGoBeforeTheHolderOrAfterIt) {
  // The retouching pipeline deletes its source image before the holder; run under the address sanitizer.
  auto* source = new CImage(kImageTypeRgb8, 300, 300, 3, false);
  ASSERT_TRUE(source->BuildTileLayout(128, 128, true));
  auto holder = std::make_unique<CYCCImagePyramid>();
  holder->Build(source, 3, true, false);
  delete source;
  EXPECT_EQ(holder->GetPyramid()->GetLevelCount(), 2);  // the levels stay; the base is gone
  // 300 halves to 150 and then 75, so the level now at index 1 is the former level 2: the
  // remaining levels count from the former level 1.
  EXPECT_EQ(holder->GetPyramid()->GetLevel(1)->GetWidth(), 75);
  holder.reset();

  CImage kept(kImageTypeRgb8, 300, 300, 3, false);
  ASSERT_TRUE(kept.BuildTileLayout(128, 128, true));
  auto other = std::make_unique<CYCCImagePyramid>();
  other->Build(&kept, 3, true, false);
  // While the holder lives, the kept source links to the holder's level 1.
  ASSERT_EQ(kept.GetPyramidLevel(1), other->GetPyramid()->GetLevel(1));
  other.reset();
  // Destroying the holder unlinks the source: its pyramid, its level 1 and its tiles' next-level
  // links are all cleared.
  EXPECT_EQ(kept.GetPyramid(), nullptr);
  EXPECT_EQ(kept.GetPyramidLevel(1), nullptr);
  EXPECT_EQ(kept.GetTile(0)->GetNextLevelTile(), nullptr);
}

TEST(YccImagePyramid, RebuildingOnTheSameSourceReplacesTheLevels) {
  CImage source(kImageTypeRgb8, 300, 300, 3, false);
  ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
  FillRandom<RRGGBB8Info>(source, 5);
  CYCCImagePyramid holder;
  holder.Build(&source, 5, true, false);
  // The second build replaces the five levels with three; the source's tile 0 must point into the
  // new level 1, not into an old level.
  holder.Build(&source, 3, true, false);
  EXPECT_EQ(holder.GetPyramid()->GetLevelCount(), 3);
  EXPECT_EQ(source.GetPyramid(), holder.GetPyramid());
  EXPECT_EQ(source.GetTile(0)->GetNextLevelTile(), holder.GetPyramid()->GetLevel(1)->GetTile(0));
}

// The tiles of a level share one block: none may reach into another's rows. Every pixel of the first levels, built
// on workers, equals a sequential run into levels whose tiles own their pixels, for tile sizes that leave odd
// remainders and odd halves.
TEST(YccImagePyramid, LevelTilesInOneBlockHoldExactlyWhatTilesOfTheirOwnWould) {
  CImage source(kImageTypeRgb8, 1001, 777, 3, false);
  // 1001 = 4 × 203 + 189 and 777 = 5 × 151 + 22 leave a partial last column and row, and both
  // sizes are odd, so level 1 is 501 × 389.
  ASSERT_TRUE(source.BuildTileLayout(203, 151, true));
  FillRandom<RRGGBB8Info>(source, 7);
  CYCCImagePyramid holder;
  holder.Build(&source, 5, true, false);
  auto* pyramid = holder.GetPyramid();
  ASSERT_EQ(pyramid->GetLevelCount(), 5);
  std::vector<std::unique_ptr<CGenericImage<CPlainTile<YCC16Info>>>> expected;
  expected.push_back(MakeImageLike<YCC16Info>(source, 512));
  CScaleDown2AverageProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<YCC16Info>> first;
  first.RunSequential(&source, expected.back().get(), nullptr, false);
  // Each further reference level is averaged from the reference level before it, as in the
  // pyramid.
  for (int level = 2; level <= 3; ++level) {
    const CImage& below = *expected.back();
    expected.push_back(MakeImageLike<YCC16Info>(below, 512));
    CScaleDown2AverageProcessor<CPlainTile<YCC16Info>, CPlainTile<YCC16Info>> next;
    next.RunSequential(const_cast<CImage*>(&below), expected.back().get(), nullptr, false);
  }
  for (int level = 1; level <= 3; ++level) {
    const CImage& built = *pyramid->GetLevel(level);
    const CImage& reference = *expected[static_cast<size_t>(level - 1)];
    ASSERT_EQ(built.GetWidth(), reference.GetWidth()) << level;
    ASSERT_EQ(built.GetHeight(), reference.GetHeight()) << level;
    // None of the built level's tiles owns its pixels: all lie in the level's one block.
    for (int32_t i = 0; i < built.GetTileCount(); ++i) EXPECT_FALSE(built.GetTile(i)->OwnsData()) << level;
    for (int32_t y = 0; y < built.GetHeight(); ++y) {
      for (int32_t x = 0; x < built.GetWidth(); ++x) {
        for (int c = 0; c < 3; ++c) {
          // ASSERT stops at the first differing pixel, so one tile reaching into another's rows
          // does not flood the log.
          ASSERT_EQ(Pixel<YCC16Info>(built, x, y, c), Pixel<YCC16Info>(reference, x, y, c))
              << "level " << level << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
