/*
 * Checks the nearest-neighbour processor in three ways: which source column each step picks inside
 * a tile, that half-size output from an RGBA source is the converted picked pixel, and that a
 * luminance/chroma source with transparency passes through unchanged. The first test drives
 * Prepare, ProcessTile and FreeContext itself, while the others use RunSequential at scale 512.
 */
#include "processing/scale_down_nn_processor.h"

#include <gtest/gtest.h>

#include <memory>

#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

TEST(ScaleDownNearest, PicksOnePixelPerStep) {
  struct Case {
    int32_t scale, tileWidth;
    int32_t destinationColumn, expectedSourceColumn;
  };
  const Case cases[] = {
      {512, 8, 3, 6},   // step 2, no offset
      {256, 5, 0, 1},   // step 4, offset 1
      {256, 5, 1, 4},   // column 5 lies outside a tile 5 pixels wide: offset 0
      {128, 16, 1, 11}, // step 8, offset 3
      {1024, 4, 3, 3},
  };
  for (const Case& c : cases) {
    auto source = MakeTiledImage<M16_Info>(c.tileWidth, 4, c.tileWidth, 4);
    // Samples hold 100 y + x, so a sample modulo 100 gives the column it came from while columns
    // stay below 100.
    Fill<M16_Info>(*source, [](int32_t x, int32_t y, int) { return 100 * y + x; });
    // A one-row, one-tile destination just wide enough to hold the tested column.
    auto destination = MakeTiledImage<M16_Info>(c.destinationColumn + 1, 1, c.destinationColumn + 1, 1);
    CScaleDownNNProcessor<CPlainTile<M16_Info>, CPlainTile<M16_Info>> processor;
    void* context = processor.Prepare(source.get(), destination.get(), &c.scale);
    processor.ProcessTile(source->GetTile(0), destination->GetTile(0), context, nullptr);
    processor.FreeContext(context);
    EXPECT_EQ(Pixel<M16_Info>(*destination, c.destinationColumn, 0, kMask) % 100, c.expectedSourceColumn)
        << c.scale << " " << c.tileWidth;
  }
}

TEST(ScaleDownNearest, HalfSizeTakesEveryOtherPixelAndConverts) {
  auto source = MakeTiledImage<RRGGBBAA8Info>(9, 7, 4, 4);
  // Alpha is opaque and colours differ per pixel and channel, so a wrong pick changes the expected
  // value.
  Fill<RRGGBBAA8Info>(*source, [](int32_t x, int32_t y, int c) { return c == kAlpha ? 255 : 20 * x + y + c; });
  auto destination = MakeImageLike<YCCT16Info>(*source, 512);
  CScaleDownNNProcessor<CPlainTile<RRGGBBAA8Info>, CPlainTile<YCCT16Info>> processor;
  const int32_t scale = 512;
  processor.RunSequential(source.get(), destination.get(), &scale, false);
  for (int32_t y = 0; y < destination->GetHeight(); ++y) {
    for (int32_t x = 0; x < destination->GetWidth(); ++x) {
      // Tile-local picks: every tile of the source starts on an even column and row here.
      const int32_t sx = 2 * x, sy = 2 * y;
      // The expectation applies the same unclamped conversion to the picked source pixel's red,
      // green and blue, widened to 16 bits.
      const YccValue expected = RgbToYcc16Unclamped(Widen8To16(Pixel<RRGGBBAA8Info>(*source, sx, sy, kRed)),
                                                    Widen8To16(Pixel<RRGGBBAA8Info>(*source, sx, sy, kGreen)),
                                                    Widen8To16(Pixel<RRGGBBAA8Info>(*source, sx, sy, kBlue)));
      ASSERT_EQ(Pixel<YCCT16Info>(*destination, x, y, kY), expected.y) << x << "," << y;
      ASSERT_EQ(Pixel<YCCT16Info>(*destination, x, y, kC2), expected.c2) << x << "," << y;
      ASSERT_EQ(Pixel<YCCT16Info>(*destination, x, y, kT), 65280);
    }
  }
}

TEST(ScaleDownNearest, LuminanceChromaWithTransparencyComesThroughUnchanged) {
  auto source = MakeTiledImage<YCCT16Info>(4, 4, 4, 4);
  // Transparency records the source position as 1000 x + y and the other channels are negative.
  // Destination (1, 1) must therefore show source (2, 2) as 2002 and the negative chroma
  // unchanged.
  Fill<YCCT16Info>(*source, [](int32_t x, int32_t y, int c) { return c == kT ? 1000 * x + y : -7 * c; });
  auto destination = MakeImageLike<YCCT16Info>(*source, 512);
  CScaleDownNNProcessor<CPlainTile<YCCT16Info>, CPlainTile<YCCT16Info>> processor;
  const int32_t scale = 512;
  processor.RunSequential(source.get(), destination.get(), &scale, false);
  EXPECT_EQ(Pixel<YCCT16Info>(*destination, 1, 1, kT), 2002);
  EXPECT_EQ(Pixel<YCCT16Info>(*destination, 1, 1, kC2), -14);
}

}  // namespace
}  // namespace VLAPIEX
