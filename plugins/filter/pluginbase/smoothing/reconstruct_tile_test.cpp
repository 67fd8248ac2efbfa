/*
 * Tests of ReconstructTile: each test builds a source image, a correction held in a CBufferImage
 * view over a plain vector, and a block image, then reconstructs tile 0 and reads the block image
 * back. They check that a zero correction gives the plain conversion, that sums are clamped, how T
 * is filled for 8-bit alpha and for working-space sources, the stop flag, and addressing across
 * 128-pixel block columns.
 */
#include "smoothing/reconstruct_tile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

template <class Info>
using Plain = CImageTileInfo<Info, CImageTileBuffer<Info>>;

// Reconstructs tile 0 of a source with a constant correction; returns the block image.
template <class SourceInfo, class LevelInfo>
std::unique_ptr<CImage> Reconstruct(CImage& source, std::vector<int32_t> correctionValue,
                                    const CancelFlag* cancel = nullptr) {
  // A four-channel correction level picks the block image with T and the YCCT16 block layout.
  constexpr bool kAlpha = LevelInfo::kChannels == 4;
  std::unique_ptr<CImage> block = testing::MakeBlockImage(source, kAlpha, 0);
  CImageTile* tile = source.GetTile(0);
  std::vector<int32_t> correction;
  // The same correction pixel is repeated once for every pixel of the tile, so each pixel gets the
  // same delta.
  for (int64_t i = 0; i < int64_t{tile->GetWidth()} * tile->GetHeight(); ++i) {
    correction.insert(correction.end(), correctionValue.begin(), correctionValue.end());
  }
  CBufferImage<LevelInfo> view(tile->GetWidth(), tile->GetHeight());
  // The row stride is the tile width times the level's bytes per pixel, so row y of the correction
  // matches row y of the tile.
  view.AttachBuffer(correction.data(), tile->GetWidth(), tile->GetHeight(),
                    tile->GetWidth() * LevelInfo::kBytesPerPixel);
  ReconstructTile<Plain<SourceInfo>, LevelInfo, typename std::conditional_t<kAlpha, YCCT16Info, YCC16Info>, 128>(
      tile, view.GetBufferTile(), block->GetTile(0), cancel);
  return block;
}

std::vector<int32_t> Pixel(const CImage& block, int32_t x, int32_t y, int channels) {
  const auto* pixel = channels == 4 ? static_cast<const CBlockImage<YCCT16Info, 128>&>(block).GetPixel(x, y)
                                    : static_cast<const CBlockImage<YCC16Info, 128>&>(block).GetPixel(x, y);
  std::vector<int32_t> values(static_cast<size_t>(channels));
  // Channels 1 and 2 hold signed chroma in 16-bit storage, so they are read back as int16_t.
  for (int c = 0; c < channels; ++c) values[static_cast<size_t>(c)] = (c == 1 || c == 2) ? int16_t(pixel[c]) : pixel[c];
  return values;
}

TEST(ReconstructTile, ZeroCorrectionIsThePlainConversion) {
  auto white16 = testing::MakeRgbImage(kImageTypeRgb16, 64, 64, 64,
                                       [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 65535; });
  auto block = Reconstruct<RRGGBB16Info, YCC16Info>(*white16, {0, 0, 0});
  EXPECT_EQ(Pixel(*block, 10, 20, 3), (std::vector<int32_t>{43983, 8, 8}));
  auto white8 = testing::MakeRgbImage(kImageTypeRgb8, 64, 64, 64,
                                      [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 255; });
  block = Reconstruct<RRGGBB8Info, YCC16Info>(*white8, {0, 0, 0});
  EXPECT_EQ(Pixel(*block, 63, 63, 3), (std::vector<int32_t>{43812, 8, 8}));
}

TEST(ReconstructTile, CorrectionIsClampedNotWrapped) {
  auto grey = testing::MakeRgbImage(kImageTypeRgb16, 64, 64, 64,
                                    [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 30000; });
  // The luma sum goes below zero and the chroma sums go past their ranges in both directions.
  auto block = Reconstruct<RRGGBB16Info, YCC16Info>(*grey, {-100000, 50000, -50000});
  // Sums are formed in 64 bits and clamped per channel, so they never wrap: luma stops at 0, and
  // chroma stops at the limits shown here.
  EXPECT_EQ(Pixel(*block, 0, 0, 3), (std::vector<int32_t>{0, 22480, -22472}));
  block = Reconstruct<RRGGBB16Info, YCC16Info>(*grey, {100000, 7, -7});
  // A luma sum far above the range clamps to 43983, the same luma that 16-bit white converts to.
  EXPECT_EQ(Pixel(*block, 0, 0, 3)[0], 43983);
}

TEST(ReconstructTile, EightBitAlphaTakesTheSixteenBitScale) {
  auto rgba = testing::MakeRgbImage(
      kImageTypeRgb8, 64, 64, 64,
      [](int32_t, int32_t, int32_t* rgb) {
        rgb[0] = rgb[1] = rgb[2] = 100;
        rgb[3] = 200;
      },
      4);
  // The T delta of 5000 is ignored, because the correction never touches T.
  auto block = Reconstruct<RRGGBBAA8Info, YCCT16Info>(*rgba, {0, 0, 0, 5000});
  // Like the plain copy into the working image: 200 x 256, so that every later stage reads one scale.
  EXPECT_EQ(Pixel(*block, 3, 3, 4)[3], 51200);
}

TEST(ReconstructTile, WorkingSpaceSourcesClampT) {
  auto ycct = testing::MakeYccImage<YCCT16Info>(
      64, 64, 64, 64, 0, [](int32_t x, int32_t, int c) { return c == 3 ? (x < 32 ? -5 : 70000) : 1000; });
  auto block = Reconstruct<YCCT16Info, YCCT16Info>(*ycct, {1, 2, 3, 0});
  EXPECT_EQ(Pixel(*block, 0, 0, 4), (std::vector<int32_t>{1001, 1002, 1003, 0}));
  EXPECT_EQ(Pixel(*block, 40, 0, 4)[3], 65535);
}

TEST(ReconstructTile, AbortStopsAfterTheFirstRow) {
  auto grey = testing::MakeRgbImage(kImageTypeRgb16, 64, 64, 64,
                                    [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 30000; });
  std::unique_ptr<CImage> block = testing::MakeBlockImage(*grey, false, 0);
  auto& blocks = static_cast<CBlockImage<YCC16Info, 128>&>(*block);
  for (int32_t y = 0; y < 64; ++y) {
    // Marker value 7 shows which pixels the reconstruction actually wrote.
    for (int32_t x = 0; x < 64; ++x) blocks.GetPixel(x, y)[0] = 7;
  }
  std::vector<int32_t> correction(64 * 64 * 3, 0);
  CBufferImage<YCC16Info> view(64, 64);
  view.AttachBuffer(correction.data(), 64, 64, 64 * 12);
  // The flag is set before the call and is first checked after row 0, since 0 % 16 == 0. So all of
  // row 0 is written and row 1 keeps its markers.
  CancelFlag cancel{1};
  EXPECT_TRUE((ReconstructTile<Plain<RRGGBB16Info>, YCC16Info, YCC16Info, 128>(grey->GetTile(0), view.GetBufferTile(),
                                                                               block->GetTile(0), &cancel)));
  EXPECT_NE(blocks.GetPixel(63, 0)[0], 7);
  EXPECT_EQ(blocks.GetPixel(0, 1)[0], 7);
}

TEST(ReconstructTile, WideTilesSpanBlockColumns) {
  // The 256-pixel-wide tile spans two 128-pixel block columns. Its ramp peaks at 255 * 200 =
  // 51000, which stays inside 16 bits.
  auto ramp = testing::MakeRgbImage(kImageTypeRgb16, 256, 64, 256,
                                    [](int32_t x, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = x * 200; });
  auto block = Reconstruct<RRGGBB16Info, YCC16Info>(*ramp, {0, 0, 0});
  const auto& blocks = static_cast<const CBlockImage<YCC16Info, 128>&>(*block);
  // Pixel 127 ends the first block column, pixel 128 starts the second.
  EXPECT_EQ(blocks.GetBlock(0, 0) + (5 * 128 + 127) * 3, blocks.GetPixel(127, 5));
  EXPECT_EQ(blocks.GetPixel(128, 5), blocks.GetBlock(1, 0) + (5 * 128) * 3);
  EXPECT_EQ(blocks.GetPixel(128, 5)[0], RgbToYcc16Unclamped(128 * 200, 128 * 200, 128 * 200).y);
  EXPECT_EQ(blocks.GetPixel(127, 5)[0], RgbToYcc16Unclamped(127 * 200, 127 * 200, 127 * 200).y);
}

}  // namespace
}  // namespace VLAPIEX
