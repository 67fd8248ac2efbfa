/*
 * Checks the bilinear down-scaling processor against hand-worked rows, against a per-index
 * reference filter written here, and against its own output under other tile layouts. Scale builds
 * a destination sized for the scale with MakeImageLike and runs the processor through
 * RunSequential. Row reads one channel of one row back as integers. Scales are in 1/1024 units, so
 * 512 halves each side. Further tests cover scale limiting in Prepare, the stop flag on display
 * tiles, and CreateHalfSizeImage, whose output must equal a sequential run at 512.
 */
#include "processing/scale_down_bilinear_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "processing/testing/display_tile.h"
#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

template <class Info>
std::unique_ptr<CGenericImage<CPlainTile<Info>>> Scale(CImage& source, int32_t scale) {
  auto destination = MakeImageLike<Info>(source, scale);
  CScaleDownBilinearProcessor<CPlainTile<Info>, CPlainTile<Info>> processor;
  processor.RunSequential(&source, destination.get(), &scale, false);
  return destination;
}

template <class Info>
std::vector<int32_t> Row(const CImage& image, int32_t y, int channel = 0) {
  std::vector<int32_t> values;
  for (int32_t x = 0; x < image.GetWidth(); ++x) values.push_back(Pixel<Info>(image, x, y, channel));
  return values;
}

TEST(ScaleDownBilinear, WorkedExamples) {
  struct Case {
    const char* what;
    int32_t width, height, scale;
    std::function<int32_t(int32_t x, int32_t y)> source;
    int32_t row;
    std::vector<int32_t> expected;
  };
  // Each case fills a one-tile 16-bit plane and checks one destination row. At 512, index k starts
  // at source 2k and reads 2k-1..2k+1. A 64 at (2,2) sits at the centre of index 1 in both
  // directions and gives 16, a quarter of it. A 64 at (3,3) is an outer tap of indices 1 and 2 and
  // gives 4 to each. In the 4x4 case, 100 / 16 = 6.25 rounds to 6.
  const Case cases[] = {
      {"one pixel at an even place", 6, 6, 512, [](int32_t x, int32_t y) { return x == 2 && y == 2 ? 64 : 0; }, 1,
       {0, 16, 0}},
      {"...the rows around it", 6, 6, 512, [](int32_t x, int32_t y) { return x == 2 && y == 2 ? 64 : 0; }, 2,
       {0, 0, 0}},
      {"one pixel at an odd place", 6, 6, 512, [](int32_t x, int32_t y) { return x == 3 && y == 3 ? 64 : 0; }, 2,
       {0, 4, 4}},
      {"top and left edges take row and column 0 alone", 4, 4, 512,
       [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 100 : 0; }, 1, {0, 6}},
      {"...so row 0 stays 0", 4, 4, 512, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 100 : 0; }, 0, {0, 0}},
      {"odd width closes 1 : 2", 5, 4, 512, [](int32_t x, int32_t) { return 100 * x; }, 0, {0, 200, 367}},
      {"...in every row", 5, 4, 512, [](int32_t x, int32_t) { return 100 * x; }, 1, {0, 200, 367}},
      {"scale 768", 5, 4, 768, [](int32_t x, int32_t) { return x == 4 ? 1000 : 100 * x; }, 0, {0, 140, 260}},
      {"...every row", 5, 4, 768, [](int32_t x, int32_t) { return x == 4 ? 1000 : 100 * x; }, 2, {0, 140, 260}},
  };
  // In the odd-width rows, index 2 starts at column 4, the last, so it closes with columns 3 and 4
  // at 1 : 2: (300 + 2 × 400) / 3 = 366.7 gives 367. At 768, index 1 starts at ceil(1024 / 768) =
  // 2 and index 2 at ceil(2048 / 768) = 3. The 1000 at column 4 is therefore within reach of index
  // 2 only.
  for (const Case& c : cases) {
    // Tiles as large as the image, so no tile border takes part in these rows.
    auto source = MakeTiledImage<M16_Info>(c.width, c.height, c.width, c.height);
    Fill<M16_Info>(*source, [&](int32_t x, int32_t y, int) { return c.source(x, y); });
    auto destination = Scale<M16_Info>(*source, c.scale);
    EXPECT_EQ(Row<M16_Info>(*destination, c.row), c.expected) << c.what;
  }
}

TEST(ScaleDownBilinear, ConstantsAndTheRoundingOfNegativeValues) {
  // Constant planes must stay constant at every scale, down to 17, whose step spans about 60
  // source pixels. The mask's 16 x 16 tiles make those steps cross tile borders.
  for (int32_t scale : {1024, 900, 768, 512, 300, 17}) {
    auto mask = MakeTiledImage<M8_Info>(40, 30, 16, 16);
    Fill<M8_Info>(*mask, [](int32_t, int32_t, int) { return 255; });
    auto scaledMask = Scale<M8_Info>(*mask, scale);
    auto ycc = MakeTiledImage<YCC16Info>(40, 30, 40, 30);
    // C1 is negative so that the rounding of negative sums is exercised.
    Fill<YCC16Info>(*ycc, [](int32_t, int32_t, int c) { return c == kY ? 43983 : c == kC1 ? -100 : 22480; });
    auto scaledYcc = Scale<YCC16Info>(*ycc, scale);
    for (int32_t y = 0; y < scaledMask->GetHeight(); ++y) {
      for (int32_t x = 0; x < scaledMask->GetWidth(); ++x) {
        ASSERT_EQ(Pixel<M8_Info>(*scaledMask, x, y, kMask), 255) << scale << " at " << x << "," << y;
      }
    }
    for (int32_t y = 0; y < scaledYcc->GetHeight(); ++y) {
      for (int32_t x = 0; x < scaledYcc->GetWidth(); ++x) {
        ASSERT_EQ(Pixel<YCC16Info>(*scaledYcc, x, y, kY), 43983) << scale;
        // A constant -100 comes out -99, not -100, at every listed scale.
        ASSERT_EQ(Pixel<YCC16Info>(*scaledYcc, x, y, kC1), -99) << scale;
        ASSERT_EQ(Pixel<YCC16Info>(*scaledYcc, x, y, kC2), 22480) << scale;
      }
    }
  }
  // At 1024 non-negative samples are copied exactly and negative ones come out one higher: -1 gives 0, -2
  // (a sum of -128) gives -1.
  auto source = MakeTiledImage<YCC16Info>(9, 3, 9, 3);
  // Y is a ramp reaching 4000 × 8 + 7 = 32007; C1 and C2 are -x.
  Fill<YCC16Info>(*source, [](int32_t x, int32_t, int c) { return c == kY ? 4000 * x + 7 : -x; });
  auto copy = Scale<YCC16Info>(*source, 1024);
  EXPECT_EQ(Row<YCC16Info>(*copy, 1, kY), Row<YCC16Info>(*source, 1, kY));
  EXPECT_EQ(Row<YCC16Info>(*copy, 2, kC1), (std::vector<int32_t>{0, 0, -1, -2, -3, -4, -5, -6, -7}));
}

// The filter written per destination index: k starts at q(k) = ceil(1024 k / s); index 0 is column 0 alone; an
// index starting at the last column closes with that column and the one before it; later indices are not formed.
std::vector<int32_t> ReferenceScale(const std::vector<int32_t>& plane, int32_t width, int32_t height, int32_t scale,
                                    int32_t destinationWidth, int32_t destinationHeight) {
  // formed is false when an index would start past the last source row or column. q is the start,
  // and w holds the weights of taps q-1, q and q+1.
  struct Plan {
    bool formed;
    int32_t q;
    float w[3];
  };
  const auto plan = [&](int32_t size, int32_t k) {
    // This is the integer form of ceil(1024 k / scale). At 768, k = 2 gives (2048 + 767) / 768 =
    // 3. At 512 on 6 columns, k = 3 gives 6, past column 5, so that index is not formed.
    const int32_t q = k == 0 ? 0 : (1024 * k + scale - 1) / scale;
    if (q > size - 1) return Plan{false, 0, {0, 0, 0}};
    // The q > 0 test keeps index 0 from also counting as closing on a side one pixel long, where q
    // = 0 is also the last position.
    const bool first = k == 0, closing = q == size - 1 && q > 0;
    const auto taps = bilinear_kernels::Weights(scale, k, q, first, first || closing);
    return Plan{true, q, {taps.weights[0], taps.weights[1], taps.weights[2]}};
  };
  const auto at = [&](int32_t x, int32_t y) {
    // Coordinates are clamped into the plane. The tap at q - 1 = -1 for index 0, and any tap past
    // the far edge, therefore reads the edge pixel, and the weights decide how much it counts.
    return plane[static_cast<size_t>(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))];
  };
  // -1 marks pixels whose row or column plan is not formed. The callers either skip these pixels
  // or expect the destination to be left unwritten there.
  std::vector<int32_t> result(static_cast<size_t>(destinationWidth * destinationHeight), -1);
  for (int32_t j = 0; j < destinationHeight; ++j) {
    const Plan vertical = plan(height, j);
    for (int32_t k = 0; k < destinationWidth; ++k) {
      const Plan horizontal = plan(width, k);
      if (!vertical.formed || !horizontal.formed) continue;
      int32_t sums[3];
      // The horizontal pass runs over source rows q-1..q+1. Each weighted sample is truncated to
      // an integer before it is added, because the tests demand exact equality with the processor.
      for (int t = 0; t < 3; ++t) {
        const int32_t y = vertical.q - 1 + t;
        sums[t] = 0;
        for (int u = 0; u < 3; ++u) {
          sums[t] += static_cast<int32_t>(static_cast<float>(at(horizontal.q - 1 + u, y)) * horizontal.w[u]);
        }
      }
      // The vertical pass truncates each row sum times its weight separately, then adds the three
      // starting from w[2].
      const float total = static_cast<float>(static_cast<int32_t>(static_cast<float>(sums[2]) * vertical.w[2])) +
                          static_cast<float>(static_cast<int32_t>(static_cast<float>(sums[1]) * vertical.w[1])) +
                          static_cast<float>(static_cast<int32_t>(static_cast<float>(sums[0]) * vertical.w[0]));
      // Multiplying by 1/64 and adding 0.5 before truncation rounds to nearest for non-negative
      // totals: 1000 gives 15.625 + 0.5 = 16.125, so 16. The clamp fits 16-bit unsigned samples;
      // the 8-bit test caps at 255 itself.
      result[static_cast<size_t>(j * destinationWidth + k)] =
          std::clamp(static_cast<int32_t>(total * 0.015625f + 0.5f), 0, 65535);
    }
  }
  return result;
}

TEST(ScaleDownBilinear, OneTileMatchesTheFilterWrittenPerIndex) {
  // At 5, ceil(1024 / 5) = 205 exceeds both 52 and 36, so only index 0 of each side is formed and
  // the rest must stay unwritten.
  for (int32_t scale : {1024, 1000, 768, 600, 512, 333, 100, 17, 5}) {
    const int32_t width = 53, height = 37;
    auto source = MakeTiledImage<M16_Info>(width, height, width, height);
    // The data is seeded by the scale, so each scale sees different data.
    FillRandom<M16_Info>(*source, static_cast<uint32_t>(scale));
    std::vector<int32_t> plane;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) plane.push_back(Pixel<M16_Info>(*source, x, y, kMask));
    }
    auto destination = MakeImageLike<M16_Info>(*source, scale);
    // The destination is prefilled with 65535 so that unwritten pixels can be told apart. Where
    // the reference holds -1, the destination must still hold 65535.
    Fill<M16_Info>(*destination, [](int32_t, int32_t, int) { return 65535; });
    CScaleDownBilinearProcessor<CPlainTile<M16_Info>, CPlainTile<M16_Info>> processor;
    processor.RunSequential(source.get(), destination.get(), &scale, false);
    const int32_t destinationWidth = destination->GetWidth(), destinationHeight = destination->GetHeight();
    const std::vector<int32_t> expected =
        ReferenceScale(plane, width, height, scale, destinationWidth, destinationHeight);
    for (int32_t y = 0; y < destinationHeight; ++y) {
      for (int32_t x = 0; x < destinationWidth; ++x) {
        const int32_t want = expected[static_cast<size_t>(y * destinationWidth + x)];
        ASSERT_EQ(Pixel<M16_Info>(*destination, x, y, kMask), want < 0 ? 65535 : want)
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// Interleaved 8-bit colour over a grid of tiles: every channel of every tile, inner and edge columns and rows.
TEST(ScaleDownBilinear, TiledColourMatchesTheFilterWrittenPerIndex) {
  for (int32_t scale : {512}) {
    const int32_t width = 71, height = 45;
    // 71 = 2 × 32 + 7 and 45 = 2 × 16 + 13, so the last tiles are narrower in both directions.
    // Edge tiles and tile borders are compared against the whole-plane reference.
    auto source = MakeTiledImage<RRGGBB8Info>(width, height, 32, 16);
    FillRandom<RRGGBB8Info>(*source, static_cast<uint32_t>(scale) + 3);
    auto destination = MakeImageLike<RRGGBB8Info>(*source, scale);
    CScaleDownBilinearProcessor<CPlainTile<RRGGBB8Info>, CPlainTile<RRGGBB8Info>> processor;
    processor.RunSequential(source.get(), destination.get(), &scale, false);
    const int32_t destinationWidth = destination->GetWidth(), destinationHeight = destination->GetHeight();
    for (int c = 0; c < 3; ++c) {
      std::vector<int32_t> plane;
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) plane.push_back(Pixel<RRGGBB8Info>(*source, x, y, c));
      }
      const std::vector<int32_t> expected =
          ReferenceScale(plane, width, height, scale, destinationWidth, destinationHeight);
      for (int32_t y = 0; y < destinationHeight; ++y) {
        for (int32_t x = 0; x < destinationWidth; ++x) {
          const int32_t want = expected[static_cast<size_t>(y * destinationWidth + x)];
          // Unformed pixels are not checked, since this destination is not prefilled.
          if (want < 0) continue;
          // The reference clamps only to the 16-bit range, so the 8-bit expectation is capped at
          // 255 here.
          ASSERT_EQ(Pixel<RRGGBB8Info>(*destination, x, y, c), std::min(want, 255))
              << "scale " << scale << " channel " << c << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ScaleDownBilinear, TileBordersLeaveNoSeams) {
  struct Case {
    int32_t scale, tileWidth, tileHeight;
  };
  // Each tile's size times the scale is a multiple of 1024, and the scale a power of two: at other scales the
  // single-precision weights of a tile-local index differ from the image's in the last place.
  for (const Case& c : {Case{512, 6, 4}, Case{512, 32, 16}, Case{256, 4, 8}, Case{256, 8, 12}}) {
    // A 4 x 3 grid of tiles is compared with the same pixels in one tile. At 512 with tiles 6
    // wide, 6 × 512 = 3072 = 3 × 1024.
    auto whole = MakeTiledImage<RRGGBBAA16Info>(4 * c.tileWidth, 3 * c.tileHeight, 4 * c.tileWidth, 3 * c.tileHeight);
    FillRandom<RRGGBBAA16Info>(*whole, 11);
    auto tiled = MakeTiledImage<RRGGBBAA16Info>(4 * c.tileWidth, 3 * c.tileHeight, c.tileWidth, c.tileHeight);
    Fill<RRGGBBAA16Info>(*tiled, [&](int32_t x, int32_t y, int ch) { return Pixel<RRGGBBAA16Info>(*whole, x, y, ch); });
    // Twelve tiles confirm that the second image really is split into the grid.
    ASSERT_EQ(tiled->GetTileCount(), 12);
    auto fromWhole = Scale<RRGGBBAA16Info>(*whole, c.scale);
    auto fromTiles = Scale<RRGGBBAA16Info>(*tiled, c.scale);
    ASSERT_EQ(fromTiles->GetWidth(), fromWhole->GetWidth());
    for (int32_t y = 0; y < fromWhole->GetHeight(); ++y) {
      for (int32_t x = 0; x < fromWhole->GetWidth(); ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          ASSERT_EQ(Pixel<RRGGBBAA16Info>(*fromTiles, x, y, ch), Pixel<RRGGBBAA16Info>(*fromWhole, x, y, ch))
              << c.scale << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ScaleDownBilinear, SmallScalesOverManySmallTilesStayInsideTheImage) {
  // Tiles one pixel narrower than the margin, each giving one destination pixel: the neighbours cannot supply
  // the whole margin, every read must stay inside a tile (the address sanitizer reports one that does not), and
  // what the small tiles give is what one tile over the same pixels gives. Scales and tile sizes are powers of
  // two, as in TileBordersLeaveNoSeams, so that both layouts round to the same destination.
  struct Case {
    int32_t scale, tileSize;
  };
  for (const Case& c : {Case{16, 64}, Case{8, 128}, Case{4, 256}}) {
    // The case tests what it claims only if a tile is narrower than the processor's margin at that
    // scale.
    ASSERT_LT(c.tileSize, bilinear_kernels::Margin(c.scale));
    auto source = MakeTiledImage<RRGGBB8Info>(4 * c.tileSize, 3 * c.tileSize, c.tileSize, c.tileSize);
    FillRandom<RRGGBB8Info>(*source, 5);
    auto whole = MakeTiledImage<RRGGBB8Info>(4 * c.tileSize, 3 * c.tileSize, 4 * c.tileSize, 3 * c.tileSize);
    Fill<RRGGBB8Info>(*whole, [&](int32_t x, int32_t y, int ch) { return Pixel<RRGGBB8Info>(*source, x, y, ch); });
    auto fromTiles = Scale<RRGGBB8Info>(*source, c.scale);
    auto fromWhole = Scale<RRGGBB8Info>(*whole, c.scale);
    // 256 x 192 at scale 16 gives 256 × 16 / 1024 = 4 columns and 192 × 16 / 1024 = 3 rows, one
    // per source tile.
    ASSERT_EQ(fromTiles->GetWidth(), 4) << c.scale;
    ASSERT_EQ(fromTiles->GetHeight(), 3) << c.scale;
    ASSERT_EQ(fromWhole->GetWidth(), 4) << c.scale;
    ASSERT_EQ(fromWhole->GetHeight(), 3) << c.scale;
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          EXPECT_EQ(Pixel<RRGGBB8Info>(*fromTiles, x, y, ch), Pixel<RRGGBB8Info>(*fromWhole, x, y, ch))
              << "scale " << c.scale << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ScaleDownBilinear, ScalesOutsideOneTo1024AreLimited) {
  auto source = MakeTiledImage<M8_Info>(40, 40, 40, 40);
  CScaleDownBilinearProcessor<CPlainTile<M8_Info>, CPlainTile<M8_Info>> processor;
  // Prepare clamps the scale into 1..1024: 0 and -7 become 1, 5000 becomes 1024, and 700 is kept.
  for (const auto& [scale, limited] : {std::pair{0, 1}, {-7, 1}, {5000, 1024}, {700, 700}}) {
    // One image serves as both source and destination, since only the stored scale is read back.
    void* context = processor.Prepare(source.get(), source.get(), &scale);
    EXPECT_EQ(static_cast<ScaleDownBilinearContext*>(context)->scale, limited) << scale;
    processor.FreeContext(context);
  }
}

TEST(ScaleDownBilinear, DisplayTilesAndStopFlag) {
  testing::CDisplayImage<RRGGBB8Info> source, destination;
  source.SetFormat(kImageTypeRgb8, 3, 24);
  source.SetSize(64, 32);
  ASSERT_TRUE(source.BuildTileLayout(32, 32, false));
  Fill<RRGGBB8Info>(source, [](int32_t x, int32_t, int c) { return x * 2 + c; });
  destination.SetFormat(kImageTypeRgb8, 3, 24);
  ASSERT_TRUE(CImage::RescaleTileLayout(&destination, &source, 512, 1024, false));
  Fill<RRGGBB8Info>(destination, [](int32_t, int32_t, int) { return 7; });
  CScaleDownBilinearProcessor<testing::CDisplayTile<RRGGBB8Info>, testing::CDisplayTile<RRGGBB8Info>> processor;
  const int32_t scale = 512;
  void* context = processor.Prepare(&source, &destination, &scale);
  // A flag holding 1 makes ProcessTile return false, and pixel (5, 5) keeps the prefilled 7.
  CancelFlag stop{1};
  EXPECT_FALSE(processor.ProcessTile(source.GetTile(0), destination.GetTile(0), context, &stop));
  EXPECT_EQ(Pixel<RRGGBB8Info>(destination, 5, 5, kRed), 7);
  EXPECT_TRUE(processor.ProcessTile(source.GetTile(1), destination.GetTile(1), context, nullptr));
  // The ramp 2x + c gives 2 × 40 + kRed. Pixel (20, 5) can only have been written by this second
  // call, on tile 1.
  EXPECT_EQ(Pixel<RRGGBB8Info>(destination, 20, 5, kRed), 4 * 20 + kRed);  // column 40 of a ramp
  processor.FreeContext(context);
  // FreeContext must also accept null.
  processor.FreeContext(nullptr);
}

TEST(ScaleDownBilinear, HalfSizeImages) {
  auto rgb = MakeTiledImage<RRGGBB8Info>(481, 480, 481, 480);
  FillRandom<RRGGBB8Info>(*rgb, 1);
  std::unique_ptr<CImage> half(CreateHalfSizeImage(rgb.get()));
  ASSERT_NE(half, nullptr);
  // 481 halves to 241 and 480 to 240, so an odd side rounds up.
  EXPECT_EQ(half->GetWidth(), 241);
  EXPECT_EQ(half->GetHeight(), 240);
  EXPECT_EQ(half->GetTypeCode(), kImageTypeRgb8);
  EXPECT_EQ(half->GetChannelCount(), 3);
  EXPECT_EQ(half->GetPixelSize(), rgb->GetPixelSize());
  EXPECT_TRUE(half->AreAllTilesValid());
  auto expected = Scale<RRGGBB8Info>(*rgb, 512);
  EXPECT_EQ(Row<RRGGBB8Info>(*half, 100, kGreen), Row<RRGGBB8Info>(*expected, 100, kGreen));

  auto noTiles = std::make_unique<CGenericImage<CPlainTile<RRGGBB8Info>>>();
  noTiles->SetFormat(kImageTypeRgb8, 3, 24);
  auto mask = MakeTiledImage<M8_Info>(20, 20, 20, 20);
  // An 8-bit one-channel mask image is told it has 3 channels.
  mask->SetChannelCount(3);
  auto merged = MakeTiledImage<MERGEDRGB8Info>(20, 20, 20, 20);
  auto plane = MakeTiledImage<Y_16Info>(20, 20, 20, 20);
  // Each of these must be refused with null: no image, an image with a format but no size or
  // tiles, the mask claiming 3 channels, a merged RGB image and a 16-bit plane.
  for (CImage* refused : {static_cast<CImage*>(nullptr), static_cast<CImage*>(noTiles.get()),
                          static_cast<CImage*>(mask.get()), static_cast<CImage*>(merged.get()),
                          static_cast<CImage*>(plane.get())}) {
    std::unique_ptr<CImage> none(CreateHalfSizeImage(refused));
    EXPECT_EQ(none, nullptr);
  }
}

// Half-size images over one buffer and over tiles of their own (when halving the tiles one by one outgrows the
// halved size) hold the same pixels as a sequential run into a tile-owning image, for 8 and 16 bits.
TEST(ScaleDownBilinear, HalfSizeImagesMatchTheSequentialRunWhateverTheirMemory) {
  struct Case {
    const char* what;
    int32_t width, height, tileWidth, tileHeight;
    bool oneBuffer;
  };
  // In the second case, 101 columns halve to 51, and three such tiles give 153 columns against 152
  // for 303 halved. Rows likewise give 5 × 21 = 105 against 103.
  const Case cases[] = {
      {"even tiles, odd remainders", 1200, 900, 256, 256, true},
      {"odd tiles everywhere (halves outgrow the half)", 303, 205, 101, 41, false},
      {"odd width and height in one tile", 481, 479, 481, 479, true},
  };
  for (const Case& c : cases) {
    auto rgb8 = MakeTiledImage<RRGGBB8Info>(c.width, c.height, c.tileWidth, c.tileHeight);
    auto rgb16 = MakeTiledImage<RRGGBBAA16Info>(c.width, c.height, c.tileWidth, c.tileHeight);
    FillRandom<RRGGBB8Info>(*rgb8, 3);
    FillRandom<RRGGBBAA16Info>(*rgb16, 4);
    std::unique_ptr<CImage> half8(CreateHalfSizeImage(rgb8.get()));
    std::unique_ptr<CImage> half16(CreateHalfSizeImage(rgb16.get()));
    ASSERT_NE(half8, nullptr) << c.what;
    ASSERT_NE(half16, nullptr) << c.what;
    auto expected8 = Scale<RRGGBB8Info>(*rgb8, 512);
    auto expected16 = Scale<RRGGBBAA16Info>(*rgb16, 512);
    ASSERT_EQ(half8->GetWidth(), expected8->GetWidth()) << c.what;
    ASSERT_EQ(half8->GetHeight(), expected8->GetHeight()) << c.what;
    EXPECT_TRUE(half8->AreAllTilesValid()) << c.what;
    EXPECT_EQ(half8->HasWholeImageBuffer(), c.oneBuffer) << c.what;
    EXPECT_EQ(half16->HasWholeImageBuffer(), c.oneBuffer) << c.what;
    for (int32_t y = 0; y < expected8->GetHeight(); ++y) {
      for (int channel : {kRed, kGreen, kBlue}) {
        ASSERT_EQ(Row<RRGGBB8Info>(*half8, y, channel), Row<RRGGBB8Info>(*expected8, y, channel))
            << c.what << " row " << y;
      }
      for (int channel : {kRed, kAlpha}) {
        ASSERT_EQ(Row<RRGGBBAA16Info>(*half16, y, channel), Row<RRGGBBAA16Info>(*expected16, y, channel))
            << c.what << " row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
