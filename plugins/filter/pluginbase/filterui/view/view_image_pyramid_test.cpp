/*
 * Tests the display pyramid as InitViewImagePyramid and CreateViewImagePyramid set it up. It
 * covers level sizes and tile counts, the links between levels and their pyramid, level 0 as a
 * byte copy of the source, and each upper level matching a reference scale-down of the level
 * below. It also covers valid flags following the source, the only-dirty update rule, 16-bit
 * narrowing and the sources that are refused. Sources come from fixture builders filled with
 * seeded random or constant pixels, and levels are compared byte for byte by helpers that read
 * each tile row without its padding.
 */
#include "filterui/view/view_image_pyramid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "filterui/view/view_scaling_processors.h"
#include "processing/testing/image_fixtures.h"
#include "processing/ycc_conversion.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeTiledImage;
using testing::Pixel;

using RgbPyramid = CViewImagePyramid<RRGGBB8Info>;
using RgbaPyramid = CViewImagePyramid<RRGGBBAA8Info>;

// Builds a plain typed-tile image in one of the host preset layouts and marks every tile valid, so
// that InitViewImagePyramid copies its pixels instead of only laying out the levels; returns null
// when the preset layout cannot be built.
template <class Info>
std::unique_ptr<CGenericImage<CPlainTile<Info>>> MakePresetImage(int32_t width, int32_t height, int preset) {
  auto image = std::make_unique<CGenericImage<CPlainTile<Info>>>();
  // The pixel size is given in bits: bytes per pixel times 8, so 24 for RGB, 32 for RGBA and 64
  // for 16-bit RGBA.
  image->SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel * 8);
  image->SetSize(width, height);
  if (!image->BuildPresetTileLayout(preset, false)) return nullptr;
  image->SetTilesValid(true);
  return image;
}

// The pixel bytes of every tile of an 8-bit image (row padding left out).
template <class Info>
std::vector<uint8_t> PixelBytes(const CImage& image) {
  // Rows are appended tile by tile in tile order, each cut to width times bytes per pixel. A
  // padded display tile and an unpadded plain tile with the same pixels therefore give equal
  // vectors: a 5-pixel RGB row adds 15 bytes even where its stride is 16.
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const auto* tile = static_cast<const CPlainTile<Info>*>(image.GetTile(i));
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      const uint8_t* row = tile->RowAddress(y);
      bytes.insert(bytes.end(), row, row + int64_t{tile->GetWidth()} * Info::kBytesPerPixel);
    }
  }
  return bytes;
}

// One tile's pixel rows without padding, so that a single tile can be checked for change while its
// neighbours are rewritten.
template <class Info>
std::vector<uint8_t> TileBytes(const CImage& image, int32_t index) {
  const auto* tile = static_cast<const CPlainTile<Info>*>(image.GetTile(index));
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < tile->GetHeight(); ++y) {
    const uint8_t* row = tile->RowAddress(y);
    bytes.insert(bytes.end(), row, row + int64_t{tile->GetWidth()} * Info::kBytesPerPixel);
  }
  return bytes;
}

// A single 1000 x 750 tile over six levels: each level is half the one below with odd sizes
// rounded up (375 gives 188, 125 gives 63, 47 gives 24), and the one tile always spans its whole
// level.
TEST(ViewImagePyramid, LevelsHalveWithOddSizesRoundingUp) {
  auto source = MakeTiledImage<RRGGBB8Info>(1000, 750, 1000, 750);
  FillRandom<RRGGBB8Info>(*source, 1);
  RgbPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 6));
  const std::pair<int32_t, int32_t> sizes[] = {{1000, 750}, {500, 375}, {250, 188}, {125, 94}, {63, 47}, {32, 24}};
  ASSERT_EQ(pyramid.GetLevelCount(), 6);
  for (int level = 0; level < 6; ++level) {
    const CImage* image = pyramid.GetLevel(level);
    EXPECT_EQ(image->GetWidth(), sizes[level].first) << level;
    EXPECT_EQ(image->GetHeight(), sizes[level].second) << level;
    EXPECT_EQ(image->GetTile(0)->GetWidth(), sizes[level].first) << level;
    EXPECT_EQ(image->GetTile(0)->GetHeight(), sizes[level].second) << level;
  }
}

// An RGBA source flagged bottom-up: every level must keep the flag, carry the pyramid's links and
// answer to AsViewImage; levels past the count are null, and the source itself stays outside the
// pyramid.
TEST(ViewImagePyramid, LevelsAreDisplayImagesLinkedToThePyramid) {
  auto source = MakeTiledImage<RRGGBBAA8Info>(300, 200, 128, 128);
  FillRandom<RRGGBBAA8Info>(*source, 2);
  source->SetBottomUp(true);
  RgbaPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 4));
  EXPECT_EQ(pyramid.GetLevel(4), nullptr);
  EXPECT_EQ(pyramid.GetLevel(100), nullptr);
  EXPECT_EQ(pyramid.GetBaseImage(), nullptr);
  EXPECT_EQ(source->GetPyramid(), nullptr);
  for (int level = 0; level < 4; ++level) {
    CImage* image = pyramid.GetLevel(level);
    EXPECT_NE(AsViewImage(image), nullptr) << level;
    EXPECT_EQ(image->GetPyramid(), &pyramid);
    EXPECT_EQ(image->GetLevelInPyramid(), level);
    EXPECT_EQ(image->GetPyramidLevel(level + 1), pyramid.GetLevel(level + 1));
    // Four channels in 32-bit pixels are still described by the 8-bit RGB type code.
    EXPECT_EQ(image->GetTypeCode(), kImageTypeRgb8);
    EXPECT_EQ(image->GetChannelCount(), 4);
    EXPECT_EQ(image->GetPixelSize(), 32);
    EXPECT_TRUE(image->IsBottomUp());
    EXPECT_EQ(image->GetTileCount(), 4);  // the 44-pixel remainder joins the last column
    EXPECT_TRUE(image->AreAllTilesValid());
  }
  // Level 0 is the first held level: a byte copy of the source.
  EXPECT_EQ(PixelBytes<RRGGBBAA8Info>(*pyramid.GetLevel(0)), PixelBytes<RRGGBBAA8Info>(*source));
  // Clear drops every level, so even level 0 then reads as null.
  pyramid.Clear();
  EXPECT_EQ(pyramid.GetLevelCount(), 0);
  EXPECT_EQ(pyramid.GetLevel(0), nullptr);
}

// The reference for each level is built independently: a display image laid out at half scale (512
// over 1024) from the level below, then filled by the bilinear scale-down processor run on one
// thread. The odd 517 x 333 size with 128 x 100 tiles exercises remainder tiles.
TEST(ViewImagePyramid, EachLevelIsTheBilinearHalfOfTheOneBelow) {
  auto source = MakeTiledImage<RRGGBB8Info>(517, 333, 128, 100);
  FillRandom<RRGGBB8Info>(*source, 3);
  RgbPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 4));
  for (int level = 1; level < 4; ++level) {
    CImage* below = pyramid.GetLevel(level - 1);
    CViewImage<RRGGBB8Info> expected;
    ASSERT_TRUE(CImage::RescaleTileLayout(&expected, below, 512, 1024, false));
    const int32_t scale = 512;
    CViewScaleDownBilinearProcessor<RRGGBB8Info>().RunSequential(below, &expected, &scale, false);
    EXPECT_EQ(PixelBytes<RRGGBB8Info>(*pyramid.GetLevel(level)), PixelBytes<RRGGBB8Info>(expected)) << level;
  }
}

// Tile 2 is invalid in the source, so level 0 copies it as invalid and no level above recomputes
// over it, while the other three tiles are valid at every level.
TEST(ViewImagePyramid, ValidFlagsFollowTheSource) {
  auto source = MakeTiledImage<RRGGBB8Info>(256, 256, 128, 128);
  FillRandom<RRGGBB8Info>(*source, 4);
  source->GetTile(2)->SetValid(false);
  RgbPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 3));
  for (int level = 0; level < 3; ++level) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(pyramid.GetLevel(level)->GetTile(i)->IsValid(), i != 2) << level;
  }
}

// A render's destination before its render: the levels are laid out for the render to write into, and nothing of
// what its memory holds is copied or shown as valid (a 24-megapixel copy nobody may look at).
TEST(ViewImagePyramid, ASourceWithoutValidTilesIsLaidOutButNotCopied) {
  // The source holds random bytes but no valid tile: level 0 reading as all zeros shows that none
  // of those bytes were copied, while every level still gets one invalid tile per source tile.
  auto source = MakeTiledImage<RRGGBB8Info>(300, 200, 128, 128);
  FillRandom<RRGGBB8Info>(*source, 9);
  source->SetTilesValid(false);
  RgbPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 4));
  const std::vector<uint8_t> zeros(PixelBytes<RRGGBB8Info>(*pyramid.GetLevel(0)).size(), 0);
  EXPECT_EQ(PixelBytes<RRGGBB8Info>(*pyramid.GetLevel(0)), zeros);
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(pyramid.GetLevel(level)->GetTileCount(), source->GetTileCount()) << level;
    for (int32_t i = 0; i < source->GetTileCount(); ++i) EXPECT_FALSE(pyramid.GetLevel(level)->GetTile(i)->IsValid());
  }
}

// A 3 x 2 grid of 100-pixel tiles filled with 50; tiles 4 and 5 are the middle and right tiles of
// the bottom row.
TEST(ViewImagePyramid, OnlyDirtyUpdatesRecomputeInvalidTilesOverValidOnes) {
  auto source = MakeTiledImage<RRGGBB8Info>(300, 200, 100, 100);  // 3 x 2 tiles
  Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int) { return 50; });
  RgbPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 3));
  CImage* level0 = pyramid.GetLevel(0);
  CImage* level1 = pyramid.GetLevel(1);
  CImage* level2 = pyramid.GetLevel(2);
  ASSERT_EQ(level0->GetTileCount(), 6);

  // New pixels in tiles 5 and 4 of level 0; tile 5 of the levels above is stale, tile 4 is not.
  for (int32_t index : {4, 5}) {
    auto* tile = static_cast<CViewImageTileRGB8*>(level0->GetTile(index));
    for (int32_t y = 0; y < tile->GetHeight(); ++y) std::memset(tile->RowAddress(y), 200, 3 * 100);
  }
  level0->GetTile(5)->SetValid(true);
  level1->GetTile(5)->SetValid(false);
  level2->GetTile(5)->SetValid(false);
  // Tile 4 of level 1 is still valid, so its bytes should survive the update even though the tile
  // below it now holds 200.
  const std::vector<uint8_t> before4 = TileBytes<RRGGBB8Info>(*level1, 4);
  // Only-dirty update from level 0: only tile 5 of levels 1 and 2 is invalid over a valid lower
  // tile, so only it is recomputed.
  pyramid.UpdateLevels(true, 0);
  EXPECT_TRUE(level1->GetTile(5)->IsValid());
  EXPECT_TRUE(level2->GetTile(5)->IsValid());
  // Level 1 is 150 x 100 with 50-pixel tiles, so (125, 75) lies in tile 5; level 2 is 75 x 50 with
  // 25-pixel tiles, so (63, 38) lies in tile 5 too.
  EXPECT_EQ(Pixel<RRGGBB8Info>(*level1, 125, 75, kRed), 200);
  EXPECT_EQ(Pixel<RRGGBB8Info>(*level2, 63, 38, kGreen), 200);
  // A valid upper tile stays as it was although the tile below it changed.
  EXPECT_EQ(TileBytes<RRGGBB8Info>(*level1, 4), before4);
  // (75, 75) on level 1 lies in tile 4, which kept the old value 50.
  EXPECT_EQ(Pixel<RRGGBB8Info>(*level1, 75, 75, kBlue), 50);

  // From level 1 on, level 1 itself is left alone.
  level1->GetTile(0)->SetValid(false);
  // Tile 0 is made stale on both upper levels; an update from level 1 may touch level 2 only, and
  // only over a valid level-1 tile.
  level2->GetTile(0)->SetValid(false);
  pyramid.UpdateLevels(true, 1);
  EXPECT_FALSE(level1->GetTile(0)->IsValid());
  EXPECT_FALSE(level2->GetTile(0)->IsValid());  // its lower tile is not valid
}

// BuildLevels recomputes every level whatever its flags; the reference for each level applies the
// two-to-one averaging processor to the level below, and all tiles must end valid.
TEST(ViewImagePyramid, BuildAveragesEveryLevelFromTheOneBelow) {
  auto source = MakeTiledImage<RRGGBB8Info>(900, 700, 200, 150);
  FillRandom<RRGGBB8Info>(*source, 5);
  RgbPyramid pyramid;
  ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 6));
  pyramid.BuildLevels();  // levels 1 to 3 on worker threads, the rest on this thread
  for (int level = 1; level < 6; ++level) {
    CImage* below = pyramid.GetLevel(level - 1);
    CViewImage<RRGGBB8Info> expected;
    ASSERT_TRUE(CImage::RescaleTileLayout(&expected, below, 512, 1024, false));
    CViewScaleDown2AverageProcessor<RRGGBB8Info>().RunSequential(below, &expected, nullptr, false);
    EXPECT_EQ(PixelBytes<RRGGBB8Info>(*pyramid.GetLevel(level)), PixelBytes<RRGGBB8Info>(expected)) << level;
    EXPECT_TRUE(pyramid.GetLevel(level)->AreAllTilesValid());
  }
}

// Host images come in the preset layouts (tiles of 480 + 96k, 768 + 192k or up to 1024 pixels, off any power-of-two
// grid), display tiles and 16-bit samples; every tile of every level is made and filled.
TEST(ViewImagePyramid, AcceptsTheSourcesADisplayShows) {
  // The first three cases use presets 0 to 2, and 481 x 97 sits one pixel above the first preset
  // size.
  struct Case {
    int32_t width, height;
    int preset;
  };
  const Case cases[] = {{1500, 1100, 0}, {2000, 1700, 1}, {2500, 1300, 2}, {481, 97, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " preset " << c.preset);
    auto source = MakePresetImage<RRGGBB8Info>(c.width, c.height, c.preset);
    ASSERT_NE(source, nullptr);
    FillRandom<RRGGBB8Info>(*source, 6);
    RgbPyramid pyramid;
    ASSERT_TRUE(InitViewImagePyramid(pyramid, source.get(), 6));
    EXPECT_EQ(PixelBytes<RRGGBB8Info>(*pyramid.GetLevel(0)), PixelBytes<RRGGBB8Info>(*source));
    for (int level = 0; level < 6; ++level) {
      EXPECT_EQ(pyramid.GetLevel(level)->GetTileCount(), source->GetTileCount()) << level;
      EXPECT_TRUE(pyramid.GetLevel(level)->AreAllTilesValid()) << level;
    }

    // A 16-bit source is narrowed on the copy; the levels say they hold 8-bit samples.
    auto wide = MakePresetImage<RRGGBBAA16Info>(c.width, c.height, c.preset);
    FillRandom<RRGGBBAA16Info>(*wide, 7);
    RgbaPyramid narrowed;
    ASSERT_TRUE(InitViewImagePyramid(narrowed, wide.get(), 3));
    // Nine sample points: the corners, the centre row and column, and a third of the width, in
    // each of the four channels.
    for (int32_t y : {0, c.height / 2, c.height - 1}) {
      for (int32_t x : {0, c.width / 3, c.width - 1}) {
        for (int channel = 0; channel < 4; ++channel) {
          // Alpha is narrowed like the colours.
          const int32_t value = Pixel<RRGGBBAA16Info>(*wide, x, y, channel);
          ASSERT_EQ(Pixel<RRGGBBAA8Info>(*narrowed.GetLevel(0), x, y, channel), Narrow16To8(value))
              << x << ", " << y << " channel " << channel;
        }
      }
    }
    // The narrowed levels are described as 8-bit RGB with 32-bit pixels, not as the 16-bit source.
    EXPECT_EQ(narrowed.GetLevel(0)->GetTypeCode(), kImageTypeRgb8);
    EXPECT_EQ(narrowed.GetLevel(2)->GetPixelSize(), 32);
    EXPECT_TRUE(narrowed.GetLevel(2)->AreAllTilesValid());
  }

  // A display image as the source.
  auto display = std::make_unique<CViewImageRGB8>();
  display->SetSize(300, 300);
  ASSERT_TRUE(display->BuildTileLayout(128, 128, false));
  display->SetTilesValid(true);
  FillRandom<RRGGBB8Info>(*display, 8);
  std::unique_ptr<CImagePyramid> fromDisplay = CreateViewImagePyramid(display.get(), 4);
  ASSERT_NE(fromDisplay, nullptr);
  EXPECT_EQ(PixelBytes<RRGGBB8Info>(*fromDisplay->GetLevel(0)), PixelBytes<RRGGBB8Info>(*display));
}

// Each case first gets a working two-level pyramid, so the check on the level count shows that a
// refusal also clears levels made before.
TEST(ViewImagePyramid, RefusesWhatItCannotShow) {
  auto mask = MakeTiledImage<M8_Info>(64, 64, 64, 64);
  auto rgba = MakeTiledImage<RRGGBBAA8Info>(64, 64, 64, 64);
  auto rgb = MakeTiledImage<RRGGBB8Info>(64, 64, 64, 64);
  CGenericImage<CPlainTile<RRGGBB8Info>> untiled;
  untiled.SetFormat(kImageTypeRgb8, 3, 24);
  untiled.SetSize(64, 64);
  struct Case {
    const char* what;
    CImage* source;
    int levels;
  };
  // Four channels are refused by an RGB pyramid, the untiled image has no tiles because no layout
  // was built, and zero levels fall below the minimum of 1.
  const Case cases[] = {{"mask", mask.get(), 4},        {"four channels", rgba.get(), 4},
                        {"no tiles", &untiled, 4},       {"no levels", rgb.get(), 0},
                        {"no source", nullptr, 4}};
  for (const Case& c : cases) {
    RgbPyramid pyramid;
    ASSERT_TRUE(InitViewImagePyramid(pyramid, rgb.get(), 2));
    EXPECT_FALSE(InitViewImagePyramid(pyramid, c.source, c.levels)) << c.what;
    EXPECT_EQ(pyramid.GetLevelCount(), 0) << c.what;
  }
  // CreateViewImagePyramid picks the pyramid kind from the channel count, so the RGBA source that
  // an RGB pyramid refused is accepted here.
  EXPECT_EQ(CreateViewImagePyramid(mask.get(), 4), nullptr);
  EXPECT_NE(CreateViewImagePyramid(rgba.get(), 4), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
