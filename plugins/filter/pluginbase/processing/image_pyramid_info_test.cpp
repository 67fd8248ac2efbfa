/*
 * Tests CImagePyramidInfo on 16-bit mask and YCC pyramids. Each test builds a base image,
 * initialises a pyramid over it and then checks chosen pixels of the smaller levels after building
 * or updating. The Ramp base stores 256 * y + x in every pixel, so a nearest-sampled value shows
 * which base pixel it was read from. The tests cover how levels are numbered, nearest building and
 * updating from different levels, copying the base before a bilinear update, updates that touch
 * only invalid tiles, and a base whose format differs from the levels.
 */
#include "processing/image_pyramid_info.h"

#include <gtest/gtest.h>

#include <memory>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;
using MaskTile = CPlainTile<M16_Info>;
using MaskPyramid = CImagePyramidInfo<CGenericImage<MaskTile>>;

// Builds a square 16-bit mask in which pixel (x, y) holds 256 * y + x, so pixel (3, 2) holds 515.
// For size 64 the largest value is 16191, which fits the sample.
std::unique_ptr<CGenericImage<MaskTile>> Ramp(int32_t size, int32_t tile) {
  auto image = MakeTiledImage<M16_Info>(size, size, tile, tile);
  Fill<M16_Info>(*image, [](int32_t x, int32_t y, int) { return 256 * y + x; });
  return image;
}

// Before Init the pyramid has no levels, and GetLevel(0) gives null.
TEST(ImagePyramidInfo, LevelNumberingWithAndWithoutABase) {
  auto base = Ramp(64, 32);
  MaskPyramid pyramid;
  EXPECT_EQ(pyramid.GetLevelCount(), 0);
  EXPECT_EQ(pyramid.GetLevel(0), nullptr);
  EXPECT_EQ(pyramid.FixedOne(), 1);
  EXPECT_EQ(pyramid.FixedZeroA(), nullptr);
  EXPECT_EQ(pyramid.FixedZeroB(), nullptr);
  // With the fourth argument true, level 0 is the base image itself. Each further level halves the
  // width, so level 2 is 64 >> 2 = 16 wide and knows its own index.
  pyramid.Init<MaskTile>(base.get(), 3, false, true, false, kImageTypeMask16, 16, 1);
  EXPECT_EQ(pyramid.GetLevelCount(), 3);
  EXPECT_EQ(pyramid.GetLevel(0), base.get());
  EXPECT_EQ(pyramid.GetLevel(2)->GetWidth(), 16);
  EXPECT_EQ(pyramid.GetLevel(2)->GetLevelInPyramid(), 2);

  // With the fourth argument false, level 0 is a separate image of the base's width, and the base
  // no longer points at this pyramid.
  pyramid.Init<MaskTile>(base.get(), 3, false, false, false, kImageTypeMask16, 16, 1);
  EXPECT_EQ(base->GetPyramid(), nullptr);  // no longer the base
  EXPECT_EQ(pyramid.GetLevelCount(), 3);
  EXPECT_EQ(pyramid.GetLevel(0)->GetWidth(), 64);
  EXPECT_EQ(pyramid.GetLevel(0)->GetLevelInPyramid(), 0);
  EXPECT_EQ(pyramid.GetLevel(2)->GetWidth(), 16);
  pyramid.ClearLevels();
  EXPECT_EQ(pyramid.GetLevelCount(), 0);
}

// Building reads each level from the one before it, while a full update reads every level from the
// base. With a ramp base, both give predictable coordinates.
TEST(ImagePyramidInfo, NearestBuildsFromThePreviousLevelAndUpdatesFromTheBase) {
  auto base = Ramp(64, 32);
  MaskPyramid pyramid;
  pyramid.Init<MaskTile>(base.get(), 4, false, true, true, kImageTypeMask16, 16, 1);
  pyramid.BuildLevels();  // nearest: step 2 from each level to the next
  for (int level = 1; level < 4; ++level) {
    const int32_t step = 1 << level;
    // Level k is built by taking every second sample of level k - 1, so its (1, 1) comes from base
    // (2^k, 2^k). For level 3 that is 256 * 8 + 8 = 2056.
    EXPECT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(level), 1, 1, kMask), 256 * step + step) << level;
  }
  pyramid.UpdateLevels(false, 0);  // nearest: level k straight from the base at 1024 >> k, offset (2^k - 1) / 2
  EXPECT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(1), 1, 1, kMask), 256 * 2 + 2);
  // Level 2 reads base (1 * 4 + (4 - 1) / 2, the same for y) = (5, 5).
  EXPECT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(2), 1, 1, kMask), 256 * 5 + 5);
  // Level 3 reads base (8 + 7 / 2) = (11, 11) on both axes.
  EXPECT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(3), 1, 1, kMask), 256 * 11 + 11);
  pyramid.UpdateLevels(false, 1);  // from a later level: levels 2 and 3 each from the one before at 512
  // Level 1 stays as the update from the base left it. Level 2's (1, 1) is level 1's (2, 2), which
  // is base (4, 4).
  EXPECT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(2), 1, 1, kMask), 256 * 4 + 4);
  EXPECT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(3), 1, 1, kMask), 256 * 8 + 8);
}

// Source is 100 x 80 with 32-pixel tiles, so the right and bottom tiles are partial.
TEST(ImagePyramidInfo, CopyToBaseThenBilinearUpdate) {
  auto source = MakeTiledImage<M16_Info>(100, 80, 32, 32);
  FillRandom<M16_Info>(*source, 3);
  MaskPyramid pyramid;
  // The third argument true makes level 0 a copy of the source instead of the source itself. The
  // corner pixel (99, 79) checks that the partial tiles were copied too.
  pyramid.Init<MaskTile>(source.get(), 3, true, false, false, kImageTypeMask16, 16, 1);
  CImage* level0 = pyramid.GetLevel(0);
  ASSERT_NE(level0, source.get());
  EXPECT_EQ(Pixel<M16_Info>(*level0, 99, 79, kMask), Pixel<M16_Info>(*source, 99, 79, kMask));
  auto expected = MakeImageLike<M16_Info>(*level0, 512);
  CScaleDownBilinearProcessor<MaskTile, MaskTile> bilinear;
  const int32_t scale = 512;
  // Level 1 must match a bilinear halving of level 0 over its whole 50 x 40 area.
  bilinear.RunSequential(level0, expected.get(), &scale, false);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      ASSERT_EQ(Pixel<M16_Info>(*pyramid.GetLevel(1), x, y, kMask), Pixel<M16_Info>(*expected, x, y, kMask));
    }
  }
}

// Only tiles marked invalid are recomputed by an update whose first argument is true.
TEST(ImagePyramidInfo, OnlyDirtyUpdatesRecomputeStaleTilesAlone) {
  auto base = Ramp(64, 32);
  MaskPyramid pyramid;
  pyramid.Init<MaskTile>(base.get(), 3, false, true, false, kImageTypeMask16, 16, 1);
  pyramid.BuildLevelsAverage(false, false);
  CImage* level1 = pyramid.GetLevel(1);
  // Changing the base after the build makes stale and recomputed tiles tell apart.
  Fill<M16_Info>(*base, [](int32_t, int32_t, int) { return 1000; });
  Pixel<M16_Info>(*level1, 20, 5, kMask) = 7;  // tile 1: valid, must stay
  level1->GetTile(0)->SetValid(false);
  pyramid.UpdateLevels(true, 0);
  // Tile 0 was marked invalid, so it is averaged again from the new base. The mean of 1000s is
  // 1000.
  EXPECT_EQ(Pixel<M16_Info>(*level1, 5, 5, kMask), 1000);
  // Tile 1 was still valid, so it keeps the planted 7 even though the base changed. After the
  // update every tile is valid.
  EXPECT_EQ(Pixel<M16_Info>(*level1, 20, 5, kMask), 7);
  EXPECT_TRUE(level1->AreAllTilesValid());
}

TEST(ImagePyramidInfo, UpdatesReadABaseOfAnotherFormatInItsOwnFormat) {
  // The first level of an RGBA pyramid is refreshed through the converting averaging, the others bilinearly in
  // the four-channel level format.
  CImage base(kImageTypeRgb8, 128, 96, 4, false);
  ASSERT_TRUE(base.BuildTileLayout(64, 64, true));
  // The RGB base is filled through the four-channel RRGGBBAA8 layout, alpha included.
  FillRandom<RRGGBBAA8Info>(base, 8);
  using Pyramid = CImagePyramidInfo<CGenericImage<CPlainTile<YCC16Info>>>;
  Pyramid pyramid;
  // The two tile types name the base's format and the level format. The first level converts RGBA
  // to Y, C1, C2, T.
  pyramid.Init<CPlainTile<RRGGBBAA8Info>, CPlainTile<YCCT16Info>>(&base, 3, false, true, false, kImageTypeYcc, 64, 4);
  pyramid.BuildLevels();
  CImage* level1 = pyramid.GetLevel(1);
  CImage* level2 = pyramid.GetLevel(2);
  const int32_t builtT = Pixel<YCCT16Info>(*level1, 30, 20, kT);
  auto expected = MakeImageLike<YCCT16Info>(*level1, 512);
  CScaleDownBilinearProcessor<CPlainTile<YCCT16Info>, CPlainTile<YCCT16Info>> bilinear;
  const int32_t scale = 512;
  bilinear.RunSequential(level1, expected.get(), &scale, false);
  pyramid.UpdateLevels(false, 0);
  // A converting update of level 1 reproduces the built T sample exactly.
  EXPECT_EQ(Pixel<YCCT16Info>(*level1, 30, 20, kT), builtT);
  for (int c = 0; c < 4; ++c) {
    // Level 2 comes from a bilinear halving of level 1, channel by channel.
    EXPECT_EQ(Pixel<YCCT16Info>(*level2, 10, 9, c), Pixel<YCCT16Info>(*expected, 10, 9, c)) << c;
  }
  pyramid.UpdateLevelsNearest(false, 0);
  const int32_t r = Pixel<RRGGBBAA8Info>(base, 2, 2, kRed), g = Pixel<RRGGBBAA8Info>(base, 2, 2, kGreen);
  const int32_t b = Pixel<RRGGBBAA8Info>(base, 2, 2, kBlue);
  // Nearest level 1 (1, 1) reads base (2, 2). Its 8-bit colours are multiplied by 256 and then
  // converted without limiting.
  EXPECT_EQ(Pixel<YCCT16Info>(*level1, 1, 1, kY), RgbToYcc16Unclamped(r * 256, g * 256, b * 256).y);
}

}  // namespace
}  // namespace VLAPIEX
